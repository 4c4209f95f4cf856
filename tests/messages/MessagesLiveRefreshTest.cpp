#include "messages/MessagesLiveRefresh.h"

#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace zarvo;

namespace {

void appendTo(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append)) << path.toStdString();
    file.write(bytes);
}

struct Fixture {
    TempHome home;
    QString chatLog = home.file("Library/Messages/chat.db-wal");
    QString whatsAppLog = home.file(".pelta-mcp/messages.db-wal");
    VirtualScheduler scheduler;
    std::unique_ptr<MessagesLiveRefresh> refresh = std::make_unique<MessagesLiveRefresh>(scheduler);
    int calls = 0;

    Fixture()
    {
        refresh->setOnChange([this] { ++calls; });
    }

    // Waits until a kernel event has (re)started the countdown, so that exactly the full debounce
    // delay is left.
    [[nodiscard]] bool countdownRestarted()
    {
        return eventually([&] { return scheduler.msUntilNext() == MessagesLiveRefresh::kDebounceMs; });
    }
};

} // namespace

TEST(MessagesLiveRefresh, OneCallbackPerBurstFiveHundredMillisecondsAfterTheLastEvent)
{
    Fixture f;
    // Both logs exist from the start, so that each write below is one kernel event on a watched
    // file: an event still in flight after the countdown was judged would move its end.
    appendTo(f.chatLog);
    appendTo(f.whatsAppLog);
    f.refresh->start(true);
    EXPECT_EQ(f.refresh->desiredPaths(), QStringList({ f.chatLog, f.whatsAppLog }));

    appendTo(f.chatLog);
    ASSERT_TRUE(f.countdownRestarted());
    // Events keep coming less than 500 ms apart, from either log: the callback waits.
    for (int i = 0; i < 4; ++i) {
        f.scheduler.advance(400);
        EXPECT_EQ(f.calls, 0);
        appendTo(i % 2 ? f.chatLog : f.whatsAppLog);
        ASSERT_TRUE(f.countdownRestarted()) << i;
    }
    f.scheduler.advance(499);
    EXPECT_EQ(f.calls, 0);
    f.scheduler.advance(1);
    EXPECT_EQ(f.calls, 1);
    f.scheduler.advance(5000);
    EXPECT_EQ(f.calls, 1);

    // Still watching after a fire.
    appendTo(f.chatLog);
    ASSERT_TRUE(f.countdownRestarted());
    f.scheduler.advance(500);
    EXPECT_EQ(f.calls, 2);
}

// Opening a database as root gives its log to the database's owner again: an event on the log
// that changes nothing in it. The refresh such an event would start reads the database, which
// would set off the next one for as long as the application runs.
TEST(MessagesLiveRefresh, AnEventThatLeavesTheLogAsItWasCallsNothing)
{
    Fixture f;
    appendTo(f.chatLog);
    f.refresh->start(false);
    const auto permissions = QFile::permissions(f.chatLog);
    const auto touch = [&] { ASSERT_TRUE(QFile::setPermissions(f.chatLog, permissions)); };
    const auto write = [&] { appendTo(f.chatLog); };
    const auto writeThenTouch = [&] {
        write();
        touch();
    };
    // Each burst, and the callbacks counted once its countdown has run out. A write is a change
    // again, also after a callback and also with a touch after it.
    const std::vector<std::pair<std::function<void()>, int>> bursts { { touch, 0 }, { writeThenTouch, 1 },
        { touch, 1 }, { write, 2 } };
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        bursts[i].first();
        ASSERT_TRUE(f.countdownRestarted()) << i;
        f.scheduler.advance(MessagesLiveRefresh::kDebounceMs);
        EXPECT_EQ(f.calls, bursts[i].second) << i;
    }
}

TEST(MessagesLiveRefresh, StopDropsAPendingCallbackAndStopsWatching)
{
    Fixture f;
    appendTo(f.chatLog);
    f.refresh->start(false);
    appendTo(f.chatLog);
    ASSERT_TRUE(f.countdownRestarted());
    f.scheduler.advance(300);
    f.refresh->stop();
    EXPECT_FALSE(f.refresh->isPending());
    EXPECT_TRUE(f.refresh->desiredPaths().isEmpty());
    f.scheduler.advance(5000);
    EXPECT_EQ(f.calls, 0);

    appendTo(f.chatLog);
    QTest::qWait(100);
    EXPECT_EQ(f.scheduler.pendingCount(), 0);
}

TEST(MessagesLiveRefresh, TheWhatsAppLogCountsOnlyWhenIncluded)
{
    Fixture f;
    appendTo(f.chatLog);
    appendTo(f.whatsAppLog);
    f.refresh->start(false);
    EXPECT_EQ(f.refresh->desiredPaths(), QStringList({ f.chatLog }));
    appendTo(f.whatsAppLog);
    QTest::qWait(100);
    EXPECT_EQ(f.scheduler.pendingCount(), 0);

    // Starting again replaces the set; a countdown already running is kept.
    f.refresh->start(true);
    appendTo(f.whatsAppLog);
    ASSERT_TRUE(f.countdownRestarted());
    f.scheduler.advance(200);
    f.refresh->start(false);
    EXPECT_TRUE(f.refresh->isPending());
    f.scheduler.advance(300);
    EXPECT_EQ(f.calls, 1);
    appendTo(f.whatsAppLog);
    QTest::qWait(100);
    EXPECT_EQ(f.scheduler.pendingCount(), 0);
}

TEST(MessagesLiveRefresh, ALogMissingAtStartIsWatchedOnceItAppears)
{
    // Not even the Messages folder exists yet.
    Fixture f;
    f.refresh->start(false);
    EXPECT_FALSE(QFileInfo::exists(f.home.file("Library")));

    appendTo(f.chatLog); // creates the folders and the log
    ASSERT_TRUE(f.countdownRestarted());
    f.scheduler.advance(500);
    EXPECT_EQ(f.calls, 1);

    // Writes into the new file are seen, without any other file having fired in between.
    appendTo(f.chatLog);
    ASSERT_TRUE(f.countdownRestarted());
    f.scheduler.advance(500);
    EXPECT_EQ(f.calls, 2);

    // Deleted and created again: the new file is watched.
    ASSERT_TRUE(QFile::remove(f.chatLog));
    ASSERT_TRUE(f.countdownRestarted());
    f.scheduler.advance(500);
    EXPECT_EQ(f.calls, 3);
    appendTo(f.chatLog);
    ASSERT_TRUE(f.countdownRestarted());
    f.scheduler.advance(500);
    EXPECT_EQ(f.calls, 4);
    appendTo(f.chatLog);
    ASSERT_TRUE(f.countdownRestarted());
    f.scheduler.advance(500);
    EXPECT_EQ(f.calls, 5);
}

TEST(MessagesLiveRefresh, WithoutACallbackTheDebounceStillRunsAndWatchingGoesOn)
{
    Fixture f;
    f.refresh->setOnChange(nullptr);
    appendTo(f.chatLog);
    f.refresh->start(false);
    f.refresh->start(false); // twice in a row: still one watch
    appendTo(f.chatLog);
    ASSERT_TRUE(f.countdownRestarted());
    EXPECT_EQ(f.scheduler.pendingCount(), 1);
    f.scheduler.advance(500);
    EXPECT_FALSE(f.refresh->isPending());

    f.refresh->setOnChange([&] { ++f.calls; });
    appendTo(f.chatLog);
    ASSERT_TRUE(f.countdownRestarted());
    EXPECT_EQ(f.scheduler.pendingCount(), 1);
    f.scheduler.advance(500);
    EXPECT_EQ(f.calls, 1);
}

TEST(MessagesLiveRefresh, TheCallbackMayDestroyTheWatcherAndAPendingFireDiesWithIt)
{
    Fixture f;
    appendTo(f.chatLog);
    f.refresh->start(false);
    f.refresh->setOnChange([&] {
        ++f.calls;
        f.refresh.reset();
    });
    appendTo(f.chatLog);
    ASSERT_TRUE(f.countdownRestarted());
    f.scheduler.advance(500);
    EXPECT_EQ(f.calls, 1);
    EXPECT_FALSE(f.refresh);

    // Destroyed while counting down: nothing runs afterwards.
    f.refresh = std::make_unique<MessagesLiveRefresh>(f.scheduler);
    f.refresh->setOnChange([&] { ++f.calls; });
    f.refresh->start(false);
    appendTo(f.chatLog);
    ASSERT_TRUE(f.countdownRestarted());
    f.refresh.reset();
    EXPECT_EQ(f.scheduler.pendingCount(), 0);
    f.scheduler.advance(5000);
    EXPECT_EQ(f.calls, 1);
}
