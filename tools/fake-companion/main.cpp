// zarvo-fake-companion: a stand-in for the companion executables (services, engines, the remote
// host) that the application starts as child processes.
//
// Options come from a JSON file named by ZARVO_FAKE_COMPANION_CONFIG (its top-level members,
// then the members of "by_name"."<program name>", where the program name is the last path
// component of argv[0], so one file can describe several fakes started under different names
// through symbolic links), then from the command line. Command-line words that are not options
// below are ignored (they are recorded with --record), so the fake accepts whatever arguments
// its caller passes.
//
//   JSON key            command line              meaning
//   exit_code           --exit-code N             exit status at the end (default 0)
//   delay_ms            --delay-ms N              time to live before exiting (default 0)
//   run_until_killed    --run-until-killed        never exit on its own
//   wait_for_file       --wait-for-file PATH      live until PATH exists (checked every 20 ms), then end
//                                                 as after delay_ms; a test's gate for a run it ends
//   die_by_signal       --die-by-signal SIG       end by this signal instead of exiting (name or number)
//   stdout              --stdout LINE             a line to print on standard output at start (repeatable)
//   stderr              --stderr LINE             a line to print on standard error at start (repeatable)
//   stderr_fill_bytes   --stderr-fill-bytes N     N bytes of "e" on standard error, before any stdout line
//   ignore_sigterm      --ignore-sigterm          ignore SIGTERM (only SIGKILL ends a run-until-killed fake)
//   pid_file            --pid-file PATH           write the process id as decimal text (atomically; the
//                                                 folders of it and of the socket are made when missing)
//   socket              --socket PATH             listen on a Unix-domain socket at PATH (stale file
//   replaced) socket_close_connections --socket-close-connections   accept and close each connection at once
//   ready_delay_ms      --ready-delay-ms N        wait this long before the pid file, socket and lines
//   echo_stdin          --echo-stdin              print every line read on standard input back on standard
//   output reply_to_stdin      --reply-to-stdin LINE     print this line after every line read (repeatable)
//   stdin_log           --stdin-log PATH          append the raw bytes read on standard input to PATH
//   exit_on_stdin_eof   --exit-on-stdin-eof       exit (with exit_code) once standard input ends; without
//                                                 delay_ms the fake then lives until that end
//   record              --record PATH             append one JSON line: argv, pid, ppid, cwd, time_ms, env
//   record_env          --record-env NAME         environment variable to include in the record (repeatable)
//   analytics_report                              (JSON only) a JSON value written, pretty-printed, to the
//                                                 path after "--analytics-out" on the command line
//   analytics_report_file                         (JSON only) a file copied to that path instead
//   analytics_report_bytes                        (JSON only) only the first N bytes of the report are
//                                                 written (a partial file)
//   page_html                                     (JSON only) a text written to the path after "--out" on
//                                                 the command line, as the recap engine writes its page
//   page_file                                     (JSON only) a file copied to that path instead
//   rpc                                           (JSON only) answer JSON-RPC 2.0 on the socket, as the
//                                                 WhatsApp service does; see below
//
// The "commands" object (JSON only, at the top level or under "by_name"."<program name>"): an
// engine's scenario. Its members are keyed by a command, the first argument of the run (e.g.
// "--keep-tabs-status"); the member matching argv[1] is applied last, with the keys above, so each
// command answers with its own stdout, stderr, exit_code and delay_ms. Combine with "record" to
// keep every run's argv.
//
// The "rpc" object: one request line per connection, one reply line, each connection served on
// its own thread.
//   "methods": { "<name>": <reply>, ... }   <reply> is {"result": value}, {"error": {"code": N,
//              "message": text}}, {"close": true} (close without a byte) or {"silent": true} (hold
//              the connection and never answer); a method without one answers -32601. A reply
//              may instead choose by one parameter: {"by_param": "<key>", "replies": {"<value>":
//              <reply>, ...}, "default": <reply>}. A reply with "marks_draft_sent_in": FOLDER
//              also does what the WhatsApp service does with a sent draft: in FOLDER/<draft_id>.json
//              (the request's "draft_id", letters, digits, "-" and "_" only) it sets "sent_at" to
//              the current time and "approval_state" to "approved", keeping every other member.
//   "sent_cache": PATH   as the WhatsApp service does with what it sends: each successful
//              "sendDraft" (the draft file's "to_handle" and "body", read from its
//              "marks_draft_sent_in" folder) and "sendDirectMessage" ("thread_jid", "body") is a
//              message of the user's in that thread: it heads the thread's next first "getThread"
//              page (one without "before_ts") and is written into the WhatsApp cache at PATH
//              (tables "messages" and "threads", as the service keeps them), so the conversation
//              list shows it too. Each such send answers with a message id of its own.
//   "subscribe": {"subscription_id": text, "frames": [{"delay_ms": N, "method": text, "params":
//              object}, ...]}: the reply to "subscribe", then each notification after its delay;
//              the connection then stays open until the client closes it.
//   "log": PATH   appends every request line read.
// A line that is not a JSON object answers -32700 with a null id.
//
// A path option ("socket", "pid_file", "record", "stdin_log", "log", "marks_draft_sent_in", "sent_cache")
// that starts with "~/" is taken under $HOME, so one file can name the caller's home folder.
//
// SIGTERM (unless ignored) and SIGINT remove the socket file and then end the process by that
// signal, as a service killed by it would. Exit status 64 and a message on standard error for a
// malformed option or configuration.

#include "core/UniqueFd.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

struct Options {
    int exitCode = 0;
    int delayMs = 0;
    bool runUntilKilled = false;
    std::string waitForFile;
    int dieBySignal = 0;
    std::vector<std::string> stdoutLines;
    std::vector<std::string> stderrLines;
    int stderrFillBytes = 0;
    bool ignoreSigterm = false;
    std::string pidFile;
    std::string socketPath;
    bool socketCloseConnections = false;
    int readyDelayMs = 0;
    bool echoStdin = false;
    std::vector<std::string> replyToStdin;
    std::string stdinLog;
    bool exitOnStdinEof = false;
    std::string record;
    std::vector<std::string> recordEnv;
    json rpc; // null: no JSON-RPC on the socket
    json analyticsReport; // null: none written
    std::string analyticsReportFile;
    int analyticsReportBytes = -1; // below 0: the whole report
    std::optional<std::string> pageHtml; // none: no page written
    std::string pageFile;

    bool readsStdin() const
    {
        return echoStdin || !replyToStdin.empty() || !stdinLog.empty() || exitOnStdinEof;
    }
};

int g_signalPipe[2] = { -1, -1 };

// Output to the harness is best effort: a closed pipe or full disk ends nothing here.
void writeAll(int fd, std::string_view text)
{
    (void)zarvo::writeAll(fd, QByteArrayView(text.data(), qsizetype(text.size())));
}

[[noreturn]] void usageError(const std::string &message)
{
    writeAll(2, "zarvo-fake-companion: " + message + "\n");
    std::exit(64);
}

std::string expandHome(const std::string &path)
{
    if (path.rfind("~/", 0) != 0)
        return path;
    const char *home = std::getenv("HOME");
    if (!home || !*home)
        usageError("\"" + path + "\" needs HOME");
    return std::string(home) + path.substr(1);
}

int parseInt(const std::string &text, const std::string &what)
{
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size())
            return value;
    } catch (const std::exception &) {
    }
    usageError(what + " needs an integer, got \"" + text + "\"");
}

int parseSignal(const std::string &text)
{
    static const std::pair<const char *, int> names[] = { { "SIGABRT", SIGABRT }, { "SIGSEGV", SIGSEGV },
        { "SIGKILL", SIGKILL }, { "SIGTERM", SIGTERM }, { "SIGINT", SIGINT }, { "SIGBUS", SIGBUS } };
    for (const auto &[name, number] : names) {
        if (text == name)
            return number;
    }
    return parseInt(text, "die_by_signal");
}

void applyJson(Options &options, const json &object, const std::string &where)
{
    if (!object.is_object())
        usageError(where + " must be a JSON object");
    auto integer = [&](const json &value, const std::string &key) {
        if (!value.is_number_integer())
            usageError(where + "." + key + " must be an integer");
        return value.get<int>();
    };
    auto flag = [&](const json &value, const std::string &key) {
        if (!value.is_boolean())
            usageError(where + "." + key + " must be true or false");
        return value.get<bool>();
    };
    auto text = [&](const json &value, const std::string &key) {
        if (!value.is_string())
            usageError(where + "." + key + " must be a string");
        return value.get<std::string>();
    };
    auto lines = [&](const json &value, const std::string &key) {
        std::vector<std::string> out;
        if (!value.is_array())
            usageError(where + "." + key + " must be an array of strings");
        for (const auto &item : value)
            out.push_back(text(item, key));
        return out;
    };
    for (const auto &[key, value] : object.items()) {
        if (key == "by_name" || key == "commands")
            continue;
        if (key == "exit_code")
            options.exitCode = integer(value, key);
        else if (key == "delay_ms")
            options.delayMs = integer(value, key);
        else if (key == "run_until_killed")
            options.runUntilKilled = flag(value, key);
        else if (key == "wait_for_file")
            options.waitForFile = expandHome(text(value, key));
        else if (key == "die_by_signal")
            options.dieBySignal
                = value.is_string() ? parseSignal(value.get<std::string>()) : integer(value, key);
        else if (key == "stdout")
            options.stdoutLines = lines(value, key);
        else if (key == "stderr")
            options.stderrLines = lines(value, key);
        else if (key == "stderr_fill_bytes")
            options.stderrFillBytes = integer(value, key);
        else if (key == "ignore_sigterm")
            options.ignoreSigterm = flag(value, key);
        else if (key == "pid_file")
            options.pidFile = expandHome(text(value, key));
        else if (key == "socket")
            options.socketPath = expandHome(text(value, key));
        else if (key == "socket_close_connections")
            options.socketCloseConnections = flag(value, key);
        else if (key == "ready_delay_ms")
            options.readyDelayMs = integer(value, key);
        else if (key == "echo_stdin")
            options.echoStdin = flag(value, key);
        else if (key == "reply_to_stdin")
            options.replyToStdin = lines(value, key);
        else if (key == "stdin_log")
            options.stdinLog = expandHome(text(value, key));
        else if (key == "exit_on_stdin_eof")
            options.exitOnStdinEof = flag(value, key);
        else if (key == "record")
            options.record = expandHome(text(value, key));
        else if (key == "record_env")
            options.recordEnv = lines(value, key);
        else if (key == "analytics_report")
            options.analyticsReport = value;
        else if (key == "analytics_report_file")
            options.analyticsReportFile = text(value, key);
        else if (key == "analytics_report_bytes")
            options.analyticsReportBytes = integer(value, key);
        else if (key == "page_html")
            options.pageHtml = text(value, key);
        else if (key == "page_file")
            options.pageFile = text(value, key);
        else if (key == "rpc") {
            if (!value.is_object())
                usageError(where + ".rpc must be a JSON object");
            options.rpc = value;
        } else
            usageError(where + " has an unknown key \"" + key + "\"");
    }
}

std::string programName(const char *argv0)
{
    const std::string path = argv0 ? argv0 : "";
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Options readOptions(int argc, char **argv)
{
    Options options;
    if (const char *config = std::getenv("ZARVO_FAKE_COMPANION_CONFIG"); config && *config) {
        std::ifstream in(config, std::ios::binary);
        if (!in)
            usageError(std::string("cannot read ") + config);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const json root = json::parse(buffer.str(), nullptr, false);
        if (root.is_discarded())
            usageError(std::string(config) + " is not valid JSON");
        applyJson(options, root, "config");
        json commands = root.is_object() && root.contains("commands") ? root["commands"] : json();
        std::string commandsWhere = "commands";
        if (root.is_object() && root.contains("by_name")) {
            const json &byName = root["by_name"];
            const std::string name = programName(argv[0]);
            if (byName.is_object() && byName.contains(name)) {
                applyJson(options, byName[name], "by_name." + name);
                if (byName[name].contains("commands")) {
                    commands = byName[name]["commands"];
                    commandsWhere = "by_name." + name + ".commands";
                }
            }
        }
        if (!commands.is_null()) {
            if (!commands.is_object())
                usageError(commandsWhere + " must be a JSON object");
            if (argc > 1 && commands.contains(argv[1]))
                applyJson(options, commands[argv[1]], commandsWhere + "." + argv[1]);
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usageError(word + " needs a value");
            return argv[++i];
        };
        if (word == "--exit-code")
            options.exitCode = parseInt(value(), word);
        else if (word == "--delay-ms")
            options.delayMs = parseInt(value(), word);
        else if (word == "--run-until-killed")
            options.runUntilKilled = true;
        else if (word == "--wait-for-file")
            options.waitForFile = value();
        else if (word == "--die-by-signal")
            options.dieBySignal = parseSignal(value());
        else if (word == "--stdout")
            options.stdoutLines.push_back(value());
        else if (word == "--stderr")
            options.stderrLines.push_back(value());
        else if (word == "--stderr-fill-bytes")
            options.stderrFillBytes = parseInt(value(), word);
        else if (word == "--ignore-sigterm")
            options.ignoreSigterm = true;
        else if (word == "--pid-file")
            options.pidFile = value();
        else if (word == "--socket")
            options.socketPath = value();
        else if (word == "--socket-close-connections")
            options.socketCloseConnections = true;
        else if (word == "--ready-delay-ms")
            options.readyDelayMs = parseInt(value(), word);
        else if (word == "--echo-stdin")
            options.echoStdin = true;
        else if (word == "--reply-to-stdin")
            options.replyToStdin.push_back(value());
        else if (word == "--stdin-log")
            options.stdinLog = value();
        else if (word == "--exit-on-stdin-eof")
            options.exitOnStdinEof = true;
        else if (word == "--record")
            options.record = value();
        else if (word == "--record-env")
            options.recordEnv.push_back(value());
    }
    return options;
}

// Writes the configured report to the path after "--analytics-out", as the analytics engine does.
void writeAnalyticsReport(const Options &options, int argc, char **argv)
{
    if (options.analyticsReport.is_null() && options.analyticsReportFile.empty())
        return;
    std::string path;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--analytics-out")
            path = argv[i + 1];
    }
    if (path.empty())
        return;
    std::string content;
    if (!options.analyticsReportFile.empty()) {
        std::ifstream in(options.analyticsReportFile, std::ios::binary);
        if (!in)
            usageError("cannot read " + options.analyticsReportFile);
        std::stringstream buffer;
        buffer << in.rdbuf();
        content = buffer.str();
    } else {
        content = options.analyticsReport.dump(2);
    }
    if (options.analyticsReportBytes >= 0 && size_t(options.analyticsReportBytes) < content.size())
        content.resize(size_t(options.analyticsReportBytes));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        usageError("cannot write " + path + ": " + std::strerror(errno));
    writeAll(fd, content);
    ::close(fd);
}

// Writes the configured page to the path after "--out", as the recap engine does.
void writePage(const Options &options, int argc, char **argv)
{
    if (!options.pageHtml && options.pageFile.empty())
        return;
    std::string path;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--out")
            path = argv[i + 1];
    }
    if (path.empty())
        return;
    std::string content;
    if (!options.pageFile.empty()) {
        std::ifstream in(options.pageFile, std::ios::binary);
        if (!in)
            usageError("cannot read " + options.pageFile);
        std::stringstream buffer;
        buffer << in.rdbuf();
        content = buffer.str();
    } else {
        content = *options.pageHtml;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        usageError("cannot write " + path + ": " + std::strerror(errno));
    writeAll(fd, content);
    ::close(fd);
}

void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
}

// The folder a file of the fake goes into, made as the service makes its own (owner only).
void makeParentFolder(const std::string &path)
{
    const auto parent = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    if (!parent.empty() && std::filesystem::create_directories(parent, ignored))
        std::filesystem::permissions(parent, std::filesystem::perms::owner_all, ignored);
}

void writePidFile(const std::string &path)
{
    makeParentFolder(path);
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        usageError("cannot write " + temporary + ": " + std::strerror(errno));
    writeAll(fd, std::to_string(::getpid()));
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        usageError("cannot replace " + path + ": " + std::strerror(errno));
}

int listenOn(const std::string &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        usageError("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        usageError(std::string("socket(): ") + std::strerror(errno));
    makeParentFolder(path);
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0)
        usageError("cannot listen on " + path + ": " + std::strerror(errno));
    return fd;
}

void appendRecord(const Options &options, int argc, char **argv)
{
    json env = json::object();
    for (const auto &name : options.recordEnv) {
        const char *value = std::getenv(name.c_str());
        env[name] = value ? json(value) : json(nullptr);
    }
    char cwd[4096] = {};
    const bool haveCwd = ::getcwd(cwd, sizeof cwd) != nullptr;
    const json entry = {
        { "argv", std::vector<std::string>(argv, argv + argc) },
        { "pid", int(::getpid()) },
        { "ppid", int(::getppid()) },
        { "cwd", haveCwd ? json(cwd) : json(nullptr) },
        { "time_ms",
            std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count() },
        { "env", env },
    };
    const int fd = ::open(options.record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        usageError("cannot open " + options.record + ": " + std::strerror(errno));
    writeAll(fd, entry.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
    ::close(fd);
}

[[noreturn]] void finish(const Options &options, int code, int bySignal)
{
    if (!options.socketPath.empty())
        ::unlink(options.socketPath.c_str());
    if (bySignal > 0) {
        if (bySignal != SIGTERM && bySignal != SIGINT && bySignal != SIGKILL) {
            const rlimit noCore { 0, 0 };
            ::setrlimit(RLIMIT_CORE, &noCore);
        }
        std::signal(bySignal, SIG_DFL);
        ::raise(bySignal);
        ::pause();
    }
    std::exit(code);
}

std::mutex g_rpcLogMutex;

// The reply a method's entry gives for these parameters (see "by_param" above).
json chooseReply(const json &entry, const json &params)
{
    if (!entry.is_object() || !entry.contains("by_param"))
        return entry;
    const json &key = entry["by_param"];
    if (key.is_string() && params.is_object() && entry.contains("replies") && entry["replies"].is_object()) {
        const auto value = params.find(key.get<std::string>());
        if (value != params.end() && value->is_string() && entry["replies"].contains(value->get<std::string>()))
            return entry["replies"][value->get<std::string>()];
    }
    return entry.value("default", json());
}

std::string isoNowMillis()
{
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc {};
    ::gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(ms));
    return text;
}

// Records a send in the draft's file, as the WhatsApp service does, and gives the draft as it
// was; none when there is no such draft (or its id is not a plain one).
std::optional<nlohmann::ordered_json> markDraftSent(const std::string &folder, const json &params)
{
    if (!params.is_object() || !params.contains("draft_id") || !params["draft_id"].is_string())
        return std::nullopt;
    const std::string id = params["draft_id"].get<std::string>();
    if (id.empty() || id.size() > 128
        || id.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_")
            != std::string::npos)
        return std::nullopt;
    std::lock_guard lock(g_rpcLogMutex);
    const std::string path = expandHome(folder) + "/" + id + ".json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    nlohmann::ordered_json draft = nlohmann::ordered_json::parse(buffer.str(), nullptr, false);
    if (!draft.is_object())
        return std::nullopt;
    const nlohmann::ordered_json staged = draft;
    draft["approval_state"] = "approved";
    draft["sent_at"] = isoNowMillis();
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    writeAll(fd, draft.dump(2) + "\n");
    ::fsync(fd);
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return std::nullopt;
    return staged;
}

// The messages the user sent through the fake, newest last, by thread id.
std::mutex g_sentMutex;
std::map<std::string, std::vector<json>> g_sent;
unsigned g_sentCount = 0;

// Writes a sent message into the WhatsApp cache as the service does; false when it cannot.
bool writeSentToCache(const std::string &path, const json &message)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    // The service holds its cache open, so its write-ahead log stays beside it, where readers
    // watch for changes: the log is kept when this connection closes.
    int persist = 1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    const std::string jid = message["thread_jid"].get<std::string>();
    const std::string id = message["message_id"].get<std::string>();
    const std::string body = message["body"].get<std::string>();
    const sqlite3_int64 ts = message["ts"].get<sqlite3_int64>();
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    const auto run = [&](const char *sql, bool withMessage) {
        sqlite3_stmt *statement = nullptr;
        if (!ok || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            ok = false;
            return;
        }
        if (withMessage) {
            sqlite3_bind_text(statement, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, jid.data(), int(jid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(statement, 3, ts);
            sqlite3_bind_text(statement, 4, body.data(), int(body.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_text(statement, 1, jid.data(), int(jid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(statement, 2, jid.size() > 5 && jid.compare(jid.size() - 5, 5, "@g.us") == 0);
            sqlite3_bind_int64(statement, 3, ts);
        }
        ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
    };
    run("INSERT INTO threads (thread_jid, is_group, last_message_ts, updated_at) VALUES (?1, ?2, ?3, ?3) "
        "ON CONFLICT(thread_jid) DO UPDATE SET last_message_ts = MAX(COALESCE(last_message_ts, 0), ?3), "
        "updated_at = ?3",
        false);
    run("INSERT INTO messages (message_id, thread_jid, from_me, ts, body) VALUES (?1, ?2, 1, ?3, ?4)", true);
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close_v2(db);
    return ok;
}

// Keeps a message the user sent, for the thread's pages and the cache; gives its id.
std::string recordSent(const json &rpc, const std::string &jid, const std::string &body)
{
    std::lock_guard lock(g_sentMutex);
    const auto ts = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    char id[32];
    std::snprintf(id, sizeof id, "3EB0SENT%08u", ++g_sentCount);
    const json message = { { "message_id", id }, { "thread_jid", jid }, { "from_me", true }, { "ts", ts },
        { "body", body }, { "message_type", "text" } };
    g_sent[jid].push_back(message);
    if (rpc.contains("sent_cache") && rpc["sent_cache"].is_string())
        (void)writeSentToCache(expandHome(rpc["sent_cache"].get<std::string>()), message);
    return id;
}

// A first page of a thread, headed by what was sent into it since the fake started.
json withSentMessages(json reply, const json &params)
{
    if (!params.is_object() || params.contains("before_ts") || !params.contains("thread_jid")
        || !params["thread_jid"].is_string() || !reply.is_object() || !reply.contains("result")
        || !reply["result"].is_object())
        return reply;
    std::lock_guard lock(g_sentMutex);
    const auto sent = g_sent.find(params["thread_jid"].get<std::string>());
    if (sent == g_sent.end())
        return reply;
    json messages = json::array();
    for (auto it = sent->second.rbegin(); it != sent->second.rend(); ++it)
        messages.push_back(*it);
    if (reply["result"].contains("messages") && reply["result"]["messages"].is_array())
        for (const json &message : reply["result"]["messages"])
            messages.push_back(message);
    reply["result"]["messages"] = messages;
    return reply;
}


void sendLine(int fd, const json &frame)
{
    const std::string line = frame.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::send(fd, line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        written += size_t(n);
    }
}

// Holds the connection until the client closes it.
void holdUntilClosed(int fd)
{
    char sink[4096];
    while (::read(fd, sink, sizeof sink) > 0) { }
}

void serveRpc(int fd, const json &rpc)
{
    std::string line;
    char byte = 0;
    while (line.size() < (1u << 20) && ::read(fd, &byte, 1) == 1 && byte != '\n')
        line.push_back(byte);
    if (rpc.contains("log") && rpc["log"].is_string()) {
        std::lock_guard lock(g_rpcLogMutex);
        const std::string path = expandHome(rpc["log"].get<std::string>());
        const int log = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (log >= 0) {
            writeAll(log, line + "\n");
            ::close(log);
        }
    }
    const json request = json::parse(line, nullptr, false);
    if (!request.is_object()) {
        sendLine(fd,
            { { "jsonrpc", "2.0" }, { "id", nullptr },
                { "error", { { "code", -32700 }, { "message", "Parse error" } } } });
        ::close(fd);
        return;
    }
    const json id = request.contains("id") ? request["id"] : json(nullptr);
    const std::string method = request.contains("method") && request["method"].is_string()
        ? request["method"].get<std::string>()
        : std::string();
    if (method == "subscribe" && rpc.contains("subscribe") && rpc["subscribe"].is_object()) {
        const json &subscribe = rpc["subscribe"];
        sendLine(fd,
            { { "jsonrpc", "2.0" }, { "id", id },
                { "result", { { "subscription_id", subscribe.value("subscription_id", "sub-1") } } } });
        if (subscribe.contains("frames") && subscribe["frames"].is_array()) {
            for (const json &frame : subscribe["frames"]) {
                if (!frame.is_object())
                    continue;
                std::this_thread::sleep_for(std::chrono::milliseconds(frame.value("delay_ms", 0)));
                sendLine(fd,
                    { { "jsonrpc", "2.0" }, { "method", frame.value("method", "") },
                        { "params", frame.contains("params") ? frame["params"] : json::object() } });
            }
        }
        holdUntilClosed(fd);
        ::close(fd);
        return;
    }
    const json methods
        = rpc.contains("methods") && rpc["methods"].is_object() ? rpc["methods"] : json::object();
    if (!methods.contains(method)) {
        sendLine(fd,
            { { "jsonrpc", "2.0" }, { "id", id },
                { "error", { { "code", -32601 }, { "message", "Method not found" } } } });
    } else {
        const json params = request.contains("params") ? request["params"] : json();
        json reply = chooseReply(methods[method], params);
        if (method == "getThread")
            reply = withSentMessages(std::move(reply), params);
        std::optional<nlohmann::ordered_json> sentDraft;
        if (reply.is_object() && reply.contains("marks_draft_sent_in")
            && reply["marks_draft_sent_in"].is_string())
            sentDraft = markDraftSent(reply["marks_draft_sent_in"].get<std::string>(), params);
        // What went out: the draft's thread and text, or the composer's.
        const auto textOf = [](const auto &object, const char *key) {
            return object.is_object() && object.contains(key) && object[key].is_string()
                ? object[key].template get<std::string>()
                : std::string();
        };
        std::string sentThread;
        std::string sentBody;
        if (sentDraft) {
            sentThread = textOf(*sentDraft, "to_handle");
            sentBody = textOf(*sentDraft, "body");
        } else if (method == "sendDirectMessage") {
            sentThread = textOf(params, "thread_jid");
            sentBody = textOf(params, "body");
        }
        const bool sends = reply.is_object() && reply.contains("result") && reply["result"].is_object()
            && reply["result"].value("ok", false) && !sentThread.empty();
        if (sends && rpc.contains("sent_cache"))
            reply["result"]["message_id"] = recordSent(rpc, sentThread, sentBody);
        if (reply.is_object() && reply.contains("marks_draft_sent_in")
            && reply["marks_draft_sent_in"].is_string() && !sentDraft) {
            sendLine(fd,
                { { "jsonrpc", "2.0" }, { "id", id },
                    { "error", { { "code", -32026 }, { "message", "draft not found" } } } });
        } else if (reply.is_object() && reply.value("silent", false)) {
            holdUntilClosed(fd);
        } else if (reply.is_object() && reply.contains("error")) {
            sendLine(fd, { { "jsonrpc", "2.0" }, { "id", id }, { "error", reply["error"] } });
        } else if (reply.is_object() && reply.contains("result")) {
            sendLine(fd, { { "jsonrpc", "2.0" }, { "id", id }, { "result", reply["result"] } });
        }
        // {"close": true} and anything else: closed without a byte.
    }
    ::close(fd);
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = readOptions(argc, argv);

    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        usageError(std::string("pipe(): ") + std::strerror(errno));
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    if (options.ignoreSigterm)
        std::signal(SIGTERM, SIG_IGN);
    else
        ::sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (!options.record.empty())
        appendRecord(options, argc, argv);
    writeAnalyticsReport(options, argc, argv);
    writePage(options, argc, argv);
    if (options.readyDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(options.readyDelayMs));
    if (!options.pidFile.empty())
        writePidFile(options.pidFile);
    const int listener = options.socketPath.empty() ? -1 : listenOn(options.socketPath);
    if (options.stderrFillBytes > 0)
        writeAll(2, std::string(size_t(options.stderrFillBytes), 'e'));
    for (const auto &line : options.stdoutLines)
        writeAll(1, line + "\n");
    for (const auto &line : options.stderrLines)
        writeAll(2, line + "\n");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.delayMs);
    bool readingStdin = options.readsStdin();
    const int logFd = options.stdinLog.empty()
        ? -1
        : ::open(options.stdinLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    std::string pending;

    // Without a delay, a fake told to exit at the end of its input lives until that end.
    // A gated fake lives until its file is there, whatever its delay.
    const bool gated = !options.waitForFile.empty();
    const bool timed = !gated && !options.runUntilKilled && !(options.exitOnStdinEof && options.delayMs == 0);
    for (;;) {
        int timeout = -1;
        if (timed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                break;
            timeout = int(left);
        }
        if (gated) {
            if (::access(options.waitForFile.c_str(), F_OK) == 0)
                break;
            timeout = 20;
        }
        pollfd fds[3] = { { g_signalPipe[0], POLLIN, 0 }, { readingStdin ? 0 : -1, POLLIN, 0 },
            { listener, POLLIN, 0 } };
        if (::poll(fds, 3, timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            unsigned char number = 0;
            if (::read(g_signalPipe[0], &number, 1) == 1)
                finish(options, options.exitCode, number);
        }
        if (fds[2].revents & POLLIN) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            // Without socket_close_connections or a script the connection is left open and never
            // answered.
            if (client >= 0 && options.socketCloseConnections)
                ::close(client);
            else if (client >= 0 && !options.rpc.is_null())
                std::thread(serveRpc, client, options.rpc).detach();
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                readingStdin = false;
                if (options.echoStdin && !pending.empty())
                    writeAll(1, pending + "\n");
                if (options.exitOnStdinEof)
                    break;
                continue;
            }
            if (logFd >= 0)
                writeAll(logFd, std::string(buffer, size_t(n)));
            pending.append(buffer, size_t(n));
            for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (options.echoStdin)
                    writeAll(1, line + "\n");
                for (const auto &reply : options.replyToStdin)
                    writeAll(1, reply + "\n");
            }
        }
    }
    finish(options, options.exitCode, options.dieBySignal);
}
