// The open conversation is marked seen whichever road selected it, and again when a newer
// message arrives in it while it stays open.
#include "messagespane/MessagesComposeRequests.h"

#include "MessagesPaneTestFixture.h"

#include <algorithm>
#include <functional>

namespace zarvo {
namespace {

using testing::listedThread;

// Both the count of 2 and the thread's last message date feed the unread check, so a thread built
// here reads as unread until a seen mark covers that date.
RecentComposeThread unreadThread(const QString &id, const QString &handle, int minutesAgo)
{
    RecentComposeThread thread = listedThread(id, handle, minutesAgo);
    thread.unreadCount = 2;
    return thread;
}

class ReadMarksTest : public testing::MessagesPaneTestFixture {
protected:
    // The pane is shown before the list is installed, because a selection made while it is away is
    // not marked seen; the first test relies on imessage-1 being seen by the time the constructor
    // ends.
    ReadMarksTest()
    {
        MessagesComposeRequests::Options options = requestOptions();
        // The lambda reads allTime when the search runs, not when the options are built, so a test
        // can fill the list after construction. Both search arguments are ignored.
        options.searchAllTime = [this](bool, int) { return allTime; };
        // Searches wait in searchRunner until a test drains it, which keeps their timing under the
        // test's control.
        options.runner = searchRunner.runner();
        requests = std::make_unique<MessagesComposeRequests>(std::move(options));
        pane->setViewShown(true);
        listed = { unreadThread(QStringLiteral("imessage-1"), QStringLiteral("ann@example.com"), 1),
            unreadThread(QStringLiteral("imessage-2"), QStringLiteral("bo@example.com"), 2),
            unreadThread(QStringLiteral("imessage-3"), QStringLiteral("cy@example.com"), 3),
            unreadThread(QStringLiteral("imessage-4"), QStringLiteral("di@example.com"), 4) };
        install(listed);
    }

    // Reads the mark from the list model's row, so it checks what the list shows rather than what
    // the state records. A missing row fails the test explicitly; otherwise the returned false
    // would pass for "seen".
    bool unread(const QString &id) const
    {
        for (const QVariantMap &row : pane->listModel().rows()) {
            if (row.value(QStringLiteral("id")).toString() == id)
                return row.value(QStringLiteral("unread")).toBool();
        }
        ADD_FAILURE() << "no row " << id.toStdString();
        return false;
    }

    testing::ManualRunner searchRunner;
    QList<RecentComposeThread> allTime;
    QList<RecentComposeThread> listed;
    // Declared last and so destroyed first, while the runner and the allTime list that its options
    // reach are still alive.
    std::unique_ptr<MessagesComposeRequests> requests;
};

TEST_F(ReadMarksTest, EveryRoadToAConversationMarksItSeen)
{
    // The first row is selected, and so seen, as the list arrives; the others wait.
    ASSERT_EQ(selected(), QStringLiteral("imessage-1"));
    EXPECT_FALSE(unread(QStringLiteral("imessage-1")));

    // Each road is a closure so that it runs only after the loop has reset the selection and
    // checked that the target is unread. The targets must differ: one already opened by an earlier
    // road would be seen and fail that check.
    const struct {
        const char *road;
        const char *opens;
        std::function<void()> take;
    } roads[] = {
        { "a row chosen in the compose picker", "imessage-3",
            [this] {
                requests->handleComposePick(MessagesComposePick::conversation(QStringLiteral("imessage-3")));
            } },
        { "another screen's hand-off of a listed person", "imessage-2",
            [this] {
                state->setPendingConversationHandles(QStringList { QStringLiteral("bo@example.com") });
            } },
        { "a notification's conversation", "imessage-4",
            [this] { state->setSelectedConversationID(QStringLiteral("imessage-4")); } },
        { "a birthday reminder for a person found beyond the loaded pages", "imessage-9",
            [this] {
                requests->resolveAndOpenConversation(
                    { QStringLiteral("eve@example.com") }, QStringLiteral("Eve"));
                // The search runs here, then the event loop gets a turn so that anything it queued
                // is handled before the selection is checked.
                searchRunner.drain();
                QCoreApplication::processEvents();
            } },
    };
    allTime = { unreadThread(QStringLiteral("imessage-9"), QStringLiteral("eve@example.com"), 600) };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        const QString opens = QString::fromLatin1(road.opens);
        // Each road starts from another open conversation, with its target unread.
        state->setSelectedConversationID(QStringLiteral("imessage-1"));
        // An id absent from listed, such as imessage-9, falls back to the single allTime thread;
        // the id assertion below catches a table entry found in neither list.
        const auto target = std::find_if(listed.begin(), listed.end(),
            [&](const RecentComposeThread &thread) { return thread.id == opens; });
        const RecentComposeThread thread = target != listed.end() ? *target : allTime.first();
        ASSERT_EQ(thread.id, opens);
        ASSERT_TRUE(state->isUnread(opens, thread.unreadCount, thread.lastMessageDate));
        road.take();
        EXPECT_EQ(selected(), opens);
        // The same count and date are passed as before the road was taken, so the changed answer
        // can come only from the state's seen record.
        EXPECT_FALSE(state->isUnread(opens, thread.unreadCount, thread.lastMessageDate));
        // A listed conversation's row says so too; one found beyond the pages has no row in
        // priority-first order until it is read into the list.
        if (target != listed.end()) {
            EXPECT_FALSE(unread(opens));
        }
    }
}

TEST_F(ReadMarksTest, ANewMessageInTheOpenConversationIsSeenButNotOneElsewhere)
{
    pane->selectConversation(QStringLiteral("imessage-2"));
    ASSERT_FALSE(unread(QStringLiteral("imessage-2")));

    // Moving the clock on puts the new messages after the marks already made: imessage-1, seen at
    // the start, gets one 58 seconds later and turns unread again, while imessage-2, open when its
    // message at 60 seconds is installed, is marked once more.
    scheduler.advance(60'000);
    QList<RecentComposeThread> newer = listed;
    newer[0].lastMessageDate = scheduler.now().addSecs(-2);
    newer[1].lastMessageDate = scheduler.now();
    newer[2].lastMessageDate = scheduler.now().addSecs(-1);
    install(newer);
    EXPECT_EQ(selected(), QStringLiteral("imessage-2"));
    EXPECT_FALSE(unread(QStringLiteral("imessage-2")));
    EXPECT_TRUE(unread(QStringLiteral("imessage-1")));
    EXPECT_TRUE(unread(QStringLiteral("imessage-3")));

    // A search that hides the open conversation moves the selection, and the new one is seen.
    pane->setSearch(QStringLiteral("imessage-1"));
    EXPECT_EQ(selected(), QStringLiteral("imessage-1"));
    EXPECT_FALSE(unread(QStringLiteral("imessage-1")));
}

TEST_F(ReadMarksTest, WhileThePaneIsAwayNothingIsSeenUntilItComesBack)
{
    pane->setViewShown(false);
    scheduler.advance(60'000);
    QList<RecentComposeThread> newer = listed;
    newer[0].lastMessageDate = scheduler.now();
    install(newer);
    ASSERT_EQ(selected(), QStringLiteral("imessage-1"));
    EXPECT_TRUE(unread(QStringLiteral("imessage-1")));
    // A notification's conversation is chosen before the pane is back on screen.
    state->setSelectedConversationID(QStringLiteral("imessage-2"));
    EXPECT_TRUE(unread(QStringLiteral("imessage-2")));

    // Coming back marks just the conversation selected at that moment. imessage-1 was selected
    // when its message arrived, but the selection left it while the pane was away, so it stays
    // unread.
    pane->setViewShown(true);
    EXPECT_FALSE(unread(QStringLiteral("imessage-2")));
    EXPECT_TRUE(unread(QStringLiteral("imessage-1")));
}

} // namespace
} // namespace zarvo
