// Paging a real chat.db through the real reader and loaders, with and without the Messages
// view state's cache in between.
#include "conversationdata/ConversationDataLoadersFactory.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/ChatDbBuilder.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "support/VirtualScheduler.h"
#include "transcript/MessageConversationDetail.h"
#include "viewstate/MessagesViewState.h"

#include <gtest/gtest.h>
#include <memory>

using namespace zarvo;

namespace {

constexpr qint64 kNanos = 1'000'000'000;
// 2026-03-01 09:00 UTC in chat.db's nanoseconds since 2001, on a whole millisecond.
constexpr qint64 kBase = (1'772'355'600LL - 978'307'200LL) * kNanos;

// A chat whose newest page of 60 ends inside one millisecond: three messages share the
// millisecond at kBase, 100, 200 and 300 ns into it; fifty-nine more follow a second apart.
// The newest page holds the 300 ns message as its oldest row; the two before it are only
// reached from the row's exact stored time, never from a cursor rebuilt from its millisecond.
class MillisecondBoundary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChatDbBuilder db(AppStoragePaths::messagesDatabasePath());
        const ChatDbBuilder::ChatRef chat = db.addDirectChat(QStringLiteral("+15550000001"));
        const auto add = [&](const QString &text, qint64 stored) {
            ChatDbBuilder::MessageSpec spec;
            spec.text = text;
            spec.rawDate = stored;
            db.addMessage(chat, spec);
        };
        add(QStringLiteral("same ms 1"), kBase + 100);
        add(QStringLiteral("same ms 2"), kBase + 200);
        add(QStringLiteral("same ms 3"), kBase + 300);
        for (int i = 1; i <= 59; ++i)
            add(QStringLiteral("later %1").arg(i), kBase + i * kNanos);
        db.close();

        conversation.recent.id = QStringLiteral("imessage-%1").arg(chat.rowId);
        conversation.recent.platform = Platform::IMessage;
        conversation.recent.handle = QStringLiteral("+15550000001");
        conversation.recent.title = QStringLiteral("+15550000001");
        conversation.recent.threadID = chat.rowId;
        conversation.recent.lastMessageDate
            = QDateTime::fromMSecsSinceEpoch(1'772'355'600'000LL + 59'000, Qt::UTC);

        ConversationDataLoadersOptions options;
        options.whatsapp.socketPath = home.file(QStringLiteral("no.sock"));
        loaders = makeConversationDataLoaders(options);
    }

    std::unique_ptr<MessageConversationDetail> makeDetail(MessagesViewState *viewState)
    {
        TranscriptServices services;
        services.loadContext = loaders.loadConsolidatedContext;
        services.scheduler = &scheduler;
        services.viewState = viewState;
        return std::make_unique<MessageConversationDetail>(conversation, WorkPersonalFilter::All, services);
    }

    static QStringList bodies(const QList<ContextMessage> &messages)
    {
        QStringList out;
        for (const ContextMessage &m : messages)
            out.append(m.body.value_or(QString()));
        return out;
    }

    static QStringList everyBody()
    {
        QStringList out { "same ms 1", "same ms 2", "same ms 3" };
        for (int i = 1; i <= 59; ++i)
            out.append(QStringLiteral("later %1").arg(i));
        return out;
    }

    // Opens the transcript and pages back until the whole history is loaded.
    static void readAll(MessageConversationDetail &detail)
    {
        detail.appear();
        ASSERT_TRUE(eventually([&] { return detail.messages().size() >= 60; }));
        detail.loadOlderMessages();
        ASSERT_TRUE(eventually([&] { return !detail.isLoadingOlderMessages(); }));
    }

    TempHome home;
    VirtualClock clock { QDateTime::fromMSecsSinceEpoch(1'772'360'000'000LL, Qt::UTC) };
    VirtualScheduler scheduler { clock.now() };
    MessageConversation conversation;
    ConversationDataLoaders loaders;
};

TEST_F(MillisecondBoundary, AnOlderPageKeepsTheRowsSharingTheBoundaryMillisecond)
{
    std::optional<TranscriptContextPage> newest;
    {
        // The blocking loader read where a worker would.
        const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
        newest = loaders.loadConsolidatedContext(
            conversation.recent, MessageConversationDetail::kNewestPage, {});
    }
    ASSERT_TRUE(newest);
    ASSERT_EQ(newest->messages.size(), 60);
    ASSERT_EQ(newest->messages.first().body, QStringLiteral("same ms 3"));
    ASSERT_EQ(newest->nextCursor, kBase + 300);

    const std::unique_ptr<MessageConversationDetail> detail = makeDetail(nullptr);
    readAll(*detail);
    EXPECT_EQ(bodies(detail->messages()), everyBody());
    EXPECT_TRUE(detail->hasLoadedAllAvailableHistory());
}

TEST_F(MillisecondBoundary, ATranscriptOpenedFromTheCachePagesFromTheStoredCursor)
{
    MessagesViewState viewState(clock, loaders, home.file(QStringLiteral("ledger.json")));
    {
        const std::unique_ptr<MessageConversationDetail> first = makeDetail(&viewState);
        first->appear();
        ASSERT_TRUE(eventually([&] { return first->messages().size() == 60; }));
        first->disappear();
    }
    const std::optional<ThreadMessageCacheEntry> cached = viewState.cachedMessages(conversation.recent.id);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->olderCursor, kBase + 300);

    // The second view opens from the cache without a read, then pages back from the entry's cursor.
    const std::unique_ptr<MessageConversationDetail> second = makeDetail(&viewState);
    second->appear();
    ASSERT_EQ(second->messages().size(), 60) << "a current entry opens the transcript at once";
    second->loadOlderMessages();
    ASSERT_TRUE(eventually([&] { return !second->isLoadingOlderMessages(); }));
    EXPECT_EQ(bodies(second->messages()), everyBody());

    // What the older page brought is cached with the new cursor, so a third view is complete.
    const std::optional<ThreadMessageCacheEntry> after = viewState.cachedMessages(conversation.recent.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->messages.size(), 62);
    EXPECT_TRUE(after->hasLoadedAllAvailableHistory);
}

TEST_F(MillisecondBoundary, AWarmedCacheEntryCarriesTheCursorToo)
{
    MessagesViewState viewState(clock, loaders, home.file(QStringLiteral("ledger.json")));
    viewState.preload({ conversation });
    ASSERT_TRUE(eventually([&] { return viewState.cachedMessages(conversation.recent.id).has_value(); }));
    const std::unique_ptr<MessageConversationDetail> detail = makeDetail(&viewState);
    detail->appear();
    ASSERT_FALSE(detail->messages().isEmpty());
    detail->loadOlderMessages();
    ASSERT_TRUE(eventually([&] { return !detail->isLoadingOlderMessages(); }));
    EXPECT_EQ(bodies(detail->messages()), everyBody());
}

} // namespace
