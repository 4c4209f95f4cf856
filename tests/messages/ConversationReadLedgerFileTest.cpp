/*
 * Exercises the on-disk side of the read ledger against real files in a temporary home. A TempHome
 * is created before defaultPath() is asked for the path, so reads and writes land under that home.
 * Raw bytes are planted and inspected with the local helpers while load() and save() go through
 * the class, which lets the tests check the stored form as well as the round trip. The damage flag
 * and the moved-aside path are read from the object that did the loading and saving, so those
 * steps share one instance.
 */
#include "messages/ConversationReadLedgerFile.h"

#include "core/JsonReader.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zarvo;

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(5, 0), Qt::UTC);

// The parent folder is made first because QFile does not create missing directories. A failed open
// ends only this helper, not the calling test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList corruptCopies(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("messages-read-state.json.corrupt-*") }, QDir::Files);
}

} // namespace

TEST(ConversationReadLedgerFile, LivesInTheStorageHomeAndRoundTripsCompactly)
{
    TempHome home;
    const QString path = ConversationReadLedgerFile::defaultPath();
    EXPECT_EQ(path, home.file(".orrin-mcp/messages-read-state.json"));

    ConversationReadLedgerFile file(path);
    EXPECT_EQ(file.load(), ConversationReadLedger()); // missing: empty, nothing created
    EXPECT_FALSE(QFileInfo::exists(path));

    const ConversationReadLedger ledger
        = ConversationReadLedger().markingSeen("chat;-;+15550001", kNow, kNow);
    ASSERT_TRUE(file.save(ledger, kNow));
    const QByteArray bytes = readBytes(path);
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.startsWith("{\"seen\":{"));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file-type bits, leaving read and write for the owner and nothing for
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ConversationReadLedgerFile again(path);
    EXPECT_EQ(again.load(), ledger);
    EXPECT_FALSE(again.foundDamagedFile());
}

TEST(ConversationReadLedgerFile, LoadsAFileOfSixHundredMarksWhole)
{
    TempHome home;
    nlohmann::json seen = nlohmann::json::object();
    for (int i = 0; i < 600; ++i)
        seen["id" + std::to_string(i)] = 800000000.25 + i;
    const QString path = ConversationReadLedgerFile::defaultPath();
    writeBytes(path, QByteArray::fromStdString(nlohmann::json { { "seen", seen } }.dump()));
    ConversationReadLedgerFile file(path);
    // 600 is above the 500 marks kept when a mark changes, so loading alone trims nothing.
    EXPECT_EQ(file.load().seen().size(), 600u);
}

TEST(ConversationReadLedgerFile, ADamagedFileGivesAnEmptyLedgerAndIsMovedAsideBeforeTheNextWrite)
{
    // The first two samples do not parse, the next two parse but have no "seen" object, and the
    // last has a string where a number belongs.
    const QByteArray damaged[] = {
        "{\"seen\":{\"a\":1",
        "not json",
        "[1,2]",
        "{\"other\":{}}",
        "{\"seen\":{\"a\":\"yesterday\"}}",
    };
    for (const QByteArray &bytes : damaged) {
        // A new home per sample keeps one sample's corrupt copy out of the next one's count.
        TempHome home;
        const QString path = ConversationReadLedgerFile::defaultPath();
        writeBytes(path, bytes);
        ConversationReadLedgerFile file(path);
        EXPECT_EQ(file.load(), ConversationReadLedger()) << bytes.constData();
        EXPECT_TRUE(file.foundDamagedFile()) << bytes.constData();
        // Reading leaves the file as it was.
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_TRUE(corruptCopies(QFileInfo(path).path()).isEmpty());

        const ConversationReadLedger ledger = ConversationReadLedger().markingSeen("x", kNow, kNow);
        ASSERT_TRUE(file.save(ledger, kNow)) << bytes.constData();
        ASSERT_TRUE(file.movedAsidePath());
        EXPECT_EQ(readBytes(*file.movedAsidePath()), bytes);
        EXPECT_EQ(ConversationReadLedgerFile(path).load(), ledger);

        // Only the first write moves anything.
        ASSERT_TRUE(file.save(ledger.markingSeen("y", kNow, kNow), kNow));
        EXPECT_EQ(corruptCopies(QFileInfo(path).path()).size(), 1);
    }
}

TEST(ConversationReadLedgerFile, AFolderInPlaceOfTheFileIsNotDamageAndAFailedWriteIsReported)
{
    TempHome home;
    const QString path = ConversationReadLedgerFile::defaultPath();
    // A directory now sits at the file's own path, so load() has no bytes to judge, and the
    // directory must survive the failed save().
    ASSERT_TRUE(QDir().mkpath(path));
    ConversationReadLedgerFile file(path);
    EXPECT_EQ(file.load(), ConversationReadLedger());
    EXPECT_FALSE(file.foundDamagedFile());
    EXPECT_FALSE(file.save(ConversationReadLedger().markingSeen("x", kNow, kNow), kNow));
    EXPECT_TRUE(QFileInfo(path).isDir());
}
