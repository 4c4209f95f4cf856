#include "drafts/AppleScriptSender.h"
#include "drafts/SendFailureLog.h"
#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/FakeOsascriptHarness.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace zarvo;
using nlohmann::json;

namespace {

std::string str(const QString &text)
{
    return text.toStdString();
}

class AppleScriptSenderTest : public ::testing::Test {
protected:
    AppleScriptSenderTest()
        : m_fake(m_dir.path() + "/fake")
    {
        m_file = m_dir.path() + "/photo.jpg";
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly))
            file.write("jpeg");
    }

    AppleScriptSender sender(qint64 watchdogMs = AppleScriptSender::kWatchdogMs) const
    {
        return AppleScriptSender({ fakeOsascriptPath(), watchdogMs });
    }

    QTemporaryDir m_dir;
    FakeOsascriptHarness m_fake;
    QString m_file;
};

// The expected size of one script: characters as QString counts them, lines as the pieces between
// line feeds, so a text without a closing line feed has one more line than line feeds.
struct ScriptShape {
    AppleScriptKind kind;
    qsizetype characters;
    qsizetype lines;
};

TEST(AppleScriptScripts, HaveTheirExactSizeAndEndWithoutALineFeed)
{
    // Adding or dropping a single character changes a script's size, so an accidental change to a
    // text that has to match byte for byte shows here.
    const ScriptShape shapes[] = {
        // The text scripts read their message from a file: 36 characters more than taking it as
        // an argument would need.
        { AppleScriptKind::ChatText, 357, 12 },
        { AppleScriptKind::ChatFile, 342, 12 },
        { AppleScriptKind::BuddyText, 1052, 28 },
        { AppleScriptKind::RcsFirstBuddyText, 1044, 28 },
        { AppleScriptKind::BuddyFile, 1026, 28 },
        { AppleScriptKind::NewGroup, 1917, 51 },
    };
    for (const auto &shape : shapes) {
        const QString text = AppleScriptSender::scriptText(shape.kind);
        SCOPED_TRACE(str(text.section('\n', 0, 0)));
        EXPECT_EQ(text.size(), shape.characters);
        EXPECT_EQ(text.split('\n').size(), shape.lines);
        EXPECT_FALSE(text.endsWith('\n'));
        EXPECT_FALSE(text.contains('\t'));
    }
}

// Every typed send hands osascript "-e", the exact script, the destination and the payload (a
// text as the path of a private file holding it, gone once the run ended); the stand-in
// recognises each script byte for byte and answers as Messages would.
TEST_F(AppleScriptSenderTest, EachSendRunsItsExactScriptWithTheArgumentContract)
{
    // The script field names the text expected after -e, and args holds the destination and the
    // payload as the caller gave it, before a text is swapped for its file path.
    struct Case {
        const char *kind;
        std::function<SendResult(const AppleScriptSender &)> send;
        AppleScriptKind script;
        QStringList args;
        QString service;
    };
    // Quotes, an ampersand, -e and script words would break or redirect a command built by pasting
    // text together; here they must arrive unchanged.
    const QString text = QStringLiteral("Dinner at 8? \"quoted\" & 'single' -e do shell script");
    const std::vector<Case> cases = {
        { "chat_text", [&](auto &s) { return s.sendChatText("iMessage;-;+15551230001", text); },
            AppleScriptKind::ChatText, { "iMessage;-;+15551230001", text }, "iMessage" },
        { "chat_file", [&](auto &s) { return s.sendChatFile("SMS;-;+15551230002", m_file); },
            AppleScriptKind::ChatFile, { "SMS;-;+15551230002", m_file }, "iMessage" },
        { "buddy_text", [&](auto &s) { return s.sendBuddyText("+15551230003", text); },
            AppleScriptKind::BuddyText, { "+15551230003", text }, "iMessage" },
        { "rcs_first_buddy_text", [&](auto &s) { return s.sendRcsFirstBuddyText("+15551230004", text); },
            AppleScriptKind::RcsFirstBuddyText, { "+15551230004", text }, "RCS" },
        { "buddy_file", [&](auto &s) { return s.sendBuddyFile("ann@example.com", m_file); },
            AppleScriptKind::BuddyFile, { "ann@example.com", m_file }, "iMessage" },
        { "new_group",
            [&](auto &s) {
                // Group members reach the script as one argument joined by a line feed, which is
                // why a line break inside a destination must be refused.
                return s.sendNewGroup({ "+15551230005", "bo@example.com" }, text);
            },
            AppleScriptKind::NewGroup, { "+15551230005\nbo@example.com", text }, "iMessage" },
    };
    const AppleScriptSender s = sender();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.kind);
        const SendResult result = c.send(s);
        EXPECT_TRUE(result.ok) << str(result.error.value_or("?"));
        EXPECT_EQ(result.service, c.service);
        EXPECT_EQ(result.error, std::nullopt);
        EXPECT_EQ(result.messageId, std::nullopt);
        const auto calls = m_fake.calls();
        // One run per case: case 0 leaves one call, case 5 leaves six, and the last entry belongs
        // to the current case.
        ASSERT_EQ(calls.size(), i + 1);
        const json &call = calls.back();
        EXPECT_EQ(call["kind"], c.kind);
        EXPECT_EQ(call["script_exact"], true);
        EXPECT_EQ(call["args"], json::array({ str(c.args[0]), str(c.args[1]) }));
        json argv = json::array({ "-e", str(AppleScriptSender::scriptText(c.script)), str(c.args[0]) });
        if (c.args[1] == text) {
            ASSERT_TRUE(call["message_file"].is_string());
            const QString file = QString::fromStdString(call["message_file"].get<std::string>());
            // The run's folder name starts with the process id, which lets the start-up clean-up
            // tell ended processes from running ones.
            EXPECT_TRUE(file.startsWith(AppleScriptSender::defaultMessageTextFolder()
                + QStringLiteral("/%1-").arg(QCoreApplication::applicationPid())))
                << str(file);
            EXPECT_EQ(call["message_file_modes"], json::array({ 0600, 0700 })) << "private to the user";
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).path()));
            argv.push_back(str(file));
        } else {
            EXPECT_TRUE(call["message_file"].is_null());
            argv.push_back(str(c.args[1]));
        }
        EXPECT_EQ(call["argv"], argv);
    }
}

// One scripted run and how it should be read. Success carries a service and no error, failure an
// error and no service.
struct AnswerCase {
    const char *name;
    json step;
    bool ok;
    std::optional<QString> service;
    std::optional<QString> error;
};

// The answer grammar and every way a run can fail, one scripted answer per case.
TEST_F(AppleScriptSenderTest, ReadsTheAnswerAndEveryFailureForm)
{
    // An answer counts only as an exact service name after trimming, and only with a normal exit
    // of 0: imessage in lower case fails and becomes the error itself. On a bad exit the trimmed
    // error output comes first, then the exit code; a crash reports its signal number in that
    // place, 11 for SIGSEGV.
    const std::vector<AnswerCase> cases = {
        { "answer with line feed", { { "stdout", "iMessage\n" } }, true, "iMessage", std::nullopt },
        { "answer padded", { { "stdout", "  SMS \r\n" } }, true, "SMS", std::nullopt },
        { "RCS", { { "stdout", "RCS" } }, true, "RCS", std::nullopt },
        { "wrong case", { { "stdout", "imessage\n" } }, false, std::nullopt, "imessage" },
        { "empty answer", { { "stdout", "" } }, false, std::nullopt, "unknown osascript output" },
        { "blank answer", { { "stdout", " \n\n" } }, false, std::nullopt, "unknown osascript output" },
        { "garbage answer", { { "stdout", "true\n" } }, false, std::nullopt, "true" },
        { "script error line", { { "stdout", "ERROR: chat send=Can't get chat id \"x\". (errNum=-1728)\n" } },
            false, std::nullopt, "ERROR: chat send=Can't get chat id \"x\". (errNum=-1728)" },
        { "non-zero exit with standard error",
            { { "stdout", "iMessage\n" }, { "stderr", "  execution error: Messages got an error. (-1743)\n" },
                { "exit_code", 1 } },
            false, std::nullopt, "execution error: Messages got an error. (-1743)" },
        { "non-zero exit, silent", { { "stdout", "" }, { "exit_code", 3 } }, false, std::nullopt,
            "osascript exited with code 3" },
        { "crash after answering", { { "stdout", "iMessage\n" }, { "crash", "SIGSEGV" } }, false,
            std::nullopt, "osascript exited with code 11" },
        { "crash with standard error", { { "stderr", "fatal\n" }, { "crash", true } }, false, std::nullopt,
            "fatal" },
    };
    // The steps are queued in table order and each send uses up one, so the loop below must walk
    // the same table in the same order.
    json steps = json::array();
    for (const auto &c : cases)
        steps.push_back(c.step);
    m_fake.setScenario({ { "steps", steps } });

    const AppleScriptSender s = sender();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SendResult result = s.sendChatText("iMessage;-;+15551230001", "hello");
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.service, c.service);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.messageId, std::nullopt);
        EXPECT_GE(result.durationMs, 0);
    }
    // A failed run is not tried again: the number of runs equals the number of cases.
    EXPECT_EQ(m_fake.calls().size(), cases.size());
}

// Outcomes the stand-in cannot script: output that is not UTF-8, a program that never started,
// a run the watchdog stopped while it still wrote.
TEST(AppleScriptAnswer, ReadsProcessOutcomesDirectly)
{
    // Builds a process that did start and end normally; only the timed-out flag separates a
    // stopped run from a finished one.
    auto outcome = [](QByteArray out, QByteArray err, int code, bool timedOut = false) {
        ProcessResult r;
        r.exitStatus = ProcessExitStatus::Normal;
        r.exitCode = code;
        r.stdoutData = std::move(out);
        r.stderrData = std::move(err);
        r.timedOut = timedOut;
        return r;
    };
    ProcessResult notStarted;
    notStarted.failedToStart = true;
    notStarted.errorText = "execvp: No such file or directory";
    // Output that is not UTF-8 is no answer even when it begins with iMessage, while unreadable
    // error output is ignored. A timed-out run fails even with exit code 0 and a valid answer. The
    // 40 is the given duration and must come back unchanged in each result.
    const std::pair<ProcessResult, SendResult> cases[] = {
        { outcome("\xff\xfe\x80", "", 0), SendResult::failure("unknown osascript output", 40) },
        { outcome("iMessage\xff", "", 0), SendResult::failure("unknown osascript output", 40) },
        { outcome("SMS\n", "\xff", 0), SendResult::success("SMS", 40) },
        { outcome("", "\xff\xfe", 2), SendResult::failure("osascript exited with code 2", 40) },
        { outcome("iMessage", "late words\n", 0, true), SendResult::failure("late words", 40) },
        { outcome("iMessage", "", 0, true), SendResult::failure("osascript exited with code 0", 40) },
        { notStarted, SendResult::failure("osascript spawn failed: execvp: No such file or directory", 40) },
    };
    for (const auto &[process, expected] : cases)
        EXPECT_EQ(AppleScriptSender::resultFromProcess(process, 40), expected)
            << process.stdoutData.toHex().toStdString();
}

TEST_F(AppleScriptSenderTest, WatchdogTerminatesAHangingRun)
{
    m_fake.setScenario({ { "steps", json::array({ { { "hang", true } } }) } });
    const SendResult result = sender(300).sendBuddyText("+15551230003", "hello");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.service, std::nullopt);
    // Stopped by SIGTERM, silent on standard error.
    EXPECT_EQ(result.error, QStringLiteral("osascript exited with code 15"));
    EXPECT_GE(result.durationMs, 300);
}

// The text goes to osascript through the application's private folder in the user's runtime
// folder, or in the user's cache folder when the runtime folder is missing or others may enter it;
// never through the shared temporary folder, where a killed send would leave it for anyone.
TEST_F(AppleScriptSenderTest, MessageTextsAreHandedOverInTheApplicationsPrivateFolder)
{
    const QString runtime = m_dir.path() + "/runtime";
    const QString cache = m_dir.path() + "/cache";
    ASSERT_TRUE(QDir().mkpath(runtime));
    const struct {
        const char *name;
        QFile::Permissions runtimeMode;
        bool runtimeSet;
        QString expectedBase;
    } cases[] = {
        { "private runtime folder", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, true, runtime },
        { "runtime folder others may enter",
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther, true,
            cache },
        { "no runtime folder", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, false, cache },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so each sets its mode again instead of inheriting the one
        // before.
        ASSERT_TRUE(QFile::setPermissions(runtime, c.runtimeMode));
        ScopedEnv runtimeEnv(
            "XDG_RUNTIME_DIR", c.runtimeSet ? QFile::encodeName(runtime).constData() : nullptr);
        ScopedEnv cacheEnv("XDG_CACHE_HOME", QFile::encodeName(cache).constData());
        // Dropping the log makes the single call expected below the one from this case.
        QFile::remove(m_fake.logPath());

        const QString folder = AppleScriptSender::defaultMessageTextFolder();
        EXPECT_EQ(folder, c.expectedBase + "/zarvo-message-text");
        EXPECT_TRUE(sender().sendBuddyText("+15551230001", "hello there").ok);

        const auto calls = m_fake.calls();
        ASSERT_EQ(calls.size(), 1u);
        const QString file = QString::fromStdString(calls[0]["message_file"].get<std::string>());
        // Two steps up from the message file: the first gives the run's own folder, the second the
        // folder shared by runs.
        EXPECT_EQ(QFileInfo(QFileInfo(file).path()).path(), folder) << str(file);
        EXPECT_FALSE(file.startsWith(QDir::tempPath() + "/zarvo-message-")) << str(file);
        struct stat st { };
        // lstat looks at the entry itself, so a link to some private folder would fail the
        // directory check.
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(QDir(folder).isEmpty()) << "the run's own folder went with it";
    }

    // A folder in place that is not this user's private one is never written into.
    const QString open = m_dir.path() + "/open/zarvo-message-text";
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther));
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv openCache("XDG_CACHE_HOME", QFile::encodeName(m_dir.path() + "/open").constData());
    const SendResult refused = sender().sendBuddyText("+15551230001", "hello there");
    // The send fails instead of looking for yet another place to put the text, and it reports a
    // duration of 0.
    EXPECT_EQ(refused, SendResult::failure(AppleScriptSender::kMessageTextNotHandedOver, 0));
    EXPECT_TRUE(QDir(open).isEmpty());
}

// At start-up the texts that sends of ended processes left behind are removed (a process killed
// while osascript ran); a running process's folder stays, and links are removed, not followed.
TEST_F(AppleScriptSenderTest, StartUpRemovesTheMessageTextsOfEndedRuns)
{
    const QString folder = m_dir.path() + "/zarvo-message-text";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Lays out one leftover run: its own folder with a text file inside, so removal has to cope
    // with a folder that is not empty.
    const auto writeText = [&](const QString &entry) {
        ASSERT_TRUE(QDir().mkpath(folder + "/" + entry));
        QFile text(folder + "/" + entry + "/message.txt");
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("a private message");
    };
    // A child that has ended and been reaped: its pid names no process now.
    QProcess ended;
    // The shell waits on read until its input closes, so it is still alive when its pid is taken;
    // closing the channel then ends it.
    ended.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("read line") });
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ended.closeWriteChannel();
    ASSERT_TRUE(ended.waitForFinished());
    writeText(QStringLiteral("%1-dead01").arg(endedPid));
    writeText(QStringLiteral("zarvo-message-old")); // an earlier layout's name
    writeText(QStringLiteral("1-init01")); // pid 1 is always running
    const QString outside = m_dir.path() + "/outside.txt";
    {
        QFile kept(outside);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("not ours to remove");
    }
    ASSERT_TRUE(QFile::link(outside, folder + "/link"));

    const int removed = AppleScriptSender::removeMessageTextsLeftBehind(folder);

    // Three entries go: the ended process's folder, the one with the older name, and the link. The
    // folder of pid 1 stays.
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "1-init01" });
    EXPECT_TRUE(QFileInfo::exists(outside));
    // A folder that is not private to this user is not touched at all.
    ASSERT_TRUE(QFile::setPermissions(
        folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // A removable entry is put back first, so the 0 below comes from the folder's mode and not
    // from a lack of leftovers.
    writeText(QStringLiteral("%1-dead02").arg(endedPid));
    EXPECT_EQ(AppleScriptSender::removeMessageTextsLeftBehind(folder), 0);
}

TEST_F(AppleScriptSenderTest, ProgramThatCannotStartIsASpawnFailure)
{
    const AppleScriptSender s({ m_dir.path() + "/no-such-osascript", 1000 });
    const SendResult result = s.sendChatText("iMessage;-;+15551230001", "hello");
    EXPECT_FALSE(result.ok);
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->startsWith("osascript spawn failed: ")) << str(*result.error);
    EXPECT_GT(result.error->size(), QStringLiteral("osascript spawn failed: ").size());
}

// A destination osascript could read as an option, or that a line break would split, never
// reaches an argument list.
TEST_F(AppleScriptSenderTest, RefusesUnsafeDestinationsBeforeRunning)
{
    // Three groups: a leading dash, which would read as an option; ASCII control characters,
    // including line breaks, tab, NUL and 0x7f; and the Unicode breaks 0x85, 0x2028 and 0x2029.
    // Position does not matter for the control and break characters, so they stand at the start,
    // middle and end.
    const QString unsafe[] = {
        "-e",
        "-",
        "--help",
        "+1555\n0001",
        "+1555\r",
        "\tann@example.com",
        "ann@example.com\x01",
        QString("a") + QChar(0x7f),
        QString("a") + QChar(0x85) + "b",
        QString("a") + QChar(0x2028) + "b",
        QString("a") + QChar(0x2029),
        QString(QChar(0)),
    };
    const AppleScriptSender s = sender();
    // Each way in is tried with the bad destination: both group positions, and both the address
    // and the chat of the direct send, so one good recipient cannot carry a bad one through.
    const std::function<SendResult(const QString &)> sends[] = {
        [&](const QString &d) { return s.sendChatText(d, "hello"); },
        [&](const QString &d) { return s.sendChatFile(d, m_file); },
        [&](const QString &d) { return s.sendBuddyText(d, "hello"); },
        [&](const QString &d) { return s.sendRcsFirstBuddyText(d, "hello"); },
        [&](const QString &d) { return s.sendBuddyFile(d, m_file); },
        [&](const QString &d) {
            return s.sendNewGroup({ d, "+15551230005" }, "hello");
        },
        [&](const QString &d) {
            return s.sendNewGroup({ "+15551230005", d }, "hello");
        },
        [&](const QString &d) { return s.sendIMessageDirect(d, "hello", std::nullopt, false); },
        [&](const QString &d) { return s.sendIMessageDirect("+15551230005", "hello", d, false); },
    };
    for (const QString &destination : unsafe) {
        SCOPED_TRACE(str(destination.toUtf8().toHex()));
        EXPECT_TRUE(AppleScriptSender::destinationRefusal(destination));
        for (const auto &send : sends) {
            const SendResult result = send(destination);
            EXPECT_FALSE(result.ok);
            // A refusal has duration 0 and the refusal text itself as its error, whichever send
            // was used.
            EXPECT_EQ(result.durationMs, 0);
            EXPECT_EQ(result.service, std::nullopt);
            EXPECT_EQ(result.error, AppleScriptSender::destinationRefusal(destination));
        }
    }
    EXPECT_TRUE(m_fake.calls().empty());

    // Dashes inside, and a body that looks like an option, are fine.
    for (const char *fine : { "+1-555-123-0001", "iMessage;-;+15551230001", "a-b@example.com", " -x" })
        EXPECT_EQ(AppleScriptSender::destinationRefusal(fine), std::nullopt) << str(fine);
    // The body may begin with a dash because it travels in a file and not as an argument.
    EXPECT_TRUE(s.sendChatText("iMessage;-;+15551230001", "-e beep").ok);
}

TEST_F(AppleScriptSenderTest, FailuresOfTextSendsDoNotCarryTheMessageText)
{
    const QString body = QStringLiteral("the secret \"plan\" for tonight");
    // The two errors quote the text differently: here inside quotes with its own quotes escaped by
    // backslashes, in the second step bare. Both forms have to be found.
    const std::string shown
        = "execution error: Can't get item 3 of {\"iMessage;-;x\", \"the secret \\\"plan\\\" for "
          "tonight\"}. (-1728)\n";
    m_fake.setScenario({ { "steps",
        json::array({ { { "stderr", shown }, { "exit_code", 1 } },
            { { "stdout",
                "ERROR: iMessage=Can't send the secret \"plan\" for tonight (errNum=-1)" } } }) } });
    const AppleScriptSender s = sender();

    const SendResult quoted = s.sendChatText("iMessage;-;x", body);
    ASSERT_TRUE(quoted.error);
    EXPECT_FALSE(quoted.error->contains("secret")) << str(*quoted.error);
    // Only the text between the quotes is replaced; the quotes, the destination and the error
    // number stay readable for diagnosis.
    EXPECT_EQ(*quoted.error,
        QStringLiteral(
            "execution error: Can't get item 3 of {\"iMessage;-;x\", \"[message text]\"}. (-1728)"));

    const SendResult bare = s.sendBuddyText("+15551230003", body);
    ASSERT_TRUE(bare.error);
    EXPECT_EQ(*bare.error, QStringLiteral("ERROR: iMessage=Can't send [message text] (errNum=-1)"));

    // What reaches the failure log is the cleaned error.
    TempHome home;
    SendFailureLog::record("imessage", "iMessage;-;x", "direct", quoted.error, quoted.durationMs,
        SendFailureLog::kDraftPipelineSource);
    SendFailureLog::record("imessage", "+15551230003", "direct", bare.error, bare.durationMs,
        SendFailureLog::kDraftPipelineSource);
    QFile log(SendFailureLog::logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_EQ(logged.count('\n'), 2);
    EXPECT_FALSE(logged.contains("secret"));

    // A short text is only taken out where it stands quoted.
    EXPECT_EQ(AppleScriptSender::withoutMessageText("ERROR: bad \"ok\" (ok)", "ok"),
        QStringLiteral("ERROR: bad \"[message text]\" (ok)"));
    // A blank message is no text to look for, so the error comes back unchanged.
    EXPECT_EQ(AppleScriptSender::withoutMessageText("ERROR: x", "  "), QStringLiteral("ERROR: x"));
}

TEST(AppleScriptService, FollowsTheFirstFieldOfTheChatGuid)
{
    // The whole first field decides, ignoring case: SMSX is not SMS, and in ;SMS the first field
    // is empty. Whatever is neither SMS nor RCS, down to an empty guid, counts as iMessage.
    const std::pair<const char *, const char *> cases[] = {
        { "SMS;-;+15551230001", "SMS" },
        { "sms;-;+15551230001", "SMS" },
        { "rcs;-;+15551230001", "RCS" },
        { "RCS", "RCS" },
        { "iMessage;-;ann@example.com", "iMessage" },
        { "any;-;chat42", "iMessage" },
        { "SMSX;-;1", "iMessage" },
        { ";SMS", "iMessage" },
        { "", "iMessage" },
    };
    for (const auto &[guid, service] : cases)
        EXPECT_EQ(AppleScriptSender::serviceFromChatGUID(guid), QString(service)) << guid;
}

TEST_F(AppleScriptSenderTest, DirectTextChoosesChatOrAddressScript)
{
    const AppleScriptSender s = sender();
    // Through an SMS chat: the script answers "iMessage", the service follows the chat.
    const SendResult viaChat
        = s.sendIMessageDirect("+15551230001", "hi", QStringLiteral("SMS;-;+15551230001"), true);
    EXPECT_TRUE(viaChat.ok);
    EXPECT_EQ(viaChat.service, QStringLiteral("SMS"));
    // Without a chat the last argument picks the script: true takes the RCS-first one, false the
    // ordinary one. With a chat, as above, the chat script ran although the argument was true.
    const SendResult rcsFirst = s.sendIMessageDirect("+15551230002", "hi", std::nullopt, true);
    EXPECT_EQ(rcsFirst.service, QStringLiteral("RCS"));
    const SendResult imFirst = s.sendIMessageDirect("+15551230003", "hi", std::nullopt, false);
    EXPECT_EQ(imFirst.service, QStringLiteral("iMessage"));

    auto calls = m_fake.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["kind"], "chat_text");
    EXPECT_EQ(calls[0]["args"], json::array({ "SMS;-;+15551230001", "hi" }));
    EXPECT_EQ(calls[1]["kind"], "rcs_first_buddy_text");
    EXPECT_EQ(calls[2]["kind"], "buddy_text");

    // A failed send into the chat does not fall back to the address.
    m_fake.setScenario(
        { { "steps", json::array({ { { "stdout", "ERROR: chat send=gone (errNum=-1)" } } }) } });
    const SendResult failed
        = s.sendIMessageDirect("+15551230001", "hi", QStringLiteral("SMS;-;+15551230001"), false);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.service, std::nullopt);
    EXPECT_EQ(failed.error, QStringLiteral("ERROR: chat send=gone (errNum=-1)"));
    // The log carries on across the new scenario: three earlier calls plus one, so no second
    // script was run.
    EXPECT_EQ(m_fake.calls().size(), 4u);
}

TEST_F(AppleScriptSenderTest, AsyncRunReportsOnTheCallingThread)
{
    QObject context;
    std::optional<SendResult> result;
    // The sender is a temporary that is gone after this statement, so the run must not depend on
    // it. The callback writes to result, which stays in scope while the test waits.
    sender().runOSAScriptAsync(AppleScriptSender::scriptText(AppleScriptKind::BuddyFile),
        { "+15551230003", m_file }, &context, [&](const SendResult &r) { result = r; });
    // The result is not delivered inside the call itself, only once the test waits.
    EXPECT_FALSE(result);
    ASSERT_TRUE(eventually([&] { return result.has_value(); }));
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->service, QStringLiteral("iMessage"));
}

// Each block puts the variable back before the next one sets it; the defaults are read when asked
// for, so a sender built later sees the new value.
TEST(AppleScriptProgram, DefaultsToTheSystemOsascriptUnlessTheEnvironmentNamesAnother)
{
    {
        ScopedEnv unset(AppleScriptSender::kOsascriptPathVariable, nullptr);
        EXPECT_EQ(AppleScriptSender::defaultOsascriptPath(), QStringLiteral("/usr/bin/osascript"));
        EXPECT_EQ(AppleScriptSender().options().watchdogMs, 20000);
    }
    {
        // A value of spaces counts as not set; the one below loses the spaces around its path.
        ScopedEnv blank(AppleScriptSender::kOsascriptPathVariable, "  ");
        EXPECT_EQ(AppleScriptSender::defaultOsascriptPath(), QStringLiteral("/usr/bin/osascript"));
    }
    ScopedEnv set(AppleScriptSender::kOsascriptPathVariable, " /opt/demo/osascript ");
    EXPECT_EQ(AppleScriptSender::defaultOsascriptPath(), QStringLiteral("/opt/demo/osascript"));
    EXPECT_EQ(AppleScriptSender().options().osascriptPath, QStringLiteral("/opt/demo/osascript"));
}

} // namespace
