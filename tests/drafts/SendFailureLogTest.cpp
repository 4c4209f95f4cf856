/*
 * Checks the log of failed sends: one JSON object per line, appended to a file under the storage
 * home. Each test that records sets up its own TempHome first, calls SendFailureLog::record and
 * then reads the file back as raw bytes or parsed JSON. Between them the tests fix the exact
 * encoding, the permissions, the handling of an existing file or link at the path, and whole lines
 * under concurrent writers.
 */
#include "drafts/SendFailureLog.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>

using namespace zarvo;

namespace {

// A file that cannot be opened reads as empty, so a log that was never written shows up as a
// failed comparison in the caller.
QByteArray logBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The 250 ms make the fraction visible in the stamp: this instant is written as 09:15:00.250Z, and
// one second later as 09:15:01.250Z.
const QDateTime kFailureAt = QDateTime(QDate(2026, 3, 1), QTime(9, 15, 0, 250), Qt::UTC);

TEST(SendFailureLog, AppendsOneSortedJsonLinePerFailureUnderTheStorageHome)
{
    TempHome home;
    const QString path = SendFailureLog::logPath();
    EXPECT_EQ(path, home.path() + "/.orrin-mcp/logs/send-failures.log");

    // The quotes and the line break inside the error must come out escaped, or the entry would
    // spread over two lines.
    SendFailureLog::record(kFailureAt, "imessage", "+15551230001", "direct",
        QStringLiteral("ERROR: chat send=\"x\"\n(errNum=-1)"), 412, SendFailureLog::kDraftPipelineSource);
    // A missing error is logged as the text "unknown", so the key is present in this entry too.
    SendFailureLog::record(kFailureAt.addSecs(1), "whatsapp", "15551230002@s.whatsapp.net", "group",
        std::nullopt, 0, SendFailureLog::kDirectSendSource);

    const QByteArray content = logBytes(path);
    // Comparing bytes rather than parsed JSON also fixes the key order, the lack of spaces and the
    // final newline.
    EXPECT_EQ(content,
        QByteArray(
            "{\"duration_ms\":412,\"error\":\"ERROR: chat send=\\\"x\\\"\\n(errNum=-1)\",\"handle\":"
            "\"+15551230001\",\"platform\":\"imessage\",\"route\":\"direct\",\"source\":\"draft_pipeline\","
            "\"ts\":\"2026-03-01T09:15:00.250Z\"}\n"
            "{\"duration_ms\":0,\"error\":\"unknown\",\"handle\":\"15551230002@s.whatsapp.net\",\"platform\":"
            "\"whatsapp\",\"route\":\"group\",\"source\":\"composer_direct\",\"ts\":\"2026-03-01T09:15:01."
            "250Z\"}"
            "\n"));

    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: owner only, for the file here
    // and for its folder below.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SendFailureLog, StampsNowAndKeepsEarlierLines)
{
    TempHome home;
    QDir().mkpath(home.path() + "/.orrin-mcp/logs");
    const QString path = SendFailureLog::logPath();
    {
        // The block closes the file, which flushes the earlier line to disk before record appends
        // to it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier line\n");
    }
    ::chmod(QFile::encodeName(path).constData(), 0644);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    SendFailureLog::record("imessage", "+15551230001", "direct", QStringLiteral("boom"), 5,
        SendFailureLog::kDirectSendConfirmSource);

    const QList<QByteArray> lines = logBytes(path).split('\n');
    // Two lines that each end in a newline split into three pieces, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_EQ(lines[2], "");
    const auto entry = nlohmann::json::parse(lines[1].toStdString());
    EXPECT_EQ(entry["source"], "composer_direct-confirm");
    const QDateTime ts = QDateTime::fromString(QString::fromStdString(entry["ts"]), Qt::ISODateWithMs);
    EXPECT_TRUE(QString::fromStdString(entry["ts"]).endsWith('Z'));
    // Allows one millisecond of slack between the clock reading taken above and the stamp in the
    // entry.
    EXPECT_GE(ts.toMSecsSinceEpoch(), before.toMSecsSinceEpoch() - 1);
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The file was set to 0644 above, so recording must also tighten a log that already exists.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A link planted where the log goes is not followed, and recording still returns quietly.
TEST(SendFailureLog, NeverWritesThroughALink)
{
    TempHome home;
    QDir().mkpath(home.path() + "/.orrin-mcp/logs");
    const QString target = home.path() + "/elsewhere.txt";
    // The target does not exist, so a write that followed the link would create it, and the check
    // below would find it.
    ASSERT_TRUE(QFile::link(target, SendFailureLog::logPath()));
    SendFailureLog::record(kFailureAt, "imessage", "+1", "direct", QStringLiteral("x"), 1, "draft_pipeline");
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(SendFailureLog, ConcurrentRecordsStayWholeLines)
{
    TempHome home;
    constexpr int kThreads = 8;
    constexpr int kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, because the loop changes t while the threads
        // run.
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                SendFailureLog::record(kFailureAt, "imessage", QString("handle-%1-%2").arg(t).arg(i),
                    "direct", QString(300, QChar('e' + t)), i, SendFailureLog::kDraftPipelineSource);
        });
    }
    for (auto &thread : threads)
        thread.join();
    const QList<QByteArray> lines = logBytes(SendFailureLog::logPath()).split('\n');
    // 8 threads with 25 records each give 200 lines, plus the empty piece after the last newline.
    ASSERT_EQ(lines.size(), kThreads * kEach + 1);
    for (int i = 0; i < kThreads * kEach; ++i) {
        // With exceptions turned off, a torn line gives a discarded value, and the assertion below
        // can print its text.
        const auto entry = nlohmann::json::parse(lines[i].toStdString(), nullptr, false);
        ASSERT_FALSE(entry.is_discarded()) << lines[i].toStdString();
        EXPECT_EQ(entry.size(), 7u);
    }
}

TEST(SendFailureLog, EncodesEveryKeyInSortedOrder)
{
    // The fields are filled by position with the timestamp first, while the encoded line puts "ts"
    // last because its keys are sorted.
    const SendFailureLog::Entry entry { "2026-03-01T09:15:00.250Z", "whatsapp", "h", "group", "e", 7, "s" };
    const auto line = SendFailureLog::encodeLine(entry);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
        QByteArray("{\"duration_ms\":7,\"error\":\"e\",\"handle\":\"h\",\"platform\":\"whatsapp\",\"route\":"
                   "\"group\","
                   "\"source\":\"s\",\"ts\":\"2026-03-01T09:15:00.250Z\"}"));
}

} // namespace
