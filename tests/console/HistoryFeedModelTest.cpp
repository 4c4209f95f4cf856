/*
 * Checks when the history model starts a load and which results it accepts. ManualExecutor keeps
 * each load as a job until the test runs it, so loads can finish out of order or after the model
 * is gone. Drafts are published through a fake, and the model compares their signature to decide
 * whether to load again. The last test joins the model to the real loader and a ticker on virtual
 * time, to follow a row past midnight.
 */
#include "console/HistoryFeedModel.h"

#include "ConsoleFakes.h"
#include "console/HistoryFeedLoader.h"
#include "core/RelativeTimeTicker.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <deque>

namespace zarvo {
namespace {

using test::draft;

// Loads run when the test says so, in any order.
struct ManualExecutor {
    // Jobs are never removed, so an index stays valid and the size counts every load asked for so
    // far.
    std::deque<std::function<void()>> jobs;
    HistoryFeedModel::Executor function()
    {
        // The returned function points back to this object, so the executor has to be declared
        // before the model that uses it.
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    void runAt(size_t index)
    {
        auto job = jobs.at(index);
        job();
        // Delivers what the job has queued for this thread, so the model has taken or dropped the
        // result when runAt returns.
        QCoreApplication::processEvents();
    }
};

QList<HistoryFeedItem> itemsNamed(const QString &name)
{
    HistoryFeedItem item;
    item.id = name;
    item.date = QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone::utc());
    return { item };
}

TEST(HistoryFeedModel, OnlyTheNewestLoadIsApplied)
{
    test::FakeConsoleDrafts drafts;
    ManualExecutor executor;
    int calls = 0;
    // The number is given when a load runs, not when it is asked for. The second request runs
    // first and becomes load1; the late first request becomes load2, which must never show.
    HistoryFeedModel model(
        drafts, [&](const DraftList &) { return itemsNamed(QString("load%1").arg(++calls)); },
        executor.function());

    model.reload();
    model.reload();
    ASSERT_EQ(executor.jobs.size(), 2u);
    executor.runAt(1); // the newer load finishes first
    ASSERT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.items()[0].id, "load1");
    executor.runAt(0); // the older one finishes later and is dropped
    EXPECT_EQ(model.items()[0].id, "load1");
    EXPECT_EQ(model.itemsForView()[0].toMap().value("id").toString(), "load1");
}

TEST(HistoryFeedModel, ReloadsWhenDraftIdsOrSentTimesChange)
{
    test::FakeConsoleDrafts drafts;
    drafts.list = { draft("a") };
    ManualExecutor executor;
    QList<DraftList> snapshots;
    HistoryFeedModel model(
        drafts,
        [&](const DraftList &snapshot) {
            snapshots << snapshot;
            return QList<HistoryFeedItem>();
        },
        executor.function());

    drafts.publish(drafts.list); // same signature: nothing
    // Also shows that creating the model does not start a load by itself.
    EXPECT_TRUE(executor.jobs.empty());
    Draft edited = drafts.list[0];
    edited.body = "new body";
    drafts.publish({ edited }); // a body change is not part of the signature
    EXPECT_TRUE(executor.jobs.empty());

    drafts.publish({ edited, draft("b") }); // a new unsent draft
    EXPECT_EQ(executor.jobs.size(), 1u);
    Draft sent = edited;
    sent.sent_at = "2026-03-05T09:00:00Z";
    drafts.publish({ sent, draft("b") });
    EXPECT_EQ(executor.jobs.size(), 2u);
    // The signature is an ordered list, so the same drafts in another order count as a change.
    drafts.publish({ draft("b"), sent }); // reordered
    EXPECT_EQ(executor.jobs.size(), 3u);

    executor.runAt(1);
    ASSERT_EQ(snapshots.size(), 1);
    // The load gets the drafts as they were when it was asked for. By now the published list
    // starts with b, which has no sent time, yet this snapshot still starts with the sent draft.
    EXPECT_EQ(snapshots[0][0].sent_at, std::optional<QString>("2026-03-05T09:00:00Z"));
    // Each entry is the id, a dash and the sent time, with nothing after the dash for an unsent
    // draft.
    EXPECT_EQ(HistoryFeedModel::draftSignature({ sent, draft("b") }),
        QStringList({ "a-2026-03-05T09:00:00Z", "b-" }));
}

TEST(HistoryFeedModel, AResultArrivingAfterThePaneIsGoneIsDropped)
{
    test::FakeConsoleDrafts drafts;
    // Declared outside the block, so the queued job survives the model.
    ManualExecutor executor;
    {
        HistoryFeedModel model(
            drafts, [](const DraftList &) { return itemsNamed("x"); }, executor.function());
        model.reload();
    }
    executor.runAt(0); // must not reach the destroyed model
    SUCCEED();
}

// A pane left open keeps its rows' "… ago" current on the beat, telling them only when their words
// changed, and reads the feed again once the day turns, so "Today at" becomes "Yesterday at".
TEST(HistoryFeedModel, RowTimesAgeOnTheBeatAndANewDayReadsTheFeedAgain)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Two minutes before midnight and three minutes after the draft below was sent.
    VirtualScheduler scheduler(QDateTime(QDate(2026, 3, 5), QTime(23, 58), QTimeZone::utc()));
    RelativeTimeTicker ticker(scheduler);
    test::FakeConsoleDrafts drafts;
    drafts.list = { draft("a", QStringLiteral("2026-03-05T23:55:00Z")) };
    ManualExecutor executor;
    // The scheduler also serves as the loader's clock, so the words from the loader and the beat
    // of the ticker follow the same time.
    const HistoryFeedLoader::Formatting formatting { &scheduler,
        QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc() };
    HistoryFeedModel model(
        drafts,
        [&](const DraftList &snapshot) {
            return HistoryFeedLoader::load(home.path(), snapshot, 10, formatting);
        },
        executor.function(), &ticker);
    model.reload();
    executor.runAt(0);
    ASSERT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.items()[0].detail, QStringLiteral("iMessage \u00B7 Today at 11:55 PM"));
    EXPECT_EQ(model.relativeTimes(), QStringList { "3 min. ago" });
    // The spies start after the first load, so they count only what the passing time causes.
    QSignalSpy told(&model, &HistoryFeedModel::relativeTimesChanged);
    QSignalSpy rows(&model, &HistoryFeedModel::itemsChanged);

    // At 23:58:30 the age is three and a half minutes, which still reads "3 min."; at 23:59 it
    // becomes "4 min."
    scheduler.advance(30 * 1000);
    EXPECT_TRUE(told.isEmpty()) << "the same words are not told again";
    scheduler.advance(30 * 1000);
    EXPECT_EQ(model.relativeTimes(), QStringList { "4 min. ago" });
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(rows.isEmpty()) << "the rows themselves are left alone";
    EXPECT_EQ(executor.jobs.size(), 1u);

    scheduler.advance(60 * 1000); // midnight
    // The ages are already updated before the new load has run; only the "Today at" text has to
    // wait for it.
    EXPECT_EQ(model.relativeTimes(), QStringList { "5 min. ago" });
    ASSERT_EQ(executor.jobs.size(), 2u) << "the day turned: the feed is read again";
    executor.runAt(1);
    EXPECT_EQ(model.items()[0].detail, QStringLiteral("iMessage \u00B7 Yesterday at 11:55 PM"));
    EXPECT_EQ(rows.size(), 1);
    scheduler.advance(60 * 1000);
    EXPECT_EQ(executor.jobs.size(), 2u) << "once a day";
}

} // namespace
} // namespace zarvo
