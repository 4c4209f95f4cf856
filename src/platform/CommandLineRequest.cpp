/*
 * Sorts the command line into one action in a single pass from left to right. decide returns at
 * the first help, version or unacceptable argument, while --demo and Qt's own options let the pass
 * go on. Only standard library types are used, so no Qt application object has to exist yet.
 * Nothing is printed here: the caller gets the text and the exit code.
 */
#include "platform/CommandLineRequest.h"

#include <algorithm>
#include <array>

namespace zarvo {

namespace {

// The options QGuiApplication and QApplication read from the command line (with one dash or
// two), and whether each takes the next argument as its value.
struct QtOption {
    std::string_view name;
    // Must match how Qt reads the option: a wrong true would swallow the next argument, and a
    // wrong false would refuse the value as a stray argument.
    bool takesValue;
};
constexpr std::array kQtOptions {
    QtOption { "platform", true },
    QtOption { "platformpluginpath", true },
    QtOption { "platformtheme", true },
    QtOption { "plugin", true },
    QtOption { "qwindowgeometry", true },
    QtOption { "geometry", true },
    QtOption { "qwindowicon", true },
    QtOption { "icon", true },
    QtOption { "qwindowtitle", true },
    QtOption { "title", true },
    QtOption { "session", true },
    QtOption { "name", true },
    QtOption { "display", true },
    QtOption { "style", true },
    QtOption { "stylesheet", true },
    QtOption { "reverse", false },
    QtOption { "widgetcount", false },
    QtOption { "nograb", false },
    QtOption { "dograb", false },
    QtOption { "sync", false },
};

// "/usr/bin/zarvo" gives "zarvo"; an empty program or one ending in a slash falls back to the
// fixed name. The result may point into the caller's text, so it must not outlive it.
std::string_view baseName(std::string_view program)
{
    const auto slash = program.rfind('/');
    const auto name = slash == std::string_view::npos ? program : program.substr(slash + 1);
    return name.empty() ? std::string_view("zarvo") : name;
}

// The option's name without its dashes and without an attached "=value".
std::string_view optionName(std::string_view argument)
{
    // The argument must start with a dash, which decide checks first. "--style=fusion" gives
    // "style", and a bare "--" gives an empty name, which is then refused as unknown.
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return argument.substr(0, argument.find('='));
}

std::string helpText(std::string_view program)
{
    std::string text;
    text += "Usage: ";
    text += program;
    text += " [--demo] [Qt options]\n"
            "\n"
            "Review and send the messages your AI clients draft for you: each draft shows beside\n"
            "its conversation and is sent only after you approve it with a press-and-hold.\n"
            "\n"
            "Options:\n"
            "  --demo       start on a demonstration home, with stand-ins for the message services\n"
            "  -h, --help   show this help and exit\n"
            "  --version    show the version and exit\n"
            "\n"
            "Qt's own options (-platform NAME, -display NAME, -style NAME, -reverse, ...) are\n"
            "passed on to Qt. LUMARO_HOME names another storage home than your home folder.\n";
    return text;
}

CommandLineRequest refuse(std::string_view program, std::string sentence)
{
    CommandLineRequest request;
    request.action = CommandLineRequest::Action::Refuse;
    request.text = std::string(program) + ": " + sentence + " Try '" + std::string(program) + " --help'.\n";
    return request;
}

} // namespace

// Run and Demo give 0 as well, so the action has to be looked at to tell whether the application
// goes on.
int CommandLineRequest::exitCode() const
{
    return action == Action::Refuse ? 2 : 0;
}

CommandLineRequest CommandLineRequest::decide(
    std::string_view program, const std::vector<std::string_view> &arguments, std::string_view version)
{
    const std::string_view name = baseName(program);
    CommandLineRequest request;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "-h" || argument == "--help" || argument == "-help") {
            // Starting afresh drops a --demo seen earlier, so "--demo --help" only shows the help.
            // An unknown option in front of --help is still refused, as the first decisive
            // argument wins.
            request = {};
            request.action = Action::Help;
            request.text = helpText(name);
            return request;
        }
        if (argument == "--version" || argument == "-version") {
            request = {};
            request.action = Action::Version;
            request.text = std::string(name) + " " + std::string(version) + "\n";
            return request;
        }
        if (argument == "--demo") {
            if (request.action == Action::Demo)
                return refuse(name, "--demo is given twice.");
            request.action = Action::Demo;
            continue;
        }
        // An empty argument and a lone "-" are refused here too, so optionName gets at least a
        // dash and one more character.
        if (argument.size() < 2 || argument.front() != '-')
            return refuse(
                name, "it opens no files and takes no argument such as '" + std::string(argument) + "'.");
        const std::string_view option = optionName(argument);
        const auto *qt = std::find_if(kQtOptions.begin(), kQtOptions.end(),
            [option](const QtOption &known) { return known.name == option; });
        // The debugger's option carries its value after a colon or an equals sign.
        const bool debugger = option.starts_with("qmljsdebugger");
        if (qt == kQtOptions.end() && !debugger)
            return refuse(name, "unknown option '" + std::string(argument) + "'.");
        const bool attached = argument.find('=') != std::string_view::npos;
        // The debugger test must come first: for that option qt may be the table's end and must
        // not be dereferenced. "-style=fusion" stops here, while "-style fusion" goes on to step
        // over its value.
        if (debugger || !qt->takesValue || attached)
            continue;
        if (i + 1 >= arguments.size())
            return refuse(name, "the option '" + std::string(argument) + "' needs a value.");
        // The value is skipped unread, so in "-title --help" the second word is a title and no
        // call for help.
        ++i;
    }
    if (request.action == Action::Demo) {
        for (const std::string_view argument : arguments) {
            if (argument != "--demo")
                request.demoArguments.emplace_back(argument);
        }
    }
    return request;
}

} // namespace zarvo
