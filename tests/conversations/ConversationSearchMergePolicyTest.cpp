/*
 * Checks how search combines rows already loaded with threads read from the database. Loaded rows
 * go in first and keep their drafts; a database thread adds a row only if its id is neither shown
 * nor folded into a shown row. The result is sorted newest first, then by title without regard to
 * case, with undated rows at the end. Fixed cases cover each rule, and random input checks that no
 * id is lost or repeated.
 */
#include "conversations/ConversationSearchMergePolicy.h"
#include "ThreadFixtures.h"

#include <gtest/gtest.h>

#include <QSet>
#include <random>

using namespace zarvo;
using namespace zarvo::testing;

namespace {

RecentComposeThread titled(const QString &id, std::optional<int> minutes, const QString &title)
{
    RecentComposeThread t = thread(id, minutes);
    t.title = title;
    return t;
}

QStringList searchRowIds(const QList<MessageConversation> &rows)
{
    QStringList out;
    for (const MessageConversation &row : rows)
        out.append(row.id());
    return out;
}

} // namespace

TEST(ConversationSearchMerge, AddsUnseenDatabaseThreadsAndSortsInSearchOrder)
{
    RecentComposeThread folded = titled("lead", 500, "Dana");
    folded.consolidatedSiblings = { titled("sibling", 100, "Dana (SMS)") };
    const DraftThread drafts { "imessage|lead", Platform::IMessage, "Dana", "", {} };
    const QList<MessageConversation> loaded = {
        { titled("old", 50, "Zed"), std::nullopt },
        { folded, drafts },
    };
    const QList<RecentComposeThread> database = {
        titled("sibling", 100, "Dana (SMS)"), // folded into a loaded row: no row of its own
        titled("lead", 500, "Dana"), // shown already
        titled("new", 900, "Lee"),
        titled("new", 10, "Lee again"), // a repeat within the database matches
        titled("undated", std::nullopt, "Ann"),
        titled("tie-b", 50, "bob"),
        titled("tie-a", 50, "Alice"),
    };
    const QList<MessageConversation> rows = ConversationSearchMergePolicy::merge(loaded, database);
    // Equal dates by title without regard to case: "Alice", "bob", "Zed".
    EXPECT_EQ(searchRowIds(rows), (QStringList { "new", "lead", "tie-a", "tie-b", "old", "undated" }));
    // The first of the two "new" threads is kept, so the date is 900 and not 10.
    EXPECT_EQ(rows[0].recent.lastMessageDate, at(900));
    EXPECT_FALSE(rows[0].draftThread.has_value());
    // The loaded row keeps its draft thread; the same id in the database does not replace it.
    ASSERT_TRUE(rows[1].draftThread.has_value());
    EXPECT_EQ(rows[1].draftThread->id, "imessage|lead");
}

TEST(ConversationSearchMerge, TitlesEqualIgnoringCaseKeepInputOrder)
{
    // All three share one date. "Carl" comes first by title although it was last in the input;
    // "dana" and "DANA" tie, so the loaded row stays ahead of the database row.
    const QList<MessageConversation> loaded = { { titled("second", 60, "dana"), std::nullopt } };
    const QList<RecentComposeThread> database = { titled("third", 60, "DANA"), titled("first", 60, "Carl") };
    EXPECT_EQ(searchRowIds(ConversationSearchMergePolicy::merge(loaded, database)),
        (QStringList { "first", "second", "third" }));
}

TEST(ConversationSearchMerge, RandomInputsGiveEachIdOnceInSearchOrder)
{
    std::mt19937 rng(424242);
    std::uniform_int_distribution<int> count(0, 15);
    std::uniform_int_distribution<int> idPick(0, 25);
    // Six possible dates, together with titles that differ only in case such as "ann" and "Ann",
    // produce many ties.
    std::uniform_int_distribution<int> minute(0, 5);
    const QStringList titles = { "ann", "Ann", "bob", "Bea", "carl" };
    std::uniform_int_distribution<int> titlePick(0, int(titles.size()) - 1);
    for (int round = 0; round < 200; ++round) {
        QList<MessageConversation> loaded;
        QSet<QString> shown;
        const int loadedCount = count(rng);
        for (int i = 0; i < loadedCount; ++i) {
            const QString id = QStringLiteral("t%1").arg(idPick(rng));
            // Loaded rows must not share an id, so a repeated draw is skipped and the list can be
            // shorter than loadedCount.
            if (shown.contains(id))
                continue;
            shown.insert(id);
            loaded.append({ titled(id, minute(rng), titles[titlePick(rng)]), std::nullopt });
        }
        QList<RecentComposeThread> database;
        const int databaseCount = count(rng);
        for (int i = 0; i < databaseCount; ++i)
            database.append(
                titled(QStringLiteral("t%1").arg(idPick(rng)), minute(rng), titles[titlePick(rng)]));

        const QList<MessageConversation> rows = ConversationSearchMergePolicy::merge(loaded, database);
        const QStringList ids = searchRowIds(rows);
        // A set drops repeats, so equal sizes mean that no id occurs twice.
        ASSERT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << round;
        QSet<QString> expected = shown;
        for (const RecentComposeThread &t : database)
            expected.insert(t.id);
        ASSERT_EQ(QSet<QString>(ids.begin(), ids.end()), expected) << round;
        // Only the dates are checked here; title order within one date is left to the fixed cases
        // above.
        for (qsizetype i = 1; i < rows.size(); ++i)
            ASSERT_GE(lastMessageSortKey(rows[i - 1].recent), lastMessageSortKey(rows[i].recent)) << round;
    }
}
