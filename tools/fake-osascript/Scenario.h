#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::fakeosascript {

// One scripted answer. Every member left out keeps what the real interpreter would do for the
// script and arguments it was given.
struct Step {
    std::optional<std::string> stdoutText; // "stdout": printed exactly as given
    std::optional<std::string> stderrText; // "stderr"
    std::optional<int> exitCode; // "exit_code"
    int delayMs = 0; // "delay_ms": wait before answering
    int crashSignal = 0; // "crash": true (SIGABRT), a signal name or number
    bool hang = false; // "hang": never answer; wait to be killed
    bool ignoreSigterm = false; // "ignore_sigterm"
    std::optional<bool> record; // "record": force or suppress the chat.db row
    std::optional<std::string> service; // "service": service written into the chat.db row
};

struct Scenario {
    std::vector<Step> steps;
    std::optional<Step> defaultStep;
    std::optional<std::string> recordIntoChatDb;
    bool strictScripts = false;
};

// Reads and checks a scenario file; throws std::runtime_error with a readable reason.
Scenario readScenario(const std::string &path);

} // namespace zarvo::fakeosascript
