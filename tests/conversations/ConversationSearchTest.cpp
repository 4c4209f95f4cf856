/*
 * Tests two ways of finding a conversation: by typed text and by handle. Text search folds both
 * query and row to plain lower-case words, splits the query into tokens and keeps the rows that
 * contain all of them, in spaced or compact form. Handle matching instead reduces phone numbers
 * and addresses to contact keys and returns the first thread that shares one. In both, folded
 * siblings speak for the row that holds them. The last test covers the narrowing rule, which tells
 * when a new query may be run on the previous result.
 */
#include "ThreadFixtures.h"
#include "conversations/ConversationHandleMatcher.h"
#include "conversations/ConversationSearchPolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::testing;

namespace {

// The rows share one fixed date, so the tests depend on the text fields, the platform and the
// siblings.
RecentComposeThread row(const QString &id, const QString &title, const QString &handle,
    Platform platform = Platform::IMessage, const QString &subtitle = QString())
{
    RecentComposeThread t = thread(id, 0, platform, handle);
    t.title = title;
    t.subtitle = subtitle;
    return t;
}

QStringList idsOf(const QList<MessageConversation> &rows)
{
    QStringList out;
    for (const MessageConversation &r : rows)
        out.append(r.id());
    return out;
}

} // namespace

TEST(ConversationSearchPolicy, SearchableTextFoldsCaseAndAccentsAndBlanksPunctuation)
{
    // A punctuation character becomes one space and existing spaces stay. In the phone number, a
    // space and a bracket stand on either side of 555, which gives two spaces each time, while the
    // hyphen gives one.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        { QStringLiteral("Émile Zola"), QStringLiteral("emile zola") },
        { QStringLiteral("+1 (555) 123-4567"), QStringLiteral(" 1  555  123 4567") },
        { QStringLiteral("ann@x.com"), QStringLiteral("ann x com") },
        { QStringLiteral("Ünal  Çelik"), QStringLiteral("unal  celik") }, // runs of spaces kept
        { QStringLiteral("a👍🏽b"), QStringLiteral("a b") }, // one character, one space
        { QStringLiteral("٣٤ x"), QStringLiteral("٣٤ x") }, // other digits are numbers too
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConversationSearchPolicy::searchableText(c.in), c.out) << qPrintable(c.in);
}

TEST(ConversationSearchPolicy, FiltersRowsByEveryToken)
{
    RecentComposeThread folded = row("imessage-7", "Dana Scully", "dana@fbi.gov");
    folded.consolidatedSiblings = { row("imessage-8", "Dana", "+1 (202) 555-0199") };
    // "mulder" and "truth" occur only in this draft thread, so queries for them show whether
    // drafts are searched.
    DraftThread drafts;
    drafts.id = "imessage|7";
    drafts.displayName = "Fox Mulder";
    Draft staged;
    staged.to_handle = "fox@fbi.gov";
    staged.body = "the truth is out there";
    drafts.drafts = { staged };
    const QList<MessageConversation> rows = {
        { row("imessage-1", "Émile", "+33 6 12 34 56 78"), std::nullopt },
        { row("whatsapp-15551230000@s.whatsapp.net", "emile", "15551230000@s.whatsapp.net",
              Platform::WhatsApp),
            std::nullopt },
        { folded, drafts },
        { row("draft-imessage|walter@x.com", "walter@x.com", "walter@x.com", Platform::IMessage,
              "walter@x.com"),
            std::nullopt },
    };
    // Queries without a letter or digit yield no tokens and keep the whole list. Otherwise a row
    // needs every token: "emile whatsapp" leaves one of the two Emile rows. For "612345678" the
    // separators in "+33 6 12 34 56 78" are taken out, and 33612345678 contains the query.
    const struct {
        QString query;
        QStringList ids;
    } cases[] = {
        { "", idsOf(rows) }, { " \t ", idsOf(rows) }, { "?!.", idsOf(rows) },
        { QStringLiteral("ÉMILE"), { "imessage-1", "whatsapp-15551230000@s.whatsapp.net" } },
        { "emile whatsapp", { "whatsapp-15551230000@s.whatsapp.net" } },
        { "whatsapp", { "whatsapp-15551230000@s.whatsapp.net" } },
        { "imessage", { "imessage-1", "imessage-7", "draft-imessage|walter@x.com" } },
        { "612345678", { "imessage-1" } }, // digits without separators: the compact haystack
        { "2025550199", { "imessage-7" } }, // only a sibling's handle
        { "scully fbi", { "imessage-7" } }, { "scully mulder", {} }, // the draft thread is not searched
        { "truth", {} }, { "walter", { "draft-imessage|walter@x.com" } },
        { "1555123", { "whatsapp-15551230000@s.whatsapp.net" } }, // part of a WhatsApp id
    };
    for (const auto &c : cases)
        EXPECT_EQ(idsOf(ConversationSearchPolicy::filtered(rows, c.query)), c.ids) << qPrintable(c.query);
}

TEST(ConversationHandleMatcher, MatchesThroughContactKeys)
{
    RecentComposeThread folded = row("imessage-3", "Pat", "pat@work.com");
    // This number and the one of imessage-5 reduce to the same key, 5558675309: the punctuation
    // goes and so does the leading 1. List order therefore decides, and imessage-3 wins.
    folded.consolidatedSiblings = { row("imessage-4", "Pat", "(555) 867-5309") };
    const QList<RecentComposeThread> threads = {
        row("imessage-1", "Lee", "Lee@Example.com"),
        row("whatsapp-1", "Kim", "4915112345678@s.whatsapp.net", Platform::WhatsApp),
        row("whatsapp-2", "Team", "120363042@g.us", Platform::WhatsApp),
        folded,
        row("imessage-5", "Pat again", "+15558675309"),
        row("imessage-6", "Word", "nobody"),
    };
    const struct {
        QStringList handles;
        std::optional<QString> id;
    } cases[] = {
        { { "+1 (555) 867-5309" }, "imessage-3" }, // the sibling, and the first of two with that key
        { { "15558675309@s.whatsapp.net" }, "imessage-3" }, // keys ignore the platform
        { { "lee@example.COM " }, "imessage-1" },
        { { "+49 151 12345678" }, "whatsapp-1" },
        { { "120363042@g.us" }, std::nullopt }, // a group id has no key
        { { "nobody" }, std::nullopt }, // nor do letters without "@"
        { { "", "  " }, std::nullopt },
        { { "nobody", "PAT@work.com" }, "imessage-3" },
        { { "stranger@x.com" }, std::nullopt },
    };
    // The same threads are wrapped as rows, so that match and matchThread are held to the same
    // answers.
    QList<MessageConversation> conversations;
    for (const RecentComposeThread &t : threads)
        conversations.append({ t, std::nullopt });
    for (const auto &c : cases) {
        const std::optional<RecentComposeThread> thread
            = ConversationHandleMatcher::matchThread(c.handles, threads);
        EXPECT_EQ(thread ? std::optional(thread->id) : std::nullopt, c.id) << qPrintable(c.handles.join(","));
        const std::optional<MessageConversation> row
            = ConversationHandleMatcher::match(c.handles, conversations);
        EXPECT_EQ(row ? std::optional(row->id()) : std::nullopt, c.id) << qPrintable(c.handles.join(","));
    }
    // A thread's keys include those of its siblings, which is why the number finds the lead row.
    EXPECT_EQ(folded.canonicalHandleKeys(), (QSet<QString> { "pat@work.com", "5558675309" }));
    EXPECT_TRUE(threads.at(5).canonicalHandleKeys().isEmpty());
}

TEST(ConversationSearchPolicy, ARowSearchedAgainAfterItChangedIsFoundByItsNewValuesOnly)
{
    // The row keeps its id while its text changes. Searchable text remembered under the id alone
    // would still find "ann" after the title became "Bo Ray".
    QList<MessageConversation> rows { { row("imessage-1", "Ann Lee", "+15550001111"), std::nullopt } };
    EXPECT_EQ(idsOf(ConversationSearchPolicy::filtered(rows, "ann")), (QStringList { "imessage-1" }));
    rows[0].recent.title = QStringLiteral("Bo Ray");
    EXPECT_TRUE(ConversationSearchPolicy::filtered(rows, "ann").isEmpty());
    EXPECT_EQ(idsOf(ConversationSearchPolicy::filtered(rows, "bo")), (QStringList { "imessage-1" }));
    // A sibling folded in later lends the row its handle.
    rows[0].recent.consolidatedSiblings = { row("imessage-2", "Bo Ray", "bo@example.com") };
    EXPECT_EQ(idsOf(ConversationSearchPolicy::filtered(rows, "example")), (QStringList { "imessage-1" }));
}

// A query that narrows the last one may test only the rows that one kept: for every pair the
// rule calls narrowing, searching the last result gives the rows a fresh search gives.
TEST(ConversationSearchPolicy, ANarrowingQueryKeepsWhatAFreshSearchKeeps)
{
    RecentComposeThread folded = row("imessage-9", "Bo", "bo@x.com");
    folded.consolidatedSiblings = { row("imessage-10", "Bo", "+1 (555) 010-2030") };
    const QList<MessageConversation> rows = {
        { row("imessage-1", "Anna Berg", "anna@x.com"), std::nullopt },
        { row("imessage-2", "Annie", "+1 555 0100"), std::nullopt },
        { row("whatsapp-3", "Dan", "4915100@s.whatsapp.net", Platform::WhatsApp), std::nullopt },
        { row("imessage-4", "Jo Ann", "jo@x.com"), std::nullopt },
        { row("imessage-5", "Ab Cd", "abcd@y.org"), std::nullopt },
        { folded, std::nullopt },
    };
    // A query narrows the previous one when each previous token is contained in some new token.
    // From "an b" to "ann be", an lies in ann and b in be; with "ann" alone, b lies in none, so
    // the old result may not be reused.
    const struct {
        QString previous;
        QString next;
        bool narrows;
    } cases[] = {
        { "a", "an", true },
        { "an", "ann", true },
        { "ann", "an", false },
        { "an", "anna", true },
        { "an", "x an", true }, // a token added
        { "an b", "ann be", true },
        { "an b", "ann", false }, // a token dropped
        { "a b", "ab", true }, // both within the one token
        { "ab", "a b", false }, // "a b" also finds them apart
        { "jo ann", "joann", true },
        { "5550", "55501", true },
        { "555 01", "55501", true }, // the compact texts join what the spaced ones part
        { "whatsapp", "whatsapp dan", true },
        { "b", "a", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.previous + " -> " + c.next));
        const QStringList previous = ConversationSearchPolicy::searchTokens(c.previous);
        const QStringList next = ConversationSearchPolicy::searchTokens(c.next);
        EXPECT_EQ(ConversationSearchPolicy::narrows(previous, next), c.narrows);
        // The other pairs are not compared because reuse can lose rows: "ann" does not keep the
        // row titled Dan, which "an" finds.
        if (c.narrows) {
            EXPECT_EQ(idsOf(ConversationSearchPolicy::filtered(
                          ConversationSearchPolicy::filtered(rows, c.previous), c.next)),
                idsOf(ConversationSearchPolicy::filtered(rows, c.next)));
        }
    }
}
