/*
 * Checks that each append adds one JSON line holding the time, draft id, recipient, service and a
 * SHA-256 digest in place of the text, in a file that only its owner can read or write. The log
 * path is resolved under the TempHome, so a test creates one before it asks for the path or
 * appends. Results are judged from the bytes and modes found on disk afterwards.
 */
#include "drafts/SendAuditLog.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

namespace {

// A file that cannot be opened reads as empty, so a missing log fails the content comparisons
// instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    // lstat describes a link itself, not its target. A missing path gives 0, which matches none of
    // the expected modes.
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// 2026-03-01T09:15:00.250Z
const QDateTime kWhen = QDateTime(QDate(2026, 3, 1), QTime(9, 15, 0, 250), Qt::UTC);

TEST(SendAuditLog, AppendsOneCompactLinePerSendWithTheDigestAndNeverTheText)
{
    TempHome home;
    const QString path = SendAuditLog::logPath();
    EXPECT_EQ(path, home.path() + "/.orrin-mcp/send-audit.log");

    SendAuditLog::append(kWhen, "direct-0b7c", "+15551230001", "hello there", QStringLiteral("SMS"));
    // One millisecond later, so ts ends in 251 instead of 250. The missing service is logged as
    // iMessage, and the digest covers the file name without its folder.
    SendAuditLog::append(kWhen.addMSecs(1), "direct-file-9d1e", "friend@example.com",
        SendAuditLog::attachmentAuditText("/tmp/drop/Holiday Photo.jpg"), std::nullopt);

    const QByteArray expected
        = "{\"ts\":1772356500250,\"draft_id\":\"direct-0b7c\",\"to_handle\":\"+15551230001\","
          "\"body_sha256\":\""
        + SendAuditLog::bodySHA256("hello there").toUtf8()
        + "\",\"service\":\"SMS\"}\n"
          "{\"ts\":1772356500251,\"draft_id\":\"direct-file-9d1e\",\"to_handle\":\"friend@example.com\","
          "\"body_sha256\":\""
        + SendAuditLog::bodySHA256("[attachment] Holiday Photo.jpg").toUtf8()
        + "\",\"service\":\"iMessage\"}\n";
    const QByteArray content = readAll(path);
    EXPECT_EQ(content, expected);
    EXPECT_FALSE(content.contains("hello there"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(home.path() + "/.orrin-mcp"), 0700u);
}

TEST(SendAuditLog, DigestIsLowercaseHexOfTheUtf8Bytes)
{
    EXPECT_EQ(
        SendAuditLog::bodySHA256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The comparison is case-sensitive, so upper-case hex digits would fail.
    EXPECT_EQ(
        SendAuditLog::bodySHA256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // "é" is two UTF-8 bytes, not one Latin-1 byte.
    EXPECT_EQ(SendAuditLog::bodySHA256(QString::fromUtf8("\xC3\xA9")),
        "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c");
}

TEST(SendAuditLog, KeepsEarlierLinesAndTightensTheMode)
{
    TempHome home;
    QDir().mkpath(home.path() + "/.orrin-mcp");
    const QString path = SendAuditLog::logPath();
    {
        // The inner scope closes the file, which flushes the line to disk before the mode is
        // changed and the log is appended to.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier line\n");
    }
    ::chmod(QFile::encodeName(path).constData(), 0644);
    SendAuditLog::append(kWhen, "direct-1", "+15551230001", "x", QStringLiteral("iMessage"));
    const QList<QByteArray> lines = readAll(path).split('\n');
    // Two lines that each end in a newline split into three pieces, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_TRUE(lines[1].startsWith("{\"ts\":1772356500250,"));
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(SendAuditLog, RefusesALinkInPlaceOfTheLogOrItsFolder)
{
    struct Case {
        const char *name;
        bool linkTheFolder;
    };
    for (const Case &c : { Case { "linked log file", false }, Case { "linked data folder", true } }) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const QString elsewhere = home.mkdir("elsewhere");
        // Named like the log itself, so that with the folder linked, the log path leads to exactly
        // this file.
        const QString target = elsewhere + "/send-audit.log";
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("victim\n");
        }
        if (c.linkTheFolder) {
            // The data folder must not exist yet, since symlink fails on a name already taken. The
            // other branch needs a real folder to hold the link.
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                          QFile::encodeName(home.path() + "/.orrin-mcp").constData()),
                0);
        } else {
            QDir().mkpath(home.path() + "/.orrin-mcp");
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                          QFile::encodeName(SendAuditLog::logPath()).constData()),
                0);
        }
        SendAuditLog::append(kWhen, "direct-1", "+15551230001", "x", QStringLiteral("iMessage"));
        // If the append had followed either link, this file would have gained a line.
        EXPECT_EQ(readAll(target), "victim\n");
    }
}

} // namespace
