/*
 * Feeds argument lists to the function that decides, before the application starts, whether to
 * run, show the demo, print help or the version, or refuse. The decision is a plain value holding
 * the action, the text to print, the exit code and the arguments kept for the demo, so the tests
 * need no process or window.
 */
#include "platform/CommandLineRequest.h"

#include <gtest/gtest.h>

namespace {

using namespace zarvo;
using Action = CommandLineRequest::Action;

// Fixes the program path and version for all cases, which is why the expected texts say "zarvo"
// without its folder and "0.1.0".
CommandLineRequest decide(std::vector<std::string_view> arguments)
{
    return CommandLineRequest::decide("/usr/bin/zarvo", arguments, "0.1.0");
}

TEST(CommandLineRequest, AnswersHelpAndVersionBeforeAnythingElse)
{
    // Help is found behind a Qt option with its value, and it wins over an unknown option that
    // comes after it.
    for (const auto &arguments : std::vector<std::vector<std::string_view>> {
             { "--help" }, { "-h" }, { "-platform", "offscreen", "--help" }, { "--help", "--bogus" } }) {
        const auto request = decide(arguments);
        EXPECT_EQ(request.action, Action::Help) << arguments.front();
        EXPECT_EQ(request.exitCode(), 0);
        EXPECT_TRUE(request.text.starts_with("Usage: zarvo ")) << request.text;
        EXPECT_NE(request.text.find("--demo"), std::string::npos);
        EXPECT_TRUE(request.text.ends_with('\n'));
    }
    const auto version = decide({ "--version" });
    EXPECT_EQ(version.action, Action::Version);
    EXPECT_EQ(version.text, "zarvo 0.1.0\n");
    EXPECT_EQ(version.exitCode(), 0);
}

TEST(CommandLineRequest, PassesQtsOwnOptionsWithTheirValuesOn)
{
    // Options that take a value swallow the next argument, while "-platform=offscreen" carries its
    // own and "-reverse" takes none. If values were not skipped, "offscreen" would be refused as a
    // stray argument.
    for (const auto &arguments :
        std::vector<std::vector<std::string_view>> { {}, { "-platform", "offscreen" },
            { "--platform", "xcb" }, { "-platform=offscreen" }, { "-style", "Fusion", "-reverse" },
            { "-display", ":1", "-name", "console" }, { "-qmljsdebugger=port:3768,block" },
            // A value that looks like an option is still the value of the option before it.
            { "-qwindowtitle", "--help-me" } }) {
        const auto request = decide(arguments);
        EXPECT_EQ(request.action, Action::Run)
            << (arguments.empty() ? "" : arguments.front()) << request.text;
        EXPECT_TRUE(request.text.empty());
    }
}

TEST(CommandLineRequest, RefusesWhatItDoesNotKnowWithASentence)
{
    struct Case {
        std::vector<std::string_view> arguments;
        std::string_view says;
    };
    // Names must match whole, so "--versions" is not taken for "--version". An option that needs a
    // value is refused when it is the last argument, and a lone "-" counts as a stray argument,
    // not as an option.
    for (const auto &[arguments, says] : std::vector<Case> { { { "--bogus" }, "unknown option '--bogus'." },
             { { "-x" }, "unknown option '-x'." }, { { "--versions" }, "unknown option '--versions'." },
             { { "chat.db" }, "takes no argument such as 'chat.db'." },
             { { "-" }, "takes no argument such as '-'." },
             { { "-platform" }, "the option '-platform' needs a value." },
             { { "--demo", "--demo" }, "--demo is given twice." },
             { { "-platform", "offscreen", "--nope" }, "unknown option '--nope'." } }) {
        const auto request = decide(arguments);
        EXPECT_EQ(request.action, Action::Refuse) << says;
        EXPECT_EQ(request.exitCode(), 2);
        EXPECT_TRUE(request.text.starts_with("zarvo: ")) << request.text;
        EXPECT_NE(request.text.find(says), std::string::npos) << request.text;
        EXPECT_TRUE(request.text.ends_with("Try 'zarvo --help'.\n")) << request.text;
    }
}

TEST(CommandLineRequest, DemoKeepsTheOtherArgumentsForTheApplication)
{
    // Only "--demo" is taken out; the others keep their order, so "-platform" still stands right
    // before its value.
    const auto request = decide({ "-platform", "offscreen", "--demo", "-reverse" });
    EXPECT_EQ(request.action, Action::Demo);
    EXPECT_EQ(request.demoArguments, (std::vector<std::string> { "-platform", "offscreen", "-reverse" }));
    EXPECT_EQ(decide({ "--demo" }).demoArguments, std::vector<std::string> {});
}

} // namespace
