#include "preferences/DiagnosticsStore.h"
#include "core/ProcessRunner.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(9, 15, 42), Qt::UTC);

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

class DiagnosticsFixture : public ::testing::Test {
protected:
    DiagnosticsStore makeStore(QString zip = QStringLiteral("/usr/bin/zip")) const
    {
        DiagnosticsStore::Options options;
        options.rootDirectory = root();
        options.diagnosticReportsDirectories
            = QStringList { reports(), reports() + QStringLiteral("/Retired") };
        options.processInfoProvider = [] {
            return QMap<QString, QString> { { QStringLiteral("app_version"), QStringLiteral("1.2.3") },
                { QStringLiteral("event_count"), QStringLiteral("replaced") } };
        };
        options.zipProgram = std::move(zip);
        options.now = [] { return kNow; };
        return DiagnosticsStore(std::move(options));
    }
    QString root() const { return home.file(QStringLiteral(".orrin-mcp")); }
    QString reports() const { return home.file(QStringLiteral("reports")); }

    // The entries of a zip, as the archiver lists them.
    static QStringList zipEntries(const QString &zip)
    {
        ProcessRequest request;
        request.program = QStringLiteral("/usr/bin/zip");
        request.arguments = { QStringLiteral("-sf"), zip };
        const ProcessResult result = ProcessRunner::runBlocking(request);
        QStringList entries;
        for (const QString &line : QString::fromUtf8(result.stdoutData).split(u'\n'))
            if (line.startsWith(QStringLiteral("  ")))
                entries.append(line.trimmed());
        entries.sort();
        return entries;
    }

    TempHome home;
};

} // namespace

TEST(DiagnosticsCleaning, Tokens)
{
    const QString eighty(80, u'a');
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        { QStringLiteral("!?:/"), QStringLiteral("event") },
        { QStringLiteral(" App Launch! "), QStringLiteral("App_Launch") },
        { QStringLiteral("dont_ghost.scan_started"), QStringLiteral("dont_ghost.scan_started") },
        { QStringLiteral("..-_kill-switch_-.."), QStringLiteral("kill-switch") },
        { eighty, QString(64, u'a') },
        { QStringLiteral("caf\u00e9_\u00fcber"), QStringLiteral("caf\u00e9_\u00fcber") },
        { QStringLiteral("cafe\u0301"), QStringLiteral("cafe\u0301") }, // decomposed accent stays whole
        { QStringLiteral("\u0437\u0430\u043f\u0443\u0441\u043a_\u0663"),
            QStringLiteral("\u0437\u0430\u043f\u0443\u0441\u043a_\u0663") },
        // Hangul written as conjoining jamo (one syllable of three letters) beside a
        // precomposed one; Persian with a zero-width non-joiner inside a word.
        { QStringLiteral("\u1112\u1161\u11ab\uae00"), QStringLiteral("\u1112\u1161\u11ab\uae00") },
        { QStringLiteral("\u0645\u06cc\u200c\u062e\u0648\u0627\u0645"),
            QStringLiteral("\u0645\u06cc\u200c\u062e\u0648\u0627\u0645") },
        { QStringLiteral("a\U0001F600b"), QStringLiteral("a_b") },
        { QStringLiteral("a\u00a9\u0301b"), QStringLiteral("a_b") }, // a symbol with an accent
        { QStringLiteral("a\U0001F469\u200D\U0001F4BBb"), QStringLiteral("a_b") }, // one emoji, one "_"
        { QStringLiteral("line\nfeed\ttab"), QStringLiteral("line_feed_tab") },
        { QString(), QStringLiteral("event") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DiagnosticsStore::sanitizeToken(c.input, QStringLiteral("event")), c.expected)
            << c.input.toStdString();
    // 64 user-perceived characters, not 64 code units.
    const QString accents = QString(70, u'e').replace(u'e', QStringLiteral("e\u0301"));
    EXPECT_EQ(DiagnosticsStore::sanitizeToken(accents, QStringLiteral("event")), accents.left(128));
}

TEST(DiagnosticsCleaning, Metadata)
{
    const QString longTail = QString(64, u'x') + QStringLiteral("_token"); // the word lies past the cut
    const QVariantMap input {
        { QStringLiteral("error"), QStringLiteral("a\nb\rc") },
        { QStringLiteral("duration"), 1.5 },
        { QStringLiteral("count"), 42 },
        { QStringLiteral("ok"), true },
        { QStringLiteral("long"), QString(200, u'v') },
        { QStringLiteral("blank"), QStringLiteral("   \n ") },
        { QStringLiteral("!!!"), QStringLiteral("kept") },
        { QStringLiteral("scope id"), QStringLiteral("s") },
        { QString(70, u'k'), QStringLiteral("cut key") },
        { QStringLiteral("\u1112\u1161\u11ab"), QStringLiteral("jamo") },
        // Message content and people.
        { QStringLiteral("thread_name"), QStringLiteral("x") },
        { QStringLiteral("message_count"), 3 },
        { QStringLiteral("Phone"), QStringLiteral("+15550100") },
        { QStringLiteral("has_text"), true },
        { QStringLiteral("body"), QStringLiteral("hello") },
        { QStringLiteral("Recipient"), QStringLiteral("r") },
        { QStringLiteral("sender_handle"), QStringLiteral("h") },
        { QStringLiteral("EMAIL"), QStringLiteral("e") },
        { QStringLiteral("prompt_chars"), 10 },
        // Credentials, however they are spelled.
        { QStringLiteral("api_key"), QStringLiteral("k") },
        { QStringLiteral("apiKey"), QStringLiteral("k") },
        { QStringLiteral("x-api-key"), QStringLiteral("k") },
        { QStringLiteral("Authorization"), QStringLiteral("Bearer k") },
        { QStringLiteral("refresh_token"), QStringLiteral("t") },
        { QStringLiteral("client_secret"), QStringLiteral("s") },
        { QStringLiteral("PASSWORD"), QStringLiteral("p") },
        { longTail, QStringLiteral("t") },
    };
    const QMap<QString, QString> expected {
        { QStringLiteral("error"), QStringLiteral("a b c") },
        { QStringLiteral("duration"), QStringLiteral("1.5") },
        { QStringLiteral("count"), QStringLiteral("42") },
        { QStringLiteral("ok"), QStringLiteral("true") },
        { QStringLiteral("long"), QString(120, u'v') },
        { QStringLiteral("blank"), QString() },
        { QStringLiteral("field"), QStringLiteral("kept") },
        { QStringLiteral("scope_id"), QStringLiteral("s") },
        { QString(64, u'k'), QStringLiteral("cut key") },
        { QStringLiteral("\u1112\u1161\u11ab"), QStringLiteral("jamo") },
    };
    EXPECT_EQ(DiagnosticsStore::sanitized(input), expected);

    // Two keys that clean to one key leave one value.
    const auto merged
        = DiagnosticsStore::sanitized({ { QStringLiteral("a b"), 1 }, { QStringLiteral("a/b"), 2 } });
    ASSERT_EQ(merged.size(), 1);
    EXPECT_TRUE(merged.contains(QStringLiteral("a_b")));
}

TEST_F(DiagnosticsFixture, LogAppendsCleanedLines)
{
    const DiagnosticsStore store = makeStore();
    store.log(QStringLiteral(" App Launch! "), {});
    store.log(QStringLiteral("kill_switch_applied"),
        { { QStringLiteral("scope"), QStringLiteral("imessage") },
            { QStringLiteral("thread_name"), QStringLiteral("Ann") } });

    const QByteArray bytes = readFile(store.eventLogPath());
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty()) << "every line ends with a line feed";
    EXPECT_EQ(
        lines[0], QByteArray(R"({"timestamp":"2026-03-01T09:15:42Z","name":"App_Launch","metadata":{}})"));
    const auto second = DiagnosticsStore::decodeLine(lines[1]);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second,
        (DiagnosticsEvent { QStringLiteral("2026-03-01T09:15:42Z"), QStringLiteral("kill_switch_applied"),
            { { QStringLiteral("scope"), QStringLiteral("imessage") } } }));

    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(store.eventLogPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(store.summary().eventCount, 2);
    EXPECT_EQ(store.summary().eventLogPath, root() + QStringLiteral("/logs/menubar-events.jsonl"));
}

TEST_F(DiagnosticsFixture, NoSecretOrContentReachesTheLog)
{
    const DiagnosticsStore store = makeStore();
    const char *const secrets[] = { "sk-ant-SECRET1", "Bearer SECRET2", "SECRET3", "hunter2-SECRET4",
        "SECRET5", "Hello Ann, SECRET6", "+1555SECRET7" };
    store.log(QStringLiteral("ai.request_failed"),
        {
            { QStringLiteral("api_key"), QString::fromLatin1(secrets[0]) },
            { QStringLiteral("authorization"), QString::fromLatin1(secrets[1]) },
            { QStringLiteral("AccessToken"), QString::fromLatin1(secrets[2]) },
            { QStringLiteral("user password"), QString::fromLatin1(secrets[3]) },
            { QStringLiteral("webhook-secret"), QString::fromLatin1(secrets[4]) },
            { QStringLiteral("draft_body"), QString::fromLatin1(secrets[5]) },
            { QStringLiteral("to_phone"), QString::fromLatin1(secrets[6]) },
            { QStringLiteral("status"), 401 },
        });
    const QByteArray bytes = readFile(store.eventLogPath());
    ASSERT_FALSE(bytes.isEmpty());
    for (const char *secret : secrets)
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    EXPECT_TRUE(bytes.contains(R"("metadata":{"status":"401"})")) << bytes.constData();
}

TEST_F(DiagnosticsFixture, RefusedLogFileStopsLogging)
{
    const DiagnosticsStore store = makeStore();
    const QString target = home.file(QStringLiteral("elsewhere.txt"));
    writeFile(target, "untouched");
    QDir().mkpath(store.logsDirectoryPath());
    ASSERT_TRUE(QFile::link(target, store.eventLogPath()));

    store.log(QStringLiteral("app_launch"), { { QStringLiteral("reason"), QStringLiteral("x") } });
    EXPECT_EQ(readFile(target), QByteArray("untouched"));
    EXPECT_EQ(store.eventCount(), 0) << "the count never reads through a link";
}

TEST_F(DiagnosticsFixture, EventCount)
{
    const DiagnosticsStore store = makeStore();
    const struct {
        const char *name;
        QByteArray bytes;
        int count;
    } cases[] = {
        { "empty", "", 0 },
        { "last line without its line feed", "{}\n{}", 2 },
        { "blank lines", "\n{}\n\n\n{}\n\n", 2 },
        { "not UTF-8", "{}\n\xff\xfe\n", 0 },
        { "cut off UTF-8 at the end", "{}\n\xc3", 0 },
        { "UTF-8 across lines", "{\"a\":\"\xc3\xa9\"}\n", 1 },
    };
    EXPECT_EQ(store.eventCount(), 0) << "missing log";
    for (const auto &c : cases) {
        writeFile(store.eventLogPath(), c.bytes);
        EXPECT_EQ(store.eventCount(), c.count) << c.name;
    }
}

TEST_F(DiagnosticsFixture, CrashReportsNewestFirst)
{
    const DiagnosticsStore store = makeStore();
    const QString retired = reports() + QStringLiteral("/Retired");
    struct File {
        QString path;
        int minutesAgo;
    };
    // Created oldest first, so that creation and modification dates agree.
    const File files[] = {
        { retired + QStringLiteral("/Lumaro-old.crash"), 50 },
        { reports() + QStringLiteral("/LUMAROMENU-2026.IPS"), 40 },
        { reports() + QStringLiteral("/lumaro-helper.diag"), 30 },
        { reports() + QStringLiteral("/OtherApp.ips"), 20 },
        { reports() + QStringLiteral("/lumaro-notes.txt"), 15 },
        { reports() + QStringLiteral("/.lumaro-hidden.ips"), 12 },
        { reports() + QStringLiteral("/Lumaro-new.ips"), 10 },
    };
    for (const File &f : files) {
        writeFile(f.path, "report");
        setModified(f.path, kNow.addSecs(-60 * f.minutesAgo));
        QTest::qWait(20); // distinct creation times: file times follow the kernel's coarse clock
    }
    ASSERT_TRUE(QFile::link(files[0].path, reports() + QStringLiteral("/Lumaro-link.ips")));

    QStringList names;
    for (const auto &report : store.crashReports(10))
        names.append(QFileInfo(report.path).fileName());
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("Lumaro-new.ips"), QStringLiteral("lumaro-helper.diag"),
            QStringLiteral("LUMAROMENU-2026.IPS"), QStringLiteral("Lumaro-old.crash") }));
    EXPECT_EQ(store.crashReports(2).size(), 2u);
    EXPECT_EQ(
        QFileInfo(store.summary().latestCrashReport->path).fileName(), QStringLiteral("Lumaro-new.ips"));
}

TEST_F(DiagnosticsFixture, ExportGathersTheChosenFiles)
{
    const DiagnosticsStore store = makeStore();
    store.log(QStringLiteral("app_launch"), {});
    writeFile(store.logsDirectoryPath() + QStringLiteral("/imessage-daemon.log"), "[imessage] up\n");
    writeFile(reports() + QStringLiteral("/Lumaro-a.ips"), "first");
    writeFile(reports() + QStringLiteral("/Retired/Lumaro-a.ips"), "second");
    setModified(reports() + QStringLiteral("/Lumaro-a.ips"), kNow.addSecs(-60));
    setModified(reports() + QStringLiteral("/Retired/Lumaro-a.ips"), kNow.addSecs(-120));

    ScopedEnv tz("TZ", "UTC");
    const auto result = store.exportBundle(kNow, true, true, true);
    ASSERT_TRUE(result) << result.error->message.toStdString();
    const QString folder = QStringLiteral("Lumaro-Diagnostics-20260301-091542");
    EXPECT_EQ(*result.zipPath, root() + QStringLiteral("/diagnostics/") + folder + QStringLiteral(".zip"));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/diagnostics/") + folder))
        << "working folder removed";
    EXPECT_EQ(zipEntries(*result.zipPath),
        (QStringList { folder + u'/', folder + QStringLiteral("/app-info.json"),
            folder + QStringLiteral("/crash-reports/"),
            folder + QStringLiteral("/crash-reports/Lumaro-a.ips"), folder + QStringLiteral("/daemon-logs/"),
            folder + QStringLiteral("/daemon-logs/imessage-daemon.log"),
            folder + QStringLiteral("/menubar-events.jsonl") }));

    // Without the choices: only app-info.json; a second export in the same second replaces the first.
    writeFile(root() + QStringLiteral("/diagnostics/") + folder + QStringLiteral("/stale.txt"), "old");
    const auto bare = store.exportBundle(kNow, false, false, false);
    ASSERT_TRUE(bare);
    EXPECT_EQ(zipEntries(*bare.zipPath),
        (QStringList { folder + u'/', folder + QStringLiteral("/app-info.json") }));
}

TEST_F(DiagnosticsFixture, AppInfoAndEmptyFolders)
{
    // A stand-in archiver that keeps the working folder, so its content can be looked at.
    const QString fakeZip = home.file(QStringLiteral("fake-zip.sh"));
    writeFile(fakeZip, "#!/bin/sh\ncp -R \"$3\" \"$3.kept\"\n");
    ::chmod(QFile::encodeName(fakeZip).constData(), 0700);
    const DiagnosticsStore store = makeStore(fakeZip);
    store.log(QStringLiteral("one"), {});
    store.log(QStringLiteral("two"), {});

    ScopedEnv tz("TZ", "UTC");
    ASSERT_TRUE(store.exportBundle(kNow, false, true, true));
    const QString folder = root() + QStringLiteral("/diagnostics/Lumaro-Diagnostics-20260301-091542.kept");
    EXPECT_TRUE(QDir(folder + QStringLiteral("/daemon-logs")).isEmpty())
        << "created even with no service log";
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/crash-reports"))) << "no report found";

    const QString infoPath = folder + QStringLiteral("/app-info.json");
    const QJsonObject info = QJsonDocument::fromJson(readFile(infoPath)).object();
    EXPECT_EQ(info.value(QStringLiteral("app_version")).toString(), QStringLiteral("1.2.3"));
    EXPECT_EQ(info.value(QStringLiteral("exported_at")).toString(), QStringLiteral("2026-03-01T09:15:42Z"));
    EXPECT_EQ(info.value(QStringLiteral("event_count")).toString(), QStringLiteral("2"));
    EXPECT_EQ(info.value(QStringLiteral("latest_crash_report")).toString(), QStringLiteral("none"));
    EXPECT_EQ(QFileInfo(infoPath).permissions() & 0x7777,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    const QMap<QString, QString> defaults = DiagnosticsStore::defaultProcessInfo();
    for (const char *key : { "app_version", "build", "bundle_id", "os" })
        EXPECT_FALSE(defaults.value(QString::fromLatin1(key)).isEmpty()) << key;
}

TEST_F(DiagnosticsFixture, ExportNeverFollowsSymbolicLinks)
{
    const QString fakeZip = home.file(QStringLiteral("fake-zip.sh"));
    writeFile(fakeZip, "#!/bin/sh\ncp -R \"$3\" \"$3.kept\"\n");
    ::chmod(QFile::encodeName(fakeZip).constData(), 0700);
    const DiagnosticsStore store = makeStore(fakeZip);

    const QString secret = home.file(QStringLiteral("private/id_ed25519"));
    writeFile(secret, "PRIVATE KEY");
    QDir().mkpath(store.logsDirectoryPath());
    ASSERT_TRUE(QFile::link(secret, store.eventLogPath()));
    ASSERT_TRUE(QFile::link(secret, store.logsDirectoryPath() + QStringLiteral("/imessage-daemon.log")));
    // A service log kept by another user is left out as well.
    writeFile(store.logsDirectoryPath() + QStringLiteral("/whatsapp-daemon.log"), "FOREIGN");
    const bool canChown = ::geteuid() == 0
        && ::chown(QFile::encodeName(store.logsDirectoryPath() + QStringLiteral("/whatsapp-daemon.log"))
                       .constData(),
               54321, 54321)
            == 0;
    // A crash report folder that is itself a link.
    QDir().mkpath(home.file(QStringLiteral("private/reports")));
    writeFile(home.file(QStringLiteral("private/reports/Lumaro-x.ips")), "PRIVATE REPORT");
    QDir().mkpath(reports());
    ASSERT_TRUE(
        QFile::link(home.file(QStringLiteral("private/reports")), reports() + QStringLiteral("/Retired")));

    ScopedEnv tz("TZ", "UTC");
    // A link planted where the working folder goes is removed, not followed.
    const QString folder = root() + QStringLiteral("/diagnostics/Lumaro-Diagnostics-20260301-091542");
    QDir().mkpath(root() + QStringLiteral("/diagnostics"));
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("private")), folder));

    const auto result = store.exportBundle(kNow, true, true, true);
    ASSERT_TRUE(result) << result.error->message.toStdString();
    EXPECT_EQ(readFile(secret), QByteArray("PRIVATE KEY"));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("private/reports/Lumaro-x.ips"))));
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    const QString kept = folder + QStringLiteral(".kept");
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/app-info.json")));
    EXPECT_FALSE(QFileInfo::exists(kept + QStringLiteral("/menubar-events.jsonl")));
    EXPECT_TRUE(QFileInfo(kept + QStringLiteral("/daemon-logs")).isDir());
    EXPECT_FALSE(QFileInfo::exists(kept + QStringLiteral("/daemon-logs/imessage-daemon.log")));
    if (canChown) {
        EXPECT_FALSE(QFileInfo::exists(kept + QStringLiteral("/daemon-logs/whatsapp-daemon.log")));
    }
    EXPECT_FALSE(QFileInfo::exists(kept + QStringLiteral("/crash-reports")));
    EXPECT_TRUE(store.crashReports(5).empty()) << "a report folder that is a link is not searched";
}

TEST_F(DiagnosticsFixture, ArchiverFailures)
{
    const QString stderrNotUtf8 = home.file(QStringLiteral("bad-zip.sh"));
    writeFile(stderrNotUtf8, "#!/bin/sh\nprintf '\\377' >&2\nexit 3\n");
    const QString stderrText = home.file(QStringLiteral("text-zip.sh"));
    writeFile(stderrText, "#!/bin/sh\necho 'zip error: Nothing to do!' >&2\nexit 12\n");
    for (const QString &script : { stderrNotUtf8, stderrText })
        ::chmod(QFile::encodeName(script).constData(), 0700);

    using K = DiagnosticsExportError::Kind;
    const struct {
        QString program;
        K kind;
        QString message; // empty: any
    } cases[] = {
        { stderrText, K::ZipFailed, QStringLiteral("zip error: Nothing to do!\n") },
        { stderrNotUtf8, K::ZipFailed, QStringLiteral("zip failed") },
        { home.file(QStringLiteral("missing-zip")), K::LaunchFailed, QString() },
    };
    for (const auto &c : cases) {
        const auto result = makeStore(c.program).exportBundle(kNow, true, true, true);
        ASSERT_FALSE(result) << c.program.toStdString();
        EXPECT_EQ(result.error->kind, c.kind) << c.program.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.error->message, c.message);
        }
    }
}

TEST(DiagnosticsShared, LivesUnderTheRealHome)
{
    QTemporaryDir real, storage;
    ScopedEnv homeVar("HOME", QFile::encodeName(real.path()).constData());
    ScopedEnv overrideVar("LUMARO_HOME", QFile::encodeName(storage.path()).constData());
    EXPECT_EQ(DiagnosticsStore::shared().rootDirectory(),
        QDir::cleanPath(real.path()) + QStringLiteral("/.orrin-mcp"));
}
