/*
 * Checks how the pane folds one person's chats on one platform into a single row, and how
 * prioritised chats from outside the loaded pages join the list. The fixture's lambdas answer from
 * its own fields, so a test changes a field and then tells the pane to look again. Reads wait in a
 * manual runner until they are drained, and a search first waits for virtual time to pass. The
 * results are then read from the displayed conversations, their siblings, the selection and the
 * rows of the list model.
 */
#include "messagespane/MessagesPaneModel.h"

#include "ScriptedBirthdays.h"
#include "messagespane/MessagesBirthdayNudges.h"
#include "platform/InMemoryDefaults.h"

#include "services/ContactAvatarStore.h"
#include "support/VirtualScheduler.h"
#include "viewstate/MessagesViewState.h"
#include "viewstate/ViewStateFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using testing::ManualRunner;

// A smaller minutesAgo is a newer chat, and the id doubles as the title. Without a chatID the
// thread has no row id, so the scripted fetch and the scripted flags both pass over it.
RecentComposeThread chat(const QString &id, const QString &handle, int minutesAgo,
    Platform platform = Platform::IMessage, std::optional<qint64> chatID = std::nullopt)
{
    RecentComposeThread t;
    t.id = id;
    t.platform = platform;
    t.handle = handle;
    t.title = id;
    t.threadID = chatID;
    t.lastMessageDate = testing::startTime().addSecs(-60 * minutesAgo);
    return t;
}

QStringList foldedIds(const QList<MessageConversation> &rows)
{
    QStringList list;
    for (const MessageConversation &row : rows)
        list.append(row.id());
    return list;
}

// The leading chat is not among its own siblings: a row folded from three chats gives two ids
// here.
QStringList siblingIDs(const MessageConversation &row)
{
    QStringList list;
    for (const RecentComposeThread &sibling : row.recent.consolidatedSiblings)
        list.append(sibling.id);
    return list;
}

// The pointer goes into the list it was given, so it holds until that list is changed or
// destroyed. It is null when no row has the id.
const MessageConversation *find(const QList<MessageConversation> &rows, const QString &id)
{
    for (const MessageConversation &row : rows) {
        if (row.id() == id)
            return &row;
    }
    return nullptr;
}

// A pane over scripted readers and a scripted address book: `people` maps a handle's contact
// key to the person's identifier; `flags` are the iMessage priority flags by key and level;
// `chats` answers the fetch of prioritised chats by row id.
class FoldingFixture : public ::testing::Test {
protected:
    FoldingFixture()
    {
        ConversationDataLoaders loaders;
        loaders.dataFingerprint = [this](bool) { return fingerprint; };
        // A read with a cursor gets an empty page, so a chat missing from the first page can reach
        // the pane through a search or the fetch of prioritised chats, but not through paging.
        loaders.loadPage = [this](std::optional<QDateTime> before, qsizetype, bool) {
            return before ? ConversationPage {} : firstPage;
        };
        // The view state has a runner of its own, so draining the pane's runner does not run the
        // view state's jobs.
        state = std::make_unique<MessagesViewState>(
            scheduler, loaders, dir.filePath(QStringLiteral("read.json")), viewStateRunner.runner());
        MessagesPaneModel::Options options;
        options.viewState = state.get();
        options.scheduler = &scheduler;
        options.loaders = loaders;
        options.runner = runner.runner();
        options.drafts = [this] { return drafts; };
        options.searchAllTime = [this](bool, int) { return allTime; };
        // Hands out a copy: people entered later reach the pane when it asks again, which the
        // tests bring about with a load, a search or reapplyConsolidation.
        options.contactIdentities = [this] { return people; };
        // Records the handles and answers nothing. The identities arrive when a test calls
        // knowPerson, so the time before the address book has answered can be looked at as well.
        options.lookUpHandles = [this](const QStringList &handles) { offered.append(handles); };
        options.prioritizedIMessageKeys = [this] { return flags.keys(); };
        // Each call is recorded before anything is looked up, so a fetch that finds no chat still
        // counts.
        options.loadIMessageThreads = [this](const QList<qint64> &chatIDs) {
            fetches.append(chatIDs);
            QList<RecentComposeThread> found;
            for (const RecentComposeThread &t : chats) {
                if (t.threadID && chatIDs.contains(*t.threadID))
                    found.append(t);
            }
            return found;
        };
        options.priorityFor = [this](const RecentComposeThread &t) -> std::optional<ThreadPriorityEntry> {
            // As the store looks: the row and its siblings, the strongest level wins.
            std::optional<ThreadPriorityEntry> best;
            QList<RecentComposeThread> all { t };
            all.append(t.consolidatedSiblings);
            for (const RecentComposeThread &one : all) {
                // The row id is tested first, because a thread without one has nothing to look up
                // and must not be dereferenced.
                if (!one.threadID || !flags.contains(QString::number(*one.threadID)))
                    continue;
                ThreadPriorityEntry entry;
                entry.level = flags.value(QString::number(*one.threadID));
                // A lower number is the stronger level. A row flagged 3 whose sibling is flagged 1
                // starts with 3 and ends with 1.
                if (!best || entry.level < best->level)
                    best = entry;
            }
            return best;
        };
        pane = std::make_unique<MessagesPaneModel>(std::move(options));
    }

    // The person is stored under the handle's canonical key, so other spellings with the same key
    // are covered by one entry. The handle has to have such a key, as the result is dereferenced.
    void knowPerson(const QString &handle, const QString &person)
    {
        people.insert(*ContactAvatarStore::canonicalKey(handle), person);
    }

    // The reload only queues its read; the drain runs it and lets the result be installed.
    void load()
    {
        pane->reloadConversations();
        runner.drain();
    }

    QTemporaryDir dir;
    VirtualScheduler scheduler { testing::startTime() };
    ManualRunner runner;
    ManualRunner viewStateRunner;
    QString fingerprint = QStringLiteral("f1");
    ConversationPage firstPage;
    QList<RecentComposeThread> allTime;
    QList<RecentComposeThread> chats;
    QList<Draft> drafts;
    ConversationConsolidationPolicy::ContactIdentities people;
    // The map keeps its keys sorted as text, which settles the order in which the pane is given
    // them.
    QMap<QString, qint64> flags;
    // Gathers the handles of all calls, repeats included, until a test clears it.
    QStringList offered;
    // One inner list for each fetch, so the outer size is the number of fetches.
    QList<QList<qint64>> fetches;
    std::unique_ptr<MessagesViewState> state;
    // Declared after everything its options point to or capture, so it is destroyed first.
    std::unique_ptr<MessagesPaneModel> pane;
};

TEST_F(FoldingFixture, OnePersonsChatsOnOnePlatformShareARowOnceTheirIdentityArrives)
{
    firstPage = { { chat("imessage-1", "+15550001111", 1, Platform::IMessage, 1),
                      chat("imessage-2", "ann@example.com", 5, Platform::IMessage, 2),
                      chat("whatsapp-w", "15550001111@s.whatsapp.net", 2, Platform::WhatsApp),
                      chat("imessage-3", "+15559998888", 3, Platform::IMessage, 3),
                      chat("imessage-4", "(555) 000-1111", 9, Platform::IMessage, 4) },
        false };
    load();
    // Before the address book answers every chat is a row, and its handles are offered.
    EXPECT_EQ(foldedIds(pane->displayedConversations()),
        (QStringList { "imessage-1", "whatsapp-w", "imessage-3", "imessage-2", "imessage-4" }));
    EXPECT_TRUE(offered.contains("ann@example.com"));
    EXPECT_TRUE(offered.contains("15550001111@s.whatsapp.net"));

    // The newest of the person's chats leads; the WhatsApp thread stays a row of its own.
    state->setSelectedConversationID(QStringLiteral("imessage-2"));
    // Nothing is entered for "(555) 000-1111": it has the same canonical key as this number, so
    // imessage-4 joins the row through this entry.
    knowPerson("+15550001111", "ann");
    knowPerson("ann@example.com", "ann");
    pane->reapplyConsolidation();
    runner.drain();
    EXPECT_EQ(foldedIds(pane->displayedConversations()),
        (QStringList { "imessage-1", "whatsapp-w", "imessage-3" }));
    const MessageConversation *ann = find(pane->displayedConversations(), "imessage-1");
    ASSERT_TRUE(ann);
    EXPECT_EQ(siblingIDs(*ann), (QStringList { "imessage-2", "imessage-4" }));
    // The selected chat was folded into the row: the selection follows it there.
    EXPECT_EQ(state->selectedConversationIDText(), QStringLiteral("imessage-1"));

    // A person the address book no longer holds comes apart again.
    people.clear();
    // Emptying the map alone changes nothing on screen; the pane reads the identities again with
    // this call.
    pane->reapplyConsolidation();
    runner.drain();
    EXPECT_EQ(pane->displayedConversations().size(), 5);
}

TEST_F(FoldingFixture, FoldedRowsCountSiblingsForUnreadAndSearchResultsFoldToo)
{
    RecentComposeThread lead = chat("imessage-1", "+15550001111", 1, Platform::IMessage, 1);
    RecentComposeThread other = chat("imessage-2", "ann@example.com", 5, Platform::IMessage, 2);
    other.unreadCount = 2;
    // A newer chat takes the first selection, so Ann's row is never marked seen.
    firstPage = { { chat("imessage-0", "+15553330000", 0, Platform::IMessage, 10), lead, other }, false };
    // The identities are known before the load this time, so the chats are folded when the first
    // list is installed.
    knowPerson("+15550001111", "ann");
    knowPerson("ann@example.com", "ann");
    load();
    ASSERT_EQ(pane->listModel().rows().size(), 2);
    EXPECT_EQ(pane->listModel().rows()[1].value("id").toString(), QStringLiteral("imessage-1"));
    // The two unread messages belong to the sibling; the lead was given none, so the row can be
    // unread only through the folded chat.
    EXPECT_TRUE(pane->listModel().rows()[1].value("unread").toBool());

    // The database search finds two more of Bo's chats beyond the loaded pages: one row.
    allTime = { chat("imessage-7", "+15557770000", 900, Platform::IMessage, 7),
        chat("imessage-8", "bo@example.com", 950, Platform::IMessage, 8) };
    // chat() made the ids the titles, so both get the name that is searched for below.
    allTime[0].title = QStringLiteral("Bo Smith");
    allTime[1].title = QStringLiteral("Bo Smith");
    knowPerson("+15557770000", "bo");
    knowPerson("bo@example.com", "bo");
    // Emptied so that the check at the end sees handles offered for the search results, not those
    // of the load.
    offered.clear();
    pane->setSearch(QStringLiteral("bo smith"));
    // The search is queued once its wait has passed; a drain before that would find nothing to
    // run.
    scheduler.advance(MessagesPaneModel::kSearchDebounceMs);
    runner.drain();
    EXPECT_EQ(foldedIds(pane->displayedConversations()), (QStringList { "imessage-7" }));
    EXPECT_EQ(siblingIDs(pane->displayedConversations()[0]), (QStringList { "imessage-8" }));
    EXPECT_TRUE(offered.contains("bo@example.com"));
}

TEST_F(FoldingFixture, PrioritisedChatsBeyondTheLoadedPagesShowOnlyInPriorityOrder)
{
    RecentComposeThread loaded = chat("imessage-1", "+15550001111", 1, Platform::IMessage, 1);
    firstPage = { { loaded, chat("imessage-2", "+15552220000", 2, Platform::IMessage, 2) }, false };
    // The fetch also returns imessage-1, which the page holds already, to see that it is not
    // listed twice. The other chat is about 35 days old and is not on the page.
    chats = { chat("imessage-1", "+15550001111", 1, Platform::IMessage, 1),
        chat("imessage-50", "+15555550000", 50000, Platform::IMessage, 50) };
    Draft draft;
    draft.id = QStringLiteral("d1");
    draft.to_handle = QStringLiteral("+15550001111");
    draft.body = QStringLiteral("hello");
    // This is the row id of imessage-1, which ties the draft to that chat.
    draft.in_reply_to_thread_id = 1;
    draft.staged_at = testing::startTime().toString(Qt::ISODateWithMs);
    drafts = { draft };
    // Chat 50 has the stronger level of the two real chats and so comes before the much newer chat
    // 1. The group key has the strongest level of all but fits none of the scripted chats.
    flags = { { "50", 2 }, { "1", 3 }, { "group-9", 1 } };
    load();
    pane->refreshPinnedPriorities();
    runner.drain();
    // The keys that are not chat row ids are not fetched.
    ASSERT_EQ(fetches.size(), 1);
    // The sorted keys are "1", "50" and "group-9"; the last is no number and drops out.
    EXPECT_EQ(fetches[0], (QList<qint64> { 1, 50 }));

    EXPECT_EQ(foldedIds(pane->displayedConversations()),
        (QStringList { "imessage-50", "imessage-1", "imessage-2" }));
    const QList<QVariantMap> &rows = pane->listModel().rows();
    EXPECT_EQ(rows[0].value("section").toString(), QStringLiteral("PRIORITY"));
    EXPECT_EQ(rows[1].value("section").toString(), QStringLiteral("PRIORITY"));
    EXPECT_EQ(rows[2].value("section").toString(), QStringLiteral("RECENT"));
    // A chat both loaded and fetched shows once, from the pages, with its draft.
    EXPECT_EQ(rows[1].value("draftCount").toInt(), 1);

    // The new order shows without a drain, and chat 50 leaves the list because its flag alone had
    // brought it in.
    state->setSortOrder(MessagesSortOrder::Recent);
    EXPECT_EQ(foldedIds(pane->displayedConversations()), (QStringList { "imessage-1", "imessage-2" }));
}

// Texting a person today resolves their birthday reminder also when their chat shows only as a
// prioritised row fetched beyond the loaded pages.
TEST_F(FoldingFixture, ABirthdayReminderGoesOnceTheUserTextedAPersonShownOnlyAsAPrioritisedRow)
{
    firstPage = { { chat("imessage-1", "+15550001111", 1, Platform::IMessage, 1) }, false };
    RecentComposeThread pinnedOnly = chat("imessage-50", "+15555550000", 5, Platform::IMessage, 50);
    // The user's own message is dated five minutes before the start, the day of the birthday; that
    // is what settles the reminder.
    pinnedOnly.lastMessageFromMe = true;
    chats = { pinnedOnly };
    flags = { { "50", 1 } };
    load();
    pane->refreshPinnedPriorities();
    runner.drain();
    // Stops here if the chat has no row, since the reminder below could then not be resolved in
    // the way the test is about.
    ASSERT_TRUE(find(pane->displayedConversations(), "imessage-50"));

    testing::ScriptedBirthdays generator;
    UpcomingBirthday cleo;
    cleo.name = QStringLiteral("Cleo");
    cleo.birthday = QStringLiteral("1990-03-01");
    // The occurrence is the local date of the scripted start, in step with the zero days left.
    cleo.nextOccurrence = testing::startTime().toLocalTime().date().toString(Qt::ISODate);
    cleo.daysUntil = 0;
    // Written with spaces, unlike the chat's handle, so the two match only once both are brought
    // to one form.
    cleo.bestHandle = QStringLiteral("+1 555 555 0000");
    generator.set(testing::ScriptedBirthdays::State::Loaded, BirthdayListResult { 7, { cleo } });
    InMemoryDefaults defaults;
    MessagesBirthdayNudges::Options options;
    options.generator = &generator;
    options.pane = pane.get();
    options.defaults = &defaults;
    // The nudges take their time from the virtual clock, so the day of the birthday does not
    // depend on when the test runs.
    options.clock = &scheduler;
    MessagesBirthdayNudges nudges(std::move(options));
    EXPECT_TRUE(nudges.birthdayResolvedOccurrenceIDs().contains(cleo.occurrenceID()));
    EXPECT_TRUE(nudges.rows().isEmpty());
}

TEST_F(FoldingFixture, APrioritisedSiblingLiftsItsRowAndANewSetOfFlagsIsFetchedOnce)
{
    firstPage = { { chat("imessage-1", "+15550001111", 1, Platform::IMessage, 1),
                      chat("imessage-2", "+15552220000", 2, Platform::IMessage, 2),
                      chat("imessage-3", "ann@example.com", 3, Platform::IMessage, 3) },
        false };
    knowPerson("+15550001111", "ann");
    knowPerson("ann@example.com", "ann");
    // The fetch returns the very chats of the page, so it adds no rows and the test can look at
    // order and number of fetches alone.
    chats = firstPage.page;
    flags = { { "2", 2 } };
    load();
    pane->refreshPinnedPriorities();
    runner.drain();
    EXPECT_EQ(foldedIds(pane->displayedConversations()), (QStringList { "imessage-2", "imessage-1" }));

    // Ann's older chat is flagged urgent, her newer one elevated: her row is urgent.
    flags = { { "2", 2 }, { "3", 1 }, { "1", 3 } };
    // The flagged keys grow from one to three, which costs a second fetch.
    pane->prioritiesChanged();
    runner.drain();
    EXPECT_EQ(fetches.size(), 2);
    EXPECT_EQ(foldedIds(pane->displayedConversations()), (QStringList { "imessage-1", "imessage-2" }));
    EXPECT_EQ(pane->listModel().rows()[0].value("priorityLevel").toInt(), 1);

    // A level changed, the same chats flagged: the list is ordered anew without a fetch.
    flags = { { "2", 1 }, { "3", 2 }, { "1", 3 } };
    pane->prioritiesChanged();
    runner.drain();
    EXPECT_EQ(fetches.size(), 2);
    // Ann's row now has the stronger of 3 and 2, which is 2, and falls behind the other chat's 1.
    EXPECT_EQ(foldedIds(pane->displayedConversations()), (QStringList { "imessage-2", "imessage-1" }));

    // No flag left: the fetched chats go without a read.
    flags.clear();
    pane->prioritiesChanged();
    runner.drain();
    EXPECT_EQ(fetches.size(), 2);
    EXPECT_TRUE(pane->pinnedPriorityConversations().isEmpty());
    // Without a prioritised row there is nothing to set the others apart from, so the section is
    // no longer RECENT.
    EXPECT_EQ(pane->listModel().rows()[0].value("section").toString(), QStringLiteral("ACTIVE"));
}

} // namespace
} // namespace zarvo
