#include "console/HistoryFeedModel.h"

#include "ConsoleFakes.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <deque>

namespace zarvo {
namespace {

using test::draft;

// Loads run when the test says so, in any order.
struct ManualExecutor {
    std::deque<std::function<void()>> jobs;
    HistoryFeedModel::Executor function()
    {
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    void runAt(size_t index)
    {
        auto job = jobs.at(index);
        job();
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
    drafts.publish({ draft("b"), sent }); // reordered
    EXPECT_EQ(executor.jobs.size(), 3u);

    executor.runAt(1);
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots[0][0].sent_at, std::optional<QString>("2026-03-05T09:00:00Z"));
    EXPECT_EQ(HistoryFeedModel::draftSignature({ sent, draft("b") }),
        QStringList({ "a-2026-03-05T09:00:00Z", "b-" }));
}

TEST(HistoryFeedModel, AResultArrivingAfterThePaneIsGoneIsDropped)
{
    test::FakeConsoleDrafts drafts;
    ManualExecutor executor;
    {
        HistoryFeedModel model(
            drafts, [](const DraftList &) { return itemsNamed("x"); }, executor.function());
        model.reload();
    }
    executor.runAt(0); // must not reach the destroyed model
    SUCCEED();
}

} // namespace
} // namespace zarvo
