// zarvo-fake-osascript: a stand-in for /usr/bin/osascript for tests and the demonstration home.
//
// Command line, as the real interpreter is called by the application:
//   zarvo-fake-osascript -e <script text> [argument ...]
// Anything else fails with a usage message on standard error and exit status 1.
//
// A text script reads its message with `read (POSIX file (item 2 of argv)) as «class utf8»`: the
// stand-in reads that file the same way, failing as AppleScript does when it is missing (-43) or
// empty (-39).
//
// With no scenario it answers what the real script prints when Messages accepts the send:
// "iMessage" followed by a line feed ("RCS" for the RCS-first buddy script). It also fails the
// way the real interpreter does when a script lacks its arguments (-1728), when a file script
// is given a path that does not exist (-1700), when the new-group script does not get exactly
// two participants (the script's own "ERROR: group ..." line), and when the script is none of
// the six send scripts (a syntax error, -2740).
//
// Environment:
//   ZARVO_FAKE_OSASCRIPT_SCENARIO  path of a scenario file (optional), see below
//   ZARVO_FAKE_OSASCRIPT_LOG       path of a log file (optional); one JSON line is appended per call:
//       {"time": ISO-8601 UTC, "time_ms": Unix ms, "pid": n, "call": index or null,
//        "argv": [all arguments after the program name], "script": text or null,
//        "args": [script arguments as the script uses them: for a script that reads its message
//                 from the file its second argument names, that file's text in its place],
//        "message_file": that file's path, or null,
//        "message_file_modes": [permission bits of that file, of its folder] (e.g. [384, 448] for
//                              0600 and 0700), or null,
//        "kind": "chat_text" | "chat_file" | "buddy_text" |
//        "rcs_first_buddy_text" | "buddy_file" | "new_group" | "unknown" | "invalid",
//        "script_exact": true when the text is one of the six byte for byte}
//
// Scenario file (JSON object; unknown keys are refused so that typos show):
//   "steps": [step, ...]          the answers of the first, second, ... call, in order
//   "default": step               the answer of every call after the steps ran out
//   "record_into_chat_db": path   write each successful send into this Messages database
//   "strict_scripts": bool        treat a script that is not byte-for-byte one of the six as unknown
// A step is an object; every member is optional and a missing one keeps the real behaviour:
//   "stdout": text, "stderr": text   printed exactly as given (no line feed added)
//   "exit_code": integer             exit status
//   "delay_ms": integer              wait this long before answering
//   "hang": true                     never answer (until killed)
//   "ignore_sigterm": true           ignore SIGTERM for the rest of the run
//   "crash": true | "SIGSEGV" | 11   print the answer, then die by that signal (true: SIGABRT)
//   "record": bool                   force or suppress the chat.db row (default: write one when
//                                    the exit status is 0 and the trimmed answer is iMessage, RCS or SMS)
//   "service": text                  service stored in the chat.db row (default: the answer, or the
//                                    chat's own service for sends into a chat)
// The call counter lives in "<scenario>.state" ({"calls": n}), replaced atomically while
// "<scenario>.lock" is held with flock, so concurrent calls each take their own step. Calls whose
// command line is malformed count and are logged too, but take no step's answer.

#include "ChatDbRecorder.h"
#include "KnownScripts.h"
#include "Scenario.h"
#include "core/UniqueFd.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zarvo::fakeosascript;
using nlohmann::json;

namespace {

constexpr const char *kUsage
    = "usage: osascript [-l language] [-e script] [-i] [-s {ehso}] [programfile] [argument ...]\n";

// Output to the harness is best effort: a closed pipe or full disk ends nothing here.
void writeAll(int fd, std::string_view text)
{
    (void)zarvo::writeAll(fd, QByteArrayView(text.data(), qsizetype(text.size())));
}

[[noreturn]] void die(const std::string &message, int code = 2)
{
    writeAll(2, "zarvo-fake-osascript: " + message + "\n");
    std::exit(code);
}

std::string isoNow(int64_t *unixMs)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    *unixMs = ms;
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
        utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(ms % 1000));
    return buffer;
}

// Holds an exclusive flock on a file for as long as it lives.
class FileLock {
public:
    explicit FileLock(const std::string &path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            die("cannot open lock file " + path + ": " + std::strerror(errno));
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR)
                die("cannot lock " + path + ": " + std::strerror(errno));
        }
    }
    ~FileLock() { ::close(m_fd); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
};

// Reads the call counter and stores it raised by one; the caller holds the lock.
int takeCallIndex(const std::string &statePath)
{
    int calls = 0;
    std::ifstream in(statePath);
    if (in) {
        const json state = json::parse(in, nullptr, false);
        if (state.is_object() && state.contains("calls") && state["calls"].is_number_integer())
            calls = state["calls"].get<int>();
    }
    const std::string temporary = statePath + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        die("cannot write " + temporary + ": " + std::strerror(errno));
    writeAll(fd, json({ { "calls", calls + 1 } }).dump() + "\n");
    ::fsync(fd);
    ::close(fd);
    if (::rename(temporary.c_str(), statePath.c_str()) != 0)
        die("cannot replace " + statePath + ": " + std::strerror(errno));
    return calls;
}

void appendLog(const std::string &path, const json &entry)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        die("cannot open log " + path + ": " + std::strerror(errno));
    // One write per line: appends from concurrent calls never interleave.
    writeAll(fd, entry.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
    ::close(fd);
}

std::string trimmed(const std::string &text)
{
    const char *space = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

struct Outcome {
    std::string out;
    std::string err;
    int exitCode = 0;
};

// What the real interpreter prints for this script and these arguments when Messages accepts
// every send.
// The text of the file a script reads its message from; none when it cannot be read.
std::optional<std::string> readMessageFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The permission bits of a file and of the folder holding it; null entries for what cannot be read.
json permissionBits(const std::string &path)
{
    const auto bits = [](const std::string &p) {
        struct stat st { };
        return ::stat(p.c_str(), &st) == 0 ? json(int(st.st_mode & 07777)) : json(nullptr);
    };
    const auto slash = path.rfind('/');
    return json::array(
        { bits(path), slash == std::string::npos ? json(nullptr) : bits(path.substr(0, slash)) });
}

Outcome simulate(ScriptKind kind, const std::vector<std::string> &args)
{
    if (kind == ScriptKind::Unknown)
        return { "", "0:0: syntax error: zarvo-fake-osascript does not know this script. (-2740)\n", 1 };
    if (args.size() < 2) {
        std::string list;
        for (const auto &arg : args)
            list += (list.empty() ? "\"" : ", \"") + arg + "\"";
        return { "",
            "execution error: Can\xE2\x80\x99t get item " + std::to_string(args.size() + 1) + " of {" + list
                + "}. (-1728)\n",
            1 };
    }
    if (sendsFile(kind) && ::access(args[1].c_str(), F_OK) != 0)
        return { "",
            "execution error: Can\xE2\x80\x99t make file \"" + args[1] + "\" into type alias. (-1700)\n", 1 };
    if (kind == ScriptKind::NewGroup) {
        int participants = 0;
        size_t start = 0;
        const std::string &raw = args[0];
        while (start <= raw.size()) {
            const size_t end = std::min(raw.find('\n', start), raw.size());
            participants += end > start ? 1 : 0;
            start = end + 1;
        }
        if (participants != 2) {
            const std::string why = "expected exactly two participants (errNum=-2700)";
            return { "ERROR: group iMessage=" + why + "; RCS=" + why + "; SMS=" + why + "\n", "", 0 };
        }
    }
    return { std::string(successAnswer(kind)) + "\n", "", 0 };
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> all(argv + 1, argv + argc);
    const bool wellFormed = all.size() >= 2 && all[0] == "-e";
    const std::string script = wellFormed ? all[1] : std::string();
    std::vector<std::string> args
        = wellFormed ? std::vector<std::string>(all.begin() + 2, all.end()) : std::vector<std::string>();
    // A script that reads its text from a file sees that file's text as its message.
    std::optional<std::string> messageFile;
    std::optional<Outcome> unreadMessage; // how the script fails when it cannot read its text
    if (wellFormed && readsMessageFile(script) && args.size() >= 2) {
        messageFile = args[1];
        const auto text = readMessageFile(args[1]);
        if (!text)
            unreadMessage = Outcome { "",
                "execution error: File \"" + args[1] + "\" wasn\xE2\x80\x99t found. (-43)\n", 1 };
        else if (text->empty())
            unreadMessage = Outcome { "", "execution error: End of file error. (-39)\n", 1 };
        else
            args[1] = *text;
    }

    std::optional<std::string> scenarioPath;
    if (const char *value = std::getenv("ZARVO_FAKE_OSASCRIPT_SCENARIO"); value && *value)
        scenarioPath = value;
    const char *logValue = std::getenv("ZARVO_FAKE_OSASCRIPT_LOG");
    const std::optional<std::string> logPath
        = logValue && *logValue ? std::optional<std::string>(logValue) : std::nullopt;

    Scenario scenario;
    if (scenarioPath) {
        try {
            scenario = readScenario(*scenarioPath);
        } catch (const std::exception &error) {
            die(std::string("scenario: ") + error.what());
        }
    }

    Recognition recognition = wellFormed ? recognise(script) : Recognition {};
    if (scenario.strictScripts && !recognition.exact)
        recognition.kind = ScriptKind::Unknown;

    std::optional<int> callIndex;
    Step step;
    {
        // The counter and the log line are taken under one lock, so log order is call order.
        std::optional<FileLock> lock;
        if (scenarioPath)
            lock.emplace(*scenarioPath + ".lock");
        else if (logPath)
            lock.emplace(*logPath + ".lock");
        if (scenarioPath)
            callIndex = takeCallIndex(*scenarioPath + ".state");
        if (wellFormed && callIndex && size_t(*callIndex) < scenario.steps.size())
            step = scenario.steps[size_t(*callIndex)];
        else if (wellFormed && scenario.defaultStep)
            step = *scenario.defaultStep;
        // Before the log line, so that a caller who sees the call logged may rely on it.
        if (step.ignoreSigterm)
            std::signal(SIGTERM, SIG_IGN);
        if (logPath) {
            int64_t unixMs = 0;
            json entry = {
                { "time", isoNow(&unixMs) },
                { "time_ms", unixMs },
                { "pid", int(::getpid()) },
                { "call", callIndex ? json(*callIndex) : json(nullptr) },
                { "argv", all },
                { "script", wellFormed ? json(script) : json(nullptr) },
                { "args", args },
                { "message_file", messageFile ? json(*messageFile) : json(nullptr) },
                { "message_file_modes", messageFile ? permissionBits(*messageFile) : json(nullptr) },
                { "kind", wellFormed ? std::string(toString(recognition.kind)) : std::string("invalid") },
                { "script_exact", recognition.exact },
            };
            appendLog(*logPath, entry);
        }
    }

    if (!wellFormed) {
        writeAll(2, kUsage);
        return 1;
    }

    if (step.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
    while (step.hang)
        ::pause();

    Outcome outcome = recognition.kind != ScriptKind::Unknown && unreadMessage
        ? *unreadMessage
        : simulate(recognition.kind, args);
    if (step.stdoutText)
        outcome.out = *step.stdoutText;
    if (step.stderrText)
        outcome.err = *step.stderrText;
    if (step.exitCode)
        outcome.exitCode = *step.exitCode;

    if (scenario.recordIntoChatDb && recognition.kind != ScriptKind::Unknown && args.size() >= 2
        && !unreadMessage) {
        const std::string answer = trimmed(outcome.out);
        const bool answeredService = answer == "iMessage" || answer == "RCS" || answer == "SMS";
        if (step.record.value_or(outcome.exitCode == 0 && answeredService)) {
            SentMessage sent;
            sent.kind = recognition.kind;
            sent.destination = args[0];
            sent.payload = args[1];
            const bool intoChat
                = recognition.kind == ScriptKind::ChatText || recognition.kind == ScriptKind::ChatFile;
            sent.service = step.service ? *step.service
                : intoChat              ? std::string()
                : answeredService       ? answer
                                        : "iMessage";
            const RecordOutcome recorded = recordSentMessage(*scenario.recordIntoChatDb, sent);
            if (!recorded.ok)
                writeAll(2,
                    "zarvo-fake-osascript: could not record the send in " + *scenario.recordIntoChatDb + ": "
                        + recorded.error + "\n");
        }
    }

    writeAll(1, outcome.out);
    writeAll(2, outcome.err);

    if (step.crashSignal > 0) {
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(step.crashSignal, SIG_DFL);
        ::raise(step.crashSignal);
        ::pause();
    }
    return outcome.exitCode;
}
