#include "core/PathWatcher.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(data);
}

// Writes a sibling temporary file and renames it over the target, as atomic writers do.
void replaceFile(const QString &path, const QByteArray &data)
{
    const QString temporary = path + ".tmp";
    writeFile(temporary, data);
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
}

bool sawPath(const QSignalSpy &spy, const QString &path)
{
    for (const QList<QVariant> &args : spy) {
        if (args.at(0).toString() == path)
            return true;
    }
    return false;
}

} // namespace

// Real kernel events; each step waits for the signal it expects, then clears the spy.
TEST(PathWatcher, FollowsAFileThroughCreationReplaceDeletionAndRecreation)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("chat.db-wal");
    PathWatcher watcher;
    QSignalSpy spy(&watcher, &PathWatcher::changed);
    watcher.addPath(file);
    EXPECT_EQ(watcher.paths(), QStringList { file });

    const auto step = [&](const char *what, const std::function<void()> &action) {
        spy.clear();
        action();
        EXPECT_TRUE(QTest::qWaitFor([&] { return sawPath(spy, file); }, 30000)) << "no change seen: " << what;
    };
    step("created later", [&] { writeFile(file, "1"); });
    step("modified in place", [&] { writeFile(file, "22"); });
    step("replaced by rename", [&] { replaceFile(file, "333"); });
    step("modified after the replace", [&] { writeFile(file, "4444"); });
    step("replaced twice", [&] { replaceFile(file, "55555"); });
    step("modified again", [&] { writeFile(file, "666666"); });
    {
        // A writer still holding the old file open delays the kernel's deletion event for it.
        QFile holder(file);
        ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
        step("replaced while the old file is held open", [&] { replaceFile(file, "held"); });
        step("modified while the old file is held open", [&] { writeFile(file, "held2"); });
    }
    step("deleted", [&] { QFile::remove(file); });
    step("re-created", [&] { writeFile(file, "7"); });
    step("modified after re-creation", [&] { writeFile(file, "88"); });

    // A sibling in the same folder is not the watched file.
    spy.clear();
    writeFile(dir.filePath("chat.db-shm"), "x");
    QTest::qWait(100);
    EXPECT_FALSE(sawPath(spy, file));
}

TEST(PathWatcher, PicksUpAFolderCreatedTwoLevelsDownAndItsEntries)
{
    QTemporaryDir dir;
    const QString drafts = dir.filePath(".orrin-mcp/drafts");
    const QString walFile = dir.filePath("Library/Messages/chat.db-wal");
    PathWatcher watcher;
    QSignalSpy spy(&watcher, &PathWatcher::changed);
    watcher.setPaths({ drafts, walFile, drafts });
    EXPECT_EQ(watcher.paths(), (QStringList { drafts, walFile }));

    ASSERT_TRUE(QDir(dir.path()).mkpath(".orrin-mcp/drafts"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawPath(spy, drafts); }, 30000));

    spy.clear();
    replaceFile(drafts + "/a.json", "{}"); // an entry added inside the folder
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawPath(spy, drafts); }, 30000));

    // One level at a time, then the file: each step moves the watch closer.
    spy.clear();
    ASSERT_TRUE(QDir(dir.path()).mkdir("Library"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Library/Messages"));
    writeFile(walFile, "w");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawPath(spy, walFile); }, 30000));

    // The folder deleted and made again is watched again.
    spy.clear();
    ASSERT_TRUE(QDir(drafts).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawPath(spy, drafts); }, 30000));
    spy.clear();
    ASSERT_TRUE(QDir(dir.path()).mkpath(".orrin-mcp/drafts"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawPath(spy, drafts); }, 30000));
    spy.clear();
    writeFile(drafts + "/b.json", "{}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sawPath(spy, drafts); }, 30000));

    // A path no longer watched stays quiet.
    watcher.setPaths({ walFile });
    spy.clear();
    writeFile(drafts + "/c.json", "{}");
    QTest::qWait(100);
    EXPECT_FALSE(sawPath(spy, drafts));
}

TEST(PathWatcher, DebouncesEachBurstOnVirtualTime)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("messages.db-wal");
    writeFile(file, "0");
    // A file in a folder of its own, written after the burst: the kernel queues its event behind
    // every event of the burst, so once its countdown runs the whole burst has been handled.
    ASSERT_TRUE(QDir(dir.path()).mkdir("fence"));
    const QString fence = dir.filePath("fence/marker");
    writeFile(fence, "0");
    VirtualScheduler scheduler;
    PathWatcher watcher;
    watcher.setDebounce(scheduler, 500);
    QSignalSpy spy(&watcher, &PathWatcher::changed);
    watcher.setPaths({ file, fence });

    writeFile(file, "1");
    replaceFile(file, "2");
    writeFile(file, "3");
    writeFile(fence, "1");
    // The kernel events arrive through the event loop and only start the countdowns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() == 2; }, 30000));
    EXPECT_EQ(spy.size(), 0);
    scheduler.advance(499);
    EXPECT_EQ(spy.size(), 0);
    scheduler.advance(1);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_TRUE(sawPath(spy, file));
    EXPECT_TRUE(sawPath(spy, fence));
    scheduler.advance(10000);
    EXPECT_EQ(spy.size(), 2);
    watcher.removePath(fence);
    spy.clear();

    // The replaced file is still watched, and a removed path's pending change is dropped.
    writeFile(file, "4");
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() == 1; }, 30000));
    watcher.removePath(file);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(10000);
    EXPECT_TRUE(spy.isEmpty());
}
