#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// What the command line asks of the application, decided before anything needs a display:
// `--help` and `--version` answer on the terminal, `--demo` starts the demonstration launcher,
// Qt's own options (`-platform`, `-display`, `-style`, …) go on to Qt, and anything else is
// refused with a sentence.
struct CommandLineRequest {
    enum class Action { Run, Help, Version, Demo, Refuse };

    Action action = Action::Run;
    // For Help and Version the text for standard output; for Refuse the sentence for standard
    // error. Ends with a line break.
    std::string text;
    // For Demo, the other arguments (Qt's options), for the application the launcher starts.
    std::vector<std::string> demoArguments;

    // The process's exit status when the application does not run: 0 for Help and Version,
    // 2 (a usage error) for Refuse.
    [[nodiscard]] int exitCode() const;

    // `program` is argv[0] (named in the texts by its base name); `arguments` the rest, in order.
    [[nodiscard]] static CommandLineRequest decide(
        std::string_view program, const std::vector<std::string_view> &arguments, std::string_view version);
};

} // namespace zarvo
