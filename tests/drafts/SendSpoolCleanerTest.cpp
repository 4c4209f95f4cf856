/*
 * Runs the spool cleaner over a temporary home and a scheduler the tests advance by hand. Entry
 * folders are given modification times counted back from one fixed start instant, so their age at
 * each run is known. Each run's signal carries how many entries it removed, which is checked
 * beside what is left on disk.
 */
#include "drafts/SendSpoolCleaner.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zarvo;

namespace {

const QDateTime kStart = QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC);

// An entry folder holding one copy, last modified `ageSeconds` before kStart.
QString makeEntry(const QString &root, const QString &name, qint64 ageSeconds)
{
    const QString entry = root + "/" + name;
    QDir().mkpath(entry);
    QFile copy(entry + "/copy.jpg");
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("bytes");
    copy.close();
    // The time is set last because creating the copy inside the folder updates the folder's own
    // modification time.
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(kStart.toSecsSinceEpoch() - ageSeconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(entry).constData(), times, 0), 0);
    return entry;
}

TEST(SendSpoolCleaner, CleansAtStartThenEveryHalfHourUntilStopped)
{
    TempHome home;
    VirtualScheduler scheduler(kStart);
    const QString current = home.mkdir("Library/Messages/ZarvoSendSpool");
    const QString legacy = home.mkdir(".orrin-mcp/send-spool");
    const QString oldCurrent = makeEntry(current, "old", 3601);
    const QString oldLegacy = makeEntry(legacy, "old", 7200);
    const QString recent = makeEntry(current, "recent", 2000); // stale after 1601 s more
    const QString latest = makeEntry(current, "latest", 0); // stale only after the second run

    SendSpoolCleaner cleaner(scheduler, home.path());
    // Connected before start, which cleans and signals before it returns.
    QSignalSpy cleaned(&cleaner, &SendSpoolCleaner::cleaned);
    cleaner.start();
    EXPECT_TRUE(cleaner.isRunning());
    ASSERT_EQ(cleaned.size(), 1);
    EXPECT_EQ(cleaned[0][0].toInt(), 2);
    EXPECT_FALSE(QFileInfo::exists(oldCurrent));
    EXPECT_FALSE(QFileInfo::exists(oldLegacy));
    EXPECT_TRUE(QFileInfo::exists(recent));

    // One millisecond short of the interval nothing runs; the next one triggers the second run,
    // when recent is 3800 s old and latest 1800 s.
    scheduler.advance(SendSpoolCleaner::kIntervalMs - 1);
    EXPECT_EQ(cleaned.size(), 1);
    scheduler.advance(1);
    ASSERT_EQ(cleaned.size(), 2);
    EXPECT_EQ(cleaned[1][0].toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(recent));
    EXPECT_TRUE(QFileInfo::exists(latest));

    cleaner.stop();
    EXPECT_FALSE(cleaner.isRunning());
    // Ten more intervals make latest long stale, so its survival shows that no run followed the
    // stop.
    scheduler.advance(10 * SendSpoolCleaner::kIntervalMs);
    EXPECT_EQ(cleaned.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(latest));
}

TEST(SendSpoolCleaner, StartingAgainKeepsOneTimerAndDestructionStopsIt)
{
    TempHome home;
    VirtualScheduler scheduler(kStart);
    {
        // The inner scope destroys the cleaner while the scheduler lives on to be asked for its
        // pending count.
        SendSpoolCleaner cleaner(scheduler, home.path());
        QSignalSpy cleaned(&cleaner, &SendSpoolCleaner::cleaned);
        cleaner.start();
        cleaner.start();
        EXPECT_EQ(cleaned.size(), 2); // each start cleans once
        EXPECT_EQ(scheduler.pendingCount(), 1);
        scheduler.advance(SendSpoolCleaner::kIntervalMs);
        EXPECT_EQ(cleaned.size(), 3);
        EXPECT_EQ(cleaned[2][0].toInt(), 0); // missing roots count 0
    }
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

} // namespace
