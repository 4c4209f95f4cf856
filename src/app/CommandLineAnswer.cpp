/*
 * Turns the decision of CommandLineRequest into output, an exit status or a change of process.
 * Help and version go to stdout and refusals to stderr, while a demonstration request leads to
 * startDemo, which returns only if the launcher could not be started.
 */
#include "app/CommandLineAnswer.h"

#include "platform/BuildInfo.h"
#include "platform/CommandLineRequest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace zarvo {

namespace {

// The launcher of the demonstration, where an installation keeps it: <prefix>/libexec/zarvo
// beside <prefix>/bin/zarvo.
std::filesystem::path demoLauncher()
{
    std::error_code error;
    // The link gives the path of the running binary, whatever the working directory or argv[0].
    // /opt/x/bin/zarvo leads to /opt/x/libexec/zarvo/zarvo-launch.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return self.parent_path().parent_path() / "libexec" / "zarvo" / "zarvo-launch";
}

int startDemo(const char *program, const std::vector<std::string> &passOn)
{
    const auto launcher = demoLauncher();
    if (launcher.empty() || access(launcher.c_str(), X_OK) != 0) {
        std::fprintf(stderr,
            "%s: the demonstration needs an installed Zarvo, and no launcher was found at %s. "
            "From the source folder, 'bash scripts/run.sh' starts the demonstration.\n",
            program, launcher.empty() ? "libexec/zarvo/zarvo-launch" : launcher.c_str());
        return 1;
    }
    // The "--" separates the launcher's own option from the arguments passed on.
    std::vector<std::string> arguments { launcher.string(), "--demo", "--" };
    arguments.insert(arguments.end(), passOn.begin(), passOn.end());
    // The pointers refer into the strings of arguments, so that vector must not change from here
    // until execv.
    std::vector<char *> argv;
    for (auto &argument : arguments)
        argv.push_back(argument.data());
    // execv finds the end of the list by this null.
    argv.push_back(nullptr);
    execv(launcher.c_str(), argv.data());
    // On success execv does not return, so this is reached only on failure, with errno still set
    // by it.
    std::fprintf(stderr, "%s: could not start the demonstration launcher %s: %s\n", program, launcher.c_str(),
        std::strerror(errno));
    return 1;
}

} // namespace

std::optional<int> answerCommandLine(int argc, char *argv[])
{
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    // argc can be 0 and argv[0] null, depending on how the process was started.
    const std::string_view program = argc > 0 && argv[0] ? argv[0] : "zarvo";
    const auto request = CommandLineRequest::decide(program, arguments, BuildInfo::shortVersion());
    switch (request.action) {
    case CommandLineRequest::Action::Run:
        return std::nullopt;
    case CommandLineRequest::Action::Help:
    case CommandLineRequest::Action::Version:
        std::fputs(request.text.c_str(), stdout);
        return request.exitCode();
    case CommandLineRequest::Action::Refuse:
        std::fputs(request.text.c_str(), stderr);
        return request.exitCode();
    case CommandLineRequest::Action::Demo:
        return startDemo("zarvo", request.demoArguments);
    }
    return std::nullopt;
}

} // namespace zarvo
