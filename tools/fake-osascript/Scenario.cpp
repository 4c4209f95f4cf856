/*
 * Reads a JSON file into a Scenario and refuses whatever it does not fully understand.
 * readScenario checks the top level and hands each step object to stepFromJson, which passes the
 * crash value on to signalFromJson. All of them report trouble through fail, which throws
 * std::runtime_error, so a caller gets either a complete Scenario or an exception that says which
 * file or key is at fault. Keys that are absent leave the defaults of Scenario and Step in place.
 */
#include "Scenario.h"

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace zarvo::fakeosascript {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what);
}

// Accepts three forms: true gives SIGABRT and false gives 0, an integer is the signal number
// itself, and a string must match one of the listed names exactly, capitals included.
int signalFromJson(const json &value, const std::string &where)
{
    if (value.is_boolean())
        return value.get<bool>() ? SIGABRT : 0;
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_string()) {
        static const std::pair<const char *, int> names[] = {
            { "SIGABRT", SIGABRT },
            { "SIGSEGV", SIGSEGV },
            { "SIGBUS", SIGBUS },
            { "SIGKILL", SIGKILL },
            { "SIGTERM", SIGTERM },
            { "SIGILL", SIGILL },
            { "SIGFPE", SIGFPE },
            { "SIGINT", SIGINT },
        };
        for (const auto &[name, number] : names) {
            if (value.get<std::string>() == name)
                return number;
        }
    }
    fail(where + ".crash must be true, false, a signal number or a name such as \"SIGSEGV\"");
}

// The where argument is the path of this step in the file and starts each message, as in
// "steps[1].delay_ms must not be negative".
Step stepFromJson(const json &value, const std::string &where)
{
    if (!value.is_object())
        fail(where + " must be an object");
    static const std::set<std::string> known = { "stdout", "stderr", "exit_code", "delay_ms", "crash", "hang",
        "ignore_sigterm", "record", "service" };
    Step step;
    for (const auto &[key, member] : value.items()) {
        // Stops a misspelt key from being ignored in silence. It also lets the last branch below
        // take whatever is left as one of the three boolean keys, so a new key needs its own
        // branch as well as a place in known.
        if (!known.count(key))
            fail(where + " has an unknown key \"" + key + "\"");
        const std::string at = where + "." + key;
        if (key == "stdout" || key == "stderr" || key == "service") {
            if (!member.is_string())
                fail(at + " must be a string");
            (key == "stdout"          ? step.stdoutText
                    : key == "stderr" ? step.stderrText
                                      : step.service)
                = member.get<std::string>();
        } else if (key == "exit_code" || key == "delay_ms") {
            // A number written as 1.0 is a floating-point value in JSON terms here and is refused.
            if (!member.is_number_integer())
                fail(at + " must be an integer");
            if (key == "exit_code")
                step.exitCode = member.get<int>();
            else if ((step.delayMs = member.get<int>()) < 0)
                fail(at + " must not be negative");
        } else if (key == "crash") {
            // Passes where and not at, because signalFromJson adds ".crash" to its message itself.
            step.crashSignal = signalFromJson(member, where);
        } else {
            if (!member.is_boolean())
                fail(at + " must be true or false");
            const bool flag = member.get<bool>();
            if (key == "hang")
                step.hang = flag;
            else if (key == "ignore_sigterm")
                step.ignoreSigterm = flag;
            else
                step.record = flag;
        }
    }
    return step;
}

} // namespace

Scenario readScenario(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot open " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The false argument turns parse exceptions off, so bad input, an empty file included, comes
    // back as a discarded value and the message can name the path.
    const json root = json::parse(buffer.str(), nullptr, false);
    if (root.is_discarded())
        fail(path + " is not valid JSON");
    if (!root.is_object())
        fail(path + " must hold a JSON object");

    Scenario scenario;
    for (const auto &[key, member] : root.items()) {
        if (key == "steps") {
            if (!member.is_array())
                fail("steps must be an array");
            // The index goes into the path given to stepFromJson, counted from 0. An empty array
            // is accepted and adds no steps.
            for (size_t i = 0; i < member.size(); ++i)
                scenario.steps.push_back(stepFromJson(member[i], "steps[" + std::to_string(i) + "]"));
        } else if (key == "default") {
            scenario.defaultStep = stepFromJson(member, "default");
        } else if (key == "record_into_chat_db") {
            if (!member.is_string() || member.get<std::string>().empty())
                fail("record_into_chat_db must be a non-empty path");
            scenario.recordIntoChatDb = member.get<std::string>();
        } else if (key == "strict_scripts") {
            if (!member.is_boolean())
                fail("strict_scripts must be true or false");
            scenario.strictScripts = member.get<bool>();
        } else {
            fail("unknown key \"" + key + "\"");
        }
    }
    return scenario;
}

} // namespace zarvo::fakeosascript
