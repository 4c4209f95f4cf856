/*
 * Checks the fake osascript executable: that it knows the send scripts, answers or fails as
 * configured, logs its calls and can write sends into a Messages database. Tests build a command
 * line with send(), run it as a child process, and compare its output, its exit status and the
 * JSON lines in its log. A scenario file named in the environment replaces the usual answers step
 * by step, with a call counter kept in a file beside it, so separate processes share one sequence.
 * MiniChatDb supplies the database for the recording tests, and the last test covers the harness
 * that sets the same environment variables for the test process itself.
 */
#include "fake-osascript/KnownScripts.h"
#include "support/FakeExecutables.h"
#include "support/FakeOsascriptHarness.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <memory>

using namespace zarvo;
using namespace zarvo::fakeosascript;
using nlohmann::json;

namespace {

// What one finished child left behind. The status has to be read along with the code, because
// after a crash the code is a signal number.
struct CallResult {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Each test gets its own folder, so scenario, call counter, log and message files do not carry
// over from one test to the next.
class FakeOsascript : public ::testing::Test {
protected:
    QString scenarioPath() const { return m_dir.filePath("scenario.json"); }
    QString logPath() const { return m_dir.filePath("calls.log"); }

    // From the first call on, children started by this fixture get the scenario. Calling it again
    // replaces the file but does not touch the counter beside it, so steps of a second scenario
    // would not start from the first one.
    void writeScenario(const json &scenario)
    {
        QFile file(scenarioPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(scenario.dump()));
        m_useScenario = true;
    }

    // Built afresh for each start, so a scenario written between two runs takes effect at the
    // second. Without a scenario the variable is removed, in case the tests themselves were
    // started with it set.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZARVO_FAKE_OSASCRIPT_LOG", logPath());
        if (m_useScenario)
            env.insert("ZARVO_FAKE_OSASCRIPT_SCENARIO", scenarioPath());
        else
            env.remove("ZARVO_FAKE_OSASCRIPT_SCENARIO");
        return env;
    }

    // Does not wait, which the tests of concurrent and hanging calls need. run() is the form that
    // waits for the end and gathers the output.
    std::unique_ptr<QProcess> start(const QStringList &arguments) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->start(fakeOsascriptPath(), arguments);
        return process;
    }

    CallResult run(const QStringList &arguments) const
    {
        auto process = start(arguments);
        EXPECT_TRUE(process->waitForFinished(10000));
        return { process->exitStatus(), process->exitCode(), process->readAllStandardOutput(),
            process->readAllStandardError() };
    }

    // A send's command line as the application builds it: a text goes as the path of a file
    // holding it.
    QStringList send(ScriptKind kind, QStringList args) const
    {
        // Only a second argument of a text script is replaced by a file. A list with a destination
        // alone passes unchanged, which is how the case of a missing text is made, and file
        // scripts keep the path they were given.
        if (!sendsFile(kind) && args.size() >= 2)
            args[1] = messageFile(args[1]);
        return QStringList { "-e", QString::fromStdString(scriptText(kind)) } + args;
    }

    // A new file in the test's folder holding the text.
    QString messageFile(const QString &text) const
    {
        // The counter gives message-0.txt, message-1.txt and so on, so the file of an earlier
        // command line stays as it was. It is mutable because this method and send() are const.
        const QString path = m_dir.filePath(QStringLiteral("message-%1.txt").arg(m_messageFiles++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // A log that does not exist yet counts as no calls, so tests can poll the size before the
    // first child has written anything.
    std::vector<json> logLines() const
    {
        std::vector<json> lines;
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                lines.push_back(json::parse(line.toStdString()));
        }
        return lines;
    }

    QTemporaryDir m_dir;
    bool m_useScenario = false;
    mutable int m_messageFiles = 0;
};

TEST_F(FakeOsascript, KnowsTheSixScriptsExactly)
{
    // The stand-in's copies must be the scripts the application runs, to the character.
    const struct {
        ScriptKind kind;
        size_t characters;
        int lines;
        const char *answer;
    } cases[] = {
        // Bytes of UTF-8: the text scripts' line that reads the message file holds two
        // two-byte characters.
        { ScriptKind::ChatText, 359, 12, "iMessage\n" },
        { ScriptKind::ChatFile, 342, 12, "iMessage\n" },
        { ScriptKind::BuddyText, 1054, 28, "iMessage\n" },
        { ScriptKind::RcsFirstBuddyText, 1046, 28, "RCS\n" },
        { ScriptKind::BuddyFile, 1026, 28, "iMessage\n" },
        { ScriptKind::NewGroup, 1919, 51, "iMessage\n" },
    };
    QFile attachment(m_dir.filePath("photo.jpg"));
    // The file scripts refuse a path that does not exist, so the attachment is made before the
    // loop uses it.
    ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
    attachment.write("\xFF\xD8\xFF\xE0 not really a jpeg");
    attachment.close();

    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(toString(c.kind)));
        const std::string text = scriptText(c.kind);
        EXPECT_EQ(text.size(), c.characters);
        // The last line has no newline after it, so a script of 12 lines holds 11 of them. The
        // next check makes sure of that ending.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, c.lines);
        EXPECT_NE(text.back(), '\n');

        // The group script takes its two people as one argument with a line for each, where the
        // others take a single person or a chat.
        const QString destination = c.kind == ScriptKind::NewGroup ? "+15550001\n+15550002" : "+15550001";
        const QString payload = sendsFile(c.kind) ? attachment.fileName() : "hello";
        const CallResult result = run(send(c.kind, { destination, payload }));
        EXPECT_EQ(result.status, QProcess::NormalExit);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, c.answer);
        EXPECT_TRUE(result.err.isEmpty());
        // Each run adds its entry at the end of the shared log, so the last one belongs to this
        // case.
        const json last = logLines().back();
        EXPECT_EQ(last["kind"], toString(c.kind));
        EXPECT_EQ(last["script_exact"], true);
    }
}

TEST_F(FakeOsascript, FailsLikeTheRealInterpreter)
{
    // Nothing creates this file. It serves as a missing attachment and, passed without send(), as
    // a missing message file.
    const QString missing = m_dir.filePath("gone.png");
    const struct {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *out;
        const char *errPart;
    } cases[] = {
        { "no arguments", {}, 1, "", "usage: osascript" },
        { "-e without a script", { "-e" }, 1, "", "usage: osascript" },
        { "script as a program file", { "script.scpt", "x" }, 1, "", "usage: osascript" },
        { "text script without its text", send(ScriptKind::ChatText, { "iMessage;-;+1555" }), 1, "",
            "Can\xE2\x80\x99t get item 2 of {\"iMessage;-;+1555\"}. (-1728)" },
        { "file that does not exist", send(ScriptKind::BuddyFile, { "+1555", missing }), 1, "", "(-1700)" },
        { "text file that does not exist",
            { "-e", QString::fromStdString(scriptText(ScriptKind::BuddyText)), "+1555", missing }, 1, "",
            "wasn\xE2\x80\x99t found. (-43)" },
        { "empty text file", send(ScriptKind::ChatText, { "iMessage;-;+1555", "" }), 1, "",
            "End of file error. (-39)" },
        { "unknown script", { "-e", "display dialog \"hi\"", "a", "b" }, 1, "", "syntax error" },
        { "group of three", send(ScriptKind::NewGroup, { "+1\n+2\n+3", "hi" }), 0,
            "ERROR: group iMessage=expected exactly two participants (errNum=-2700); RCS=expected exactly "
            "two "
            "participants (errNum=-2700); SMS=expected exactly two participants (errNum=-2700)\n",
            "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CallResult result = run(c.arguments);
        EXPECT_EQ(result.status, QProcess::NormalExit);
        // Most cases fail with code 1 and a message on standard error. The group of three is
        // different: its failure is an answer on standard output that begins with ERROR, with exit
        // code 0, so the code alone does not tell whether a send worked.
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, c.out);
        // Only a part is compared, since the full message may hold more around it. For the group
        // case the part is empty and matches whatever is there.
        EXPECT_TRUE(result.err.contains(c.errPart)) << result.err.toStdString();
    }
    // Malformed command lines are logged as such.
    EXPECT_EQ(logLines().front()["kind"], "invalid");
}

TEST_F(FakeOsascript, LogsEveryCallWithItsArguments)
{
    // A line break, quotes and a two-byte character show that the text survives the message file
    // and the JSON log unchanged.
    const QString text = "line one\nline \"two\" \xC3\xA9";
    const QStringList arguments = send(ScriptKind::ChatText, { "iMessage;-;+15550001", text });
    const CallResult result = run(arguments);
    ASSERT_EQ(result.exitCode, 0);

    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    const json &entry = lines[0];
    // The four are "-e", the script, the destination and the path of the message file, which is
    // why index 3 is compared with that path below.
    EXPECT_EQ(entry["argv"].size(), 4u);
    EXPECT_EQ(entry["argv"][0], "-e");
    EXPECT_EQ(entry["script"], scriptText(ScriptKind::ChatText));
    // The script's arguments as the script uses them: the text it read, and the file it read it from.
    EXPECT_EQ(entry["args"], json::array({ "iMessage;-;+15550001", text.toStdString() }));
    EXPECT_EQ(entry["message_file"], arguments[3].toStdString());
    EXPECT_EQ(entry["argv"][3], arguments[3].toStdString());
    EXPECT_TRUE(entry["pid"].is_number_integer());
    EXPECT_TRUE(entry["call"].is_null()); // no scenario, no counter
    // The time is written twice, as ISO text with milliseconds and as a number, and both must name
    // the same instant. The minute allowed against the clock leaves room for a slow run.
    const QDateTime time = QDateTime::fromString(QString::fromStdString(entry["time"]), Qt::ISODateWithMs);
    EXPECT_TRUE(time.isValid());
    EXPECT_LT(std::llabs(time.msecsTo(QDateTime::currentDateTimeUtc())), 60000);
    EXPECT_EQ(entry["time_ms"].get<int64_t>(), time.toMSecsSinceEpoch());

    // A script with changed white space is still recognised, and flagged as not exact.
    std::string loose = scriptText(ScriptKind::BuddyText);
    // Two more spaces go in front of the first indented "set". That alters the text but not its
    // meaning as a script.
    loose.replace(loose.find("  set"), 5, "    set");
    ASSERT_EQ(run({ "-e", QString::fromStdString(loose), "+1555", messageFile("hi") }).out, "iMessage\n");
    EXPECT_EQ(logLines().back()["kind"], "buddy_text");
    EXPECT_EQ(logLines().back()["script_exact"], false);
    // ...unless the scenario asks for exact scripts.
    writeScenario({ { "strict_scripts", true } });
    // The same altered script that was answered a moment ago is now refused with exit code 1.
    EXPECT_EQ(run({ "-e", QString::fromStdString(loose), "+1555", messageFile("hi") }).exitCode, 1);
}

TEST_F(FakeOsascript, PlaysStepsInOrderThenTheDefault)
{
    // A step replaces only what it names. The second one sets an empty standard output, which
    // silences the answer, while the third names nothing and so keeps it.
    writeScenario({
        { "steps",
            json::array({
                { { "stdout", "ERROR: chat send=Not authorised (errNum=-1743)\n" } },
                { { "stdout", "" }, { "stderr", "boom\n" }, { "exit_code", 3 } },
                json::object(),
            }) },
        { "default", { { "stdout", "SMS\n" } } },
    });
    // Built once and used for all five runs, so only the call counter can account for the
    // different answers.
    const QStringList arguments = send(ScriptKind::ChatText, { "iMessage;-;+1555", "hi" });
    const struct {
        int exitCode;
        const char *out;
        const char *err;
    } expected[] = {
        { 0, "ERROR: chat send=Not authorised (errNum=-1743)\n", "" },
        { 3, "", "boom\n" },
        { 0, "iMessage\n", "" }, // an empty step keeps the real answer
        { 0, "SMS\n", "" },
        { 0, "SMS\n", "" },
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const CallResult result = run(arguments);
        EXPECT_EQ(result.exitCode, expected[i].exitCode);
        EXPECT_EQ(result.out, expected[i].out);
        EXPECT_EQ(result.err, expected[i].err);
        // The counter starts at 0 and runs on past the steps: calls 0 to 2 take the three steps,
        // and calls 3 and 4 take the default.
        EXPECT_EQ(logLines().back()["call"], i);
    }
}

TEST_F(FakeOsascript, ConcurrentCallsEachTakeTheirOwnStep)
{
    constexpr int kCalls = 8;
    json steps = json::array();
    for (int i = 0; i < kCalls; ++i)
        steps.push_back({ { "stdout", "answer-" + std::to_string(i) + "\n" } });
    // The default's text is a marker. It would appear if a process were given a number beyond the
    // eight steps.
    writeScenario({ { "steps", steps }, { "default", { { "stdout", "exhausted\n" } } } });

    std::vector<std::unique_ptr<QProcess>> processes;
    // All eight are started before the first is waited for, so that they compete for the counter.
    for (int i = 0; i < kCalls; ++i)
        processes.push_back(start(send(ScriptKind::BuddyText, { "+1555", "hi" })));
    QSet<QByteArray> answers;
    for (auto &process : processes) {
        ASSERT_TRUE(process->waitForFinished(10000));
        answers.insert(process->readAllStandardOutput());
    }
    // Eight different answers from eight processes mean that no step was handed out twice and none
    // was skipped.
    EXPECT_EQ(answers.size(), kCalls);
    EXPECT_FALSE(answers.contains("exhausted\n"));

    QSet<int> calls;
    for (const json &line : logLines())
        calls.insert(line["call"].get<int>());
    EXPECT_EQ(calls.size(), kCalls);
    // Eight distinct numbers with 7 as the highest: the calls were counted from 0 without a gap.
    EXPECT_EQ(*std::max_element(calls.begin(), calls.end()), kCalls - 1);

    QFile state(scenarioPath() + ".state");
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    // The file holds how many calls were made, which is one more than the last call's number.
    EXPECT_EQ(json::parse(state.readAll().toStdString())["calls"], kCalls);
}

TEST_F(FakeOsascript, CrashesDelaysAndHangs)
{
    // Each run below uses up one step, so the order of the runs must follow this list. An extra
    // run in between would shift the later ones to the wrong behaviour.
    writeScenario({ { "steps",
        json::array({
            { { "crash", true }, { "stdout", "partial" } },
            { { "crash", "SIGSEGV" } },
            { { "delay_ms", 150 } },
            { { "hang", true } },
            { { "hang", true }, { "ignore_sigterm", true } },
        }) } });
    const QStringList arguments = send(ScriptKind::BuddyText, { "+1555", "hi" });

    CallResult crashed = run(arguments);
    EXPECT_EQ(crashed.status, QProcess::CrashExit);
    // A plain true stands for SIGABRT, while the next step names the signal it wants.
    EXPECT_EQ(crashed.exitCode, SIGABRT);
    EXPECT_EQ(crashed.out, "partial"); // what was printed before the crash still arrives
    crashed = run(arguments);
    EXPECT_EQ(crashed.status, QProcess::CrashExit);
    EXPECT_EQ(crashed.exitCode, SIGSEGV);

    QElapsedTimer timer;
    timer.start();
    const CallResult delayed = run(arguments);
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_EQ(delayed.out, "iMessage\n");

    // A hanging call is logged before it hangs, and ends when terminated.
    auto hanging = start(arguments);
    // Three calls have finished by now, so a fourth entry can only be that of the hanging one.
    // Waiting for it also means the process is past its start when SIGTERM is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines().size() == 4; }, 10000));
    EXPECT_EQ(hanging->state(), QProcess::Running);
    hanging->terminate();
    ASSERT_TRUE(hanging->waitForFinished(5000));
    EXPECT_EQ(hanging->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(hanging->exitCode(), SIGTERM);

    auto stubborn = start(arguments);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines().size() == 5; }, 10000));
    stubborn->terminate();
    // Still running after 200 ms, so the step's ignore_sigterm took effect. SIGKILL cannot be
    // ignored and ends it.
    EXPECT_FALSE(stubborn->waitForFinished(200));
    stubborn->kill();
    ASSERT_TRUE(stubborn->waitForFinished(5000));
    EXPECT_EQ(stubborn->exitCode(), SIGKILL);
}

TEST_F(FakeOsascript, RefusesAnUnreadableScenario)
{
    // The last three are valid JSON with a wrong name or type. The messages say where the mistake
    // is, as in "steps[0]" or "default.delay_ms".
    const struct {
        const char *name;
        QByteArray content;
        const char *errPart;
    } cases[] = {
        { "not json", "{", "not valid JSON" },
        { "typo in a key", R"({"stpes": []})", "unknown key \"stpes\"" },
        { "typo in a step", R"({"steps": [{"exitcode": 1}]})", "steps[0] has an unknown key \"exitcode\"" },
        { "wrong type", R"({"default": {"delay_ms": "5"}})", "default.delay_ms must be an integer" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written by hand and not with writeScenario(), which takes a JSON value and so could not
        // produce broken text such as a lone brace. The flag has to be set here for the same
        // reason.
        QFile file(scenarioPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        m_useScenario = true;
        const CallResult result = run(send(ScriptKind::BuddyText, { "+1555", "hi" }));
        // Code 2 sets a bad scenario apart from a failing script, which exits with 1, and no
        // answer is printed that a caller could take for a send.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(result.err.contains(c.errPart)) << result.err.toStdString();
    }
}

// A Messages database with the tables and columns a send touches.
class MiniChatDb {
public:
    // Creates the tables and one existing SMS conversation: a person, a chat and the link between
    // them. Both rows are the first in new tables and get ROWID 1, which is why the link is (1,
    // 1). WAL mode lets another process write while this connection reads.
    explicit MiniChatDb(const QString &path)
    {
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &m_db), SQLITE_OK);
        exec(
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, id TEXT NOT NULL, country "
            "TEXT,"
            " service TEXT NOT NULL, uncanonicalized_id TEXT, person_centric_id TEXT, UNIQUE (id, service));"
            "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, style "
            "INTEGER,"
            " state INTEGER, account_id TEXT, chat_identifier TEXT, service_name TEXT, room_name TEXT,"
            " display_name TEXT);"
            "CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, text "
            "TEXT,"
            " handle_id INTEGER DEFAULT 0, service TEXT, error INTEGER DEFAULT 0, date INTEGER, date_read "
            "INTEGER,"
            " date_delivered INTEGER, is_delivered INTEGER DEFAULT 0, is_finished INTEGER DEFAULT 0,"
            " is_from_me INTEGER DEFAULT 0, is_read INTEGER DEFAULT 0, is_sent INTEGER DEFAULT 0,"
            " cache_has_attachments INTEGER DEFAULT 0, cache_roomnames TEXT, attributedBody BLOB,"
            " associated_message_type INTEGER DEFAULT 0);"
            "CREATE TABLE chat_handle_join (chat_id INTEGER, handle_id INTEGER, UNIQUE(chat_id, handle_id));"
            "CREATE TABLE chat_message_join (chat_id INTEGER, message_id INTEGER, message_date INTEGER "
            "DEFAULT 0,"
            " PRIMARY KEY (chat_id, message_id));"
            "CREATE TABLE attachment (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL,"
            " created_date INTEGER DEFAULT 0, filename TEXT, uti TEXT, mime_type TEXT, transfer_state INTEGER"
            " DEFAULT 0, is_outgoing INTEGER DEFAULT 0, transfer_name TEXT, total_bytes INTEGER DEFAULT 0,"
            " original_guid TEXT UNIQUE NOT NULL);"
            "CREATE TABLE message_attachment_join (message_id INTEGER, attachment_id INTEGER,"
            " UNIQUE(message_id, attachment_id));"
            "INSERT INTO handle (id, service) VALUES ('+15550001', 'SMS');"
            "INSERT INTO chat (guid, style, chat_identifier, service_name) VALUES"
            " ('SMS;-;+15550001', 45, '+15550001', 'SMS');"
            "INSERT INTO chat_handle_join VALUES (1, 1);");
    }
    // sqlite3_close() refuses to close while a prepared statement is left, so rows() finalizes its
    // own each time.
    ~MiniChatDb() { sqlite3_close(m_db); }

    void exec(const char *sql)
    {
        EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // Rows of a query as text cells (NULL as "<null>").
    std::vector<std::vector<std::string>> rows(const char *sql)
    {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // SQLite returns a null pointer for a NULL cell, and the text it returns otherwise
                // lasts only until the next step. The string made from it is a copy that outlives
                // the statement.
                const auto *text = sqlite3_column_text(statement, i);
                row.push_back(text ? reinterpret_cast<const char *>(text) : "<null>");
            }
            out.push_back(row);
        }
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

TEST_F(FakeOsascript, RecordsSuccessfulSendsIntoTheMessagesDatabase)
{
    // The database is made before any send, since the fake writes into tables that must already
    // exist.
    const QString dbPath = m_dir.filePath("chat.db");
    MiniChatDb db(dbPath);
    QFile attachment(m_dir.filePath("note.txt"));
    ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
    // The text is exactly 12 bytes long, which the check of the attachment's total_bytes relies
    // on.
    attachment.write("twelve bytes");
    attachment.close();
    // Ten steps for ten runs. The first six keep the usual answer, the seventh answers SMS, and
    // the last three are an exit code of 1, an ERROR answer and a step with recording turned off.
    writeScenario({ { "record_into_chat_db", dbPath.toStdString() },
        { "steps",
            json::array({ json::object(), json::object(), json::object(), json::object(), json::object(),
                json::object(), { { "stdout", "SMS\n" } }, { { "exit_code", 1 }, { "stdout", "iMessage\n" } },
                { { "stdout", "ERROR: iMessage=x (errNum=1)\n" } }, { { "record", false } } }) } });

    // The current time in the form of the database's date column: milliseconds less a fixed
    // offset, times 1,000,000 to give nanoseconds. Taken before the first send, so it is a lower
    // limit for all the recorded dates.
    const int64_t before = (QDateTime::currentMSecsSinceEpoch() - 978307200000LL) * 1000000LL;
    // The order has to match the steps above, as the seventh entry must meet the step that answers
    // SMS. That entry shows that the recorded service follows the answer given and not the one the
    // script would try first.
    const struct {
        ScriptKind kind;
        QString destination;
        QString payload;
        // expected: message text, service, handle id text, chat guid (or prefix for new groups)
        const char *text;
        const char *service;
        const char *handle;
        const char *chat;
    } sends[] = {
        { ScriptKind::ChatText, "SMS;-;+15550001", "into the SMS chat", "into the SMS chat", "SMS",
            "+15550001", "SMS;-;+15550001" },
        { ScriptKind::BuddyText, "+15550002", "to a new person", "to a new person", "iMessage", "+15550002",
            "iMessage;-;+15550002" },
        { ScriptKind::RcsFirstBuddyText, "+15550003", "rcs first", "rcs first", "RCS", "+15550003",
            "RCS;-;+15550003" },
        { ScriptKind::ChatFile, "SMS;-;+15550001", attachment.fileName(), "\xEF\xBF\xBC", "SMS", "+15550001",
            "SMS;-;+15550001" },
        { ScriptKind::BuddyFile, "friend@example.com", attachment.fileName(), "\xEF\xBF\xBC", "iMessage",
            "friend@example.com", "iMessage;-;friend@example.com" },
        { ScriptKind::NewGroup, "+15550004\n+15550005", "hi both", "hi both", "iMessage", "<null>",
            "iMessage;+;chat" },
        { ScriptKind::BuddyText, "+15550006", "answered SMS", "answered SMS", "SMS", "+15550006",
            "SMS;-;+15550006" },
    };
    for (const auto &s : sends) {
        SCOPED_TRACE(s.text);
        const CallResult result = run(send(s.kind, { s.destination, s.payload }));
        ASSERT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    }
    // Failed, error-answering and suppressed sends leave nothing behind.
    for (int i = 0; i < 3; ++i)
        run(send(ScriptKind::BuddyText, { "+15559999", "must not appear" }));

    // The left join keeps the group message, which has no person of its own and shows "<null>".
    // The joins to the chat are inner ones, so a message that was not linked to a chat would be
    // missing and the count below would fail.
    const auto messages = db.rows("SELECT m.text, m.service, COALESCE(h.id, '<null>'), c.guid, m.is_from_me,"
                                  " m.is_sent, m.is_delivered, m.date, m.guid, m.cache_has_attachments,"
                                  " m.date_delivered, cmj.message_date"
                                  " FROM message m LEFT JOIN handle h ON h.ROWID = m.handle_id"
                                  " JOIN chat_message_join cmj ON cmj.message_id = m.ROWID"
                                  " JOIN chat c ON c.ROWID = cmj.chat_id ORDER BY m.ROWID");
    ASSERT_EQ(messages.size(), std::size(sends));
    QSet<QString> guids;
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(sends[i].text);
        const auto &row = messages[i];
        EXPECT_EQ(row[0], sends[i].text);
        EXPECT_EQ(row[1], sends[i].service);
        EXPECT_EQ(row[2], sends[i].handle);
        // Finding the expected text at position 0 means the guid begins with it. That suits the
        // new group, whose guid goes on after "iMessage;+;chat" with a part that is not known in
        // advance.
        EXPECT_EQ(row[3].rfind(sends[i].chat, 0), 0u) << row[3];
        EXPECT_EQ(row[4], "1");
        EXPECT_EQ(row[5], "1");
        EXPECT_EQ(row[6], "1");
        const int64_t date = std::stoll(row[7]);
        EXPECT_GE(date, before);
        // The upper limit is 60 seconds in nanoseconds after the start.
        EXPECT_LT(date, before + int64_t(60) * 1000000000);
        // Text that is not a UUID parses to a null one, so this checks the form of the guid. The
        // set built from them shows afterwards that no two messages share one.
        EXPECT_FALSE(QUuid::fromString(QString::fromStdString(row[8])).isNull()) << row[8];
        guids.insert(QString::fromStdString(row[8]));
        EXPECT_EQ(row[9], sendsFile(sends[i].kind) ? "1" : "0");
        // The delivery time and the date in the chat's join row must both equal the message's own
        // date.
        EXPECT_EQ(row[10], row[7]);
        EXPECT_EQ(row[11], row[7]);
    }
    EXPECT_EQ(guids.size(), int(messages.size()));

    // The existing chat was reused; the new group joined both people.
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM chat WHERE chat_identifier = '+15550001'")[0][0], "1");
    // Counting the join rows for each chat gives the number of members. The group must have style
    // 43, where the seeded chat with one person has 45, and both people from the two-line
    // destination.
    const auto group
        = db.rows("SELECT c.style, COUNT(*) FROM chat c JOIN chat_handle_join j ON j.chat_id = c.ROWID"
                  " WHERE c.guid LIKE 'iMessage;+;chat%' GROUP BY c.ROWID");
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0], (std::vector<std::string> { "43", "2" }));

    // File sends keep a copy of the file beside the database, since the sender removes its own.
    const auto attachments
        = db.rows("SELECT a.filename, a.transfer_name, a.total_bytes, a.mime_type, a.is_outgoing,"
                  " m.ROWID FROM attachment a JOIN message_attachment_join j ON"
                  " j.attachment_id = a.ROWID JOIN message m ON m.ROWID = j.message_id");
    // Two of the seven sends carry a file. Both send the same one, so the rows are checked for the
    // same name, size and type.
    ASSERT_EQ(attachments.size(), 2u);
    for (const auto &row : attachments) {
        EXPECT_EQ(row[1], "note.txt");
        EXPECT_EQ(row[2], "12");
        EXPECT_EQ(row[3], "text/plain");
        EXPECT_EQ(row[4], "1");
        // The transfer name is still the original file name, while the filename column holds the
        // full path of the copy under Attachments.
        EXPECT_TRUE(QString::fromStdString(row[0]).startsWith(m_dir.filePath("Attachments/")));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(row[0])));
    }
}

TEST_F(FakeOsascript, RecordsIntoADatabaseThatIsBeingRead)
{
    const QString dbPath = m_dir.filePath("chat.db");
    MiniChatDb db(dbPath);
    writeScenario({ { "record_into_chat_db", dbPath.toStdString() } });
    // A reader in the middle of a transaction does not stop the send being recorded.
    db.exec("BEGIN; SELECT COUNT(*) FROM message;");
    // BEGIN alone takes no lock in SQLite, it is the SELECT that starts the read. The child
    // therefore writes while this connection holds an open read transaction.
    const CallResult result = run(send(ScriptKind::BuddyText, { "+15550002", "while reading" }));
    EXPECT_EQ(result.out, "iMessage\n");
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    // The open transaction goes on seeing the database as it was before the send, so it has to end
    // before the new row can be read.
    db.exec("COMMIT;");
    EXPECT_EQ(db.rows("SELECT text FROM message")[0][0], "while reading");

    // A database that cannot take the row is reported on standard error; the answer stands.
    writeScenario({ { "record_into_chat_db", m_dir.filePath("missing/chat.db").toStdString() } });
    // The folder "missing" is not created, so SQLite cannot make the file in it.
    const CallResult failed = run(send(ScriptKind::BuddyText, { "+15550002", "x" }));
    // Recording comes second to answering: a caller that looks only at the exit code and standard
    // output sees an ordinary send.
    EXPECT_EQ(failed.exitCode, 0);
    EXPECT_EQ(failed.out, "iMessage\n");
    EXPECT_TRUE(failed.err.contains("could not record the send")) << failed.err.toStdString();
}

} // namespace

namespace {

// Shows that the harness reaches children through the test process's own environment, restarts the
// steps with each scenario and clears up after itself.
TEST(FakeOsascriptHarnessTest, ConfiguresChildrenThroughTheEnvironment)
{
    QTemporaryDir dir;
    // send() belongs to the other fixture, so the message file and the command line are made by
    // hand here.
    const QString text = dir.filePath("message.txt");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hi");
    }
    const QStringList arguments
        = { "-e", QString::fromStdString(scriptText(ScriptKind::BuddyText)), "+1555", text };
    // No environment is set on the process, so the result depends on what the harness has put into
    // this one. The order of the runs matters, as each adds a log entry and, with a scenario,
    // takes a step.
    auto runOnce = [&] {
        QProcess process; // inherits the environment the harness set
        process.start(fakeOsascriptPath(), arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        return process.readAllStandardOutput();
    };
    {
        // The inner block ends the harness's life before the variables are looked at below.
        FakeOsascriptHarness harness(dir.filePath("osa"));
        EXPECT_EQ(harness.program(), fakeOsascriptPath());
        EXPECT_EQ(runOnce(), "iMessage\n");
        harness.setScenario({ { "steps", json::array({ { { "stdout", "SMS\n" } } }) } });
        EXPECT_EQ(runOnce(), "SMS\n");
        // The single step is used up and the scenario has no default, so the usual answer comes
        // back.
        EXPECT_EQ(runOnce(), "iMessage\n");
        // A new scenario starts from its first step again.
        harness.setScenario({ { "steps", json::array({ { { "stdout", "RCS\n" } } }) } });
        EXPECT_EQ(runOnce(), "RCS\n");

        const auto calls = harness.calls();
        // One run without a scenario, two with the first and one with the second.
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_TRUE(calls[0]["call"].is_null());
        // The third run was the second under the first scenario, hence number 1. The fourth is
        // back at 0 because the new scenario began a new count.
        EXPECT_EQ(calls[2]["call"], 1);
        EXPECT_EQ(calls[3]["call"], 0);
        // The logged arguments hold the text read from the message file, not its path.
        EXPECT_EQ(calls[3]["args"], json::array({ "+1555", "hi" }));
    }
    // Variables left set would be inherited by children of later tests in the same process and
    // point them at a folder that is gone.
    EXPECT_FALSE(qEnvironmentVariableIsSet("ZARVO_FAKE_OSASCRIPT_SCENARIO"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("ZARVO_FAKE_OSASCRIPT_LOG"));
}

} // namespace
