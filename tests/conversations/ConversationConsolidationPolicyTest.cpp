/*
 * Checks how chats of one contact fold into a single row and how the key that ties them together
 * is made. Most tests feed merge a key function built from a small table, so folding is tested
 * apart from contact lookup; the last two go through ContactIdentities, as handles resolve to a
 * contact per platform. Rows are compared either as short strings from shape, which show lead and
 * sibling order, or as whole threads where field values matter. Merged rows are also fed back into
 * merge, because its output has to be valid input that yields the same rows again.
 */
#include "conversations/ConversationConsolidationPolicy.h"
#include "ThreadFixtures.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <random>

using namespace zarvo;
using namespace zarvo::testing;
namespace Consolidation = zarvo::ConversationConsolidationPolicy;

namespace {

// Keys by thread id from a table; ids not in the table have no key.
Consolidation::ContactKeyFunction keysFrom(QHash<QString, QString> table)
{
    // The table is moved into the returned function, so the keys stay valid after the caller's
    // temporary hash is gone.
    return [table = std::move(table)](const RecentComposeThread &t) -> std::optional<QString> {
        const auto it = table.constFind(t.id);
        if (it == table.constEnd())
            return std::nullopt;
        return *it;
    };
}

// "lead[sibling,sibling]" for folded rows, the id alone otherwise.
QStringList shape(const QList<RecentComposeThread> &rows)
{
    // Only ids are printed, in row order and sibling order, so a failed comparison shows misplaced
    // threads but not changed field values.
    QStringList out;
    for (const RecentComposeThread &row : rows) {
        if (row.consolidatedSiblings.isEmpty())
            out.append(row.id);
        else
            out.append(row.id + "[" + ids(row.consolidatedSiblings).join(",") + "]");
    }
    return out;
}

} // namespace

TEST(ConversationConsolidation, FoldCases)
{
    // In the first case email (300) is newer than phone (100) and leads, yet the row stays at
    // phone's place, before other (500). The fold thus keeps input positions and does not sort the
    // rows by date; dates only decide the order inside one row.
    const struct {
        const char *name;
        QList<RecentComposeThread> threads;
        QHash<QString, QString> keys;
        QStringList expected;
    } cases[] = {
        { "newer chat later in the input leads at the first chat's place",
            { thread("phone", 100), thread("other", 500), thread("email", 300) },
            { { "phone", "k" }, { "email", "k" } }, { "email[phone]", "other" } },
        { "threads without a key are never folded", { thread("a", 100), thread("b", 100) }, {},
            { "a", "b" } },
        { "a key with one thread stays a plain row", { thread("a", 100), thread("b", 200) },
            { { "a", "k1" }, { "b", "k2" } }, { "a", "b" } },
        { "equal dates: smaller id leads", { thread("m", 100), thread("c", 100), thread("x", 100) },
            { { "m", "k" }, { "c", "k" }, { "x", "k" } }, { "c[m,x]" } },
        { "no dates: smaller id leads, dated threads first",
            { thread("b", std::nullopt), thread("a", std::nullopt), thread("z", 5) },
            { { "a", "k" }, { "b", "k" }, { "z", "k" } }, { "z[a,b]" } },
        { "two contacts interleaved",
            { thread("a1", 10), thread("b1", 50), thread("a2", 40), thread("n", 99), thread("b2", 20) },
            { { "a1", "A" }, { "a2", "A" }, { "b1", "B" }, { "b2", "B" } }, { "a2[a1]", "b1[b2]", "n" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(shape(Consolidation::merge(c.threads, keysFrom(c.keys))), c.expected) << c.name;
}

TEST(ConversationConsolidation, LeadKeepsItsOwnValuesAndSiblingsTheirs)
{
    RecentComposeThread older = thread("imessage-1", 100);
    older.unreadCount = 3;
    older.title = "Dana (SMS)";
    RecentComposeThread newer = thread("imessage-2", 200);
    newer.unreadCount = 1;
    newer.title = "Dana";
    const QList<RecentComposeThread> rows
        = Consolidation::merge({ older, newer }, keysFrom({ { "imessage-1", "k" }, { "imessage-2", "k" } }));
    ASSERT_EQ(rows.size(), 1);
    // The expected row is the newer thread unchanged except for its siblings: unreadCount stays 1
    // and is not summed to 4, and the older thread keeps its own title and its 3 unread messages.
    RecentComposeThread expected = newer;
    expected.consolidatedSiblings = { older };
    EXPECT_EQ(rows[0], expected);
}

TEST(ConversationConsolidation, FoldedRowsAreTakenApartFirst)
{
    // The stored row already holds two siblings, so merge has to flatten it before it looks at
    // keys. Otherwise s1 and s2 would stay attached to lead after their keys changed.
    RecentComposeThread row = thread("lead", 300);
    row.consolidatedSiblings = { thread("s1", 200), thread("s2", 100) };
    const QList<RecentComposeThread> input = { thread("x", 400), row };

    // No keys any more: the row falls apart into lead and siblings, in stored order.
    EXPECT_EQ(shape(Consolidation::merge(input, keysFrom({}))), (QStringList { "x", "lead", "s1", "s2" }));
    // One sibling leaves the contact: it gets its own row after the remaining fold.
    EXPECT_EQ(shape(Consolidation::merge(input, keysFrom({ { "lead", "k" }, { "s2", "k" } }))),
        (QStringList { "x", "lead[s2]", "s1" }));
    // Same keys again: the same rows.
    const auto keys = keysFrom({ { "lead", "k" }, { "s1", "k" }, { "s2", "k" } });
    // Whole rows are compared here, so the siblings' order and values must survive the round trip
    // too.
    EXPECT_EQ(Consolidation::merge(input, keys), input);
}

TEST(ConversationConsolidation, RandomListsFoldEachKeyOnceAndAreStable)
{
    // The fixed seed repeats the same rounds on each run of one build, so the round number printed
    // on failure is enough to find the input again.
    std::mt19937 rng(7031);
    std::uniform_int_distribution<int> count(0, 40);
    // Up to 40 threads share 21 possible minutes, which makes equal dates common and exercises the
    // tie-break by id.
    std::uniform_int_distribution<int> minute(0, 20);
    std::uniform_int_distribution<int> keyPick(0, 8); // 0 means no key
    std::bernoulli_distribution dateless(0.2);
    for (int round = 0; round < 300; ++round) {
        QList<RecentComposeThread> threads;
        QHash<QString, QString> keyOf;
        const int n = count(rng);
        for (int i = 0; i < n; ++i) {
            RecentComposeThread t = thread(QStringLiteral("t%1").arg(i), minute(rng));
            if (dateless(rng))
                t.lastMessageDate.reset();
            if (const int k = keyPick(rng))
                keyOf.insert(t.id, QStringLiteral("k%1").arg(k));
            threads.append(t);
        }
        const auto keys = keysFrom(keyOf);
        const QList<RecentComposeThread> rows = Consolidation::merge(threads, keys);

        QSet<QString> seenKeys;
        qsizetype total = 0;
        for (const RecentComposeThread &row : rows) {
            total += 1 + row.consolidatedSiblings.size();
            // A row has the id of its lead, so this looks up the lead's key. Meeting a key a
            // second time means its threads were not all gathered in one row.
            const std::optional<QString> key = keys(row);
            if (key) {
                ASSERT_FALSE(seenKeys.contains(*key)) << round;
                seenKeys.insert(*key);
            }
            QList<RecentComposeThread> members = { row };
            for (const RecentComposeThread &sibling : row.consolidatedSiblings) {
                // Siblings must have the lead's key and be flat, since a nested sibling would be
                // missed by the total below.
                ASSERT_EQ(keys(sibling), key) << round;
                ASSERT_TRUE(sibling.consolidatedSiblings.isEmpty()) << round;
                members.append(sibling);
            }
            // Lead and siblings are checked as one chain: dates fall, and on equal dates ids rise.
            // Ids compare as text, so t10 comes before t2.
            for (qsizetype i = 1; i < members.size(); ++i) {
                const qint64 before = lastMessageSortKey(members[i - 1]);
                const qint64 after = lastMessageSortKey(members[i]);
                ASSERT_TRUE(before > after || (before == after && members[i - 1].id < members[i].id))
                    << round;
            }
        }
        // Leads plus siblings must add up to the input size, which catches threads dropped or
        // listed twice.
        ASSERT_EQ(total, threads.size()) << round;
        ASSERT_EQ(Consolidation::merge(rows, keys), rows) << round;
    }
}

TEST(ConversationConsolidation, ContactKeyOfOneThread)
{
    const Consolidation::ContactIdentities identities = {
        { "5551234567", "contact-dana" },
        { "dana@example.com", "contact-dana" },
        { "120363012345678901@g.us", "contact-group" },
        { "chat123456", "contact-chat" },
    };
    // Both group cases use handles that do have an identity, so their missing key comes from the
    // group check and not from a failed lookup. The WhatsApp one has isGroup false and is
    // recognised by its id alone, even with blanks around it.
    const struct {
        const char *name;
        Platform platform;
        const char *handle;
        bool isGroup;
        std::optional<QString> expected;
    } cases[] = {
        { "phone", Platform::IMessage, "+1 (555) 123-4567", false, "imessage|contact-dana" },
        { "e-mail in capitals", Platform::IMessage, "Dana@Example.com", false, "imessage|contact-dana" },
        { "WhatsApp user id", Platform::WhatsApp, "15551234567@s.whatsapp.net", false,
            "whatsapp|contact-dana" },
        { "group flag", Platform::IMessage, "+15551234567", true, std::nullopt },
        { "WhatsApp group id", Platform::WhatsApp, " 120363012345678901@g.us\n", false, std::nullopt },
        { "unknown handle", Platform::IMessage, "+15559999999", false, std::nullopt },
        { "no canonical key", Platform::IMessage, "   ", false, std::nullopt },
    };
    for (const auto &c : cases) {
        RecentComposeThread t = thread("t", 1, c.platform, QString::fromUtf8(c.handle));
        t.isGroup = c.isGroup;
        EXPECT_EQ(Consolidation::contactKey(t, identities), c.expected) << c.name;
        EXPECT_FALSE(Consolidation::contactKey(t, {}).has_value()) << c.name;
    }
}

TEST(ConversationConsolidation, FoldsByIdentityPerPlatform)
{
    const Consolidation::ContactIdentities identities = {
        { "5551234567", "contact-dana" },
        { "dana@example.com", "contact-dana" },
    };
    // The group has Dana's handle and the newest date (900). If it were given a key, it would lead
    // the iMessage row.
    RecentComposeThread group = thread("imessage-5", 900, Platform::IMessage, "+15551234567");
    group.isGroup = true;
    const QList<RecentComposeThread> threads = {
        thread("imessage-1", 100, Platform::IMessage, "+15551234567"),
        thread("whatsapp-1", 800, Platform::WhatsApp, "15551234567@s.whatsapp.net"),
        group,
        thread("imessage-2", 300, Platform::IMessage, "dana@example.com"),
        thread("whatsapp-2", 50, Platform::WhatsApp, "+1 555 123 4567"),
    };
    // Both platforms resolve to contact-dana, but the platform is part of the key, so two rows
    // result. imessage-2 (300) takes imessage-1's first place, and whatsapp-2 moves up from the
    // end to join whatsapp-1.
    const QList<RecentComposeThread> rows = Consolidation::merge(threads, identities);
    EXPECT_EQ(
        shape(rows), (QStringList { "imessage-2[imessage-1]", "whatsapp-1[whatsapp-2]", "imessage-5" }));

    // Without identities every folded row falls apart into its threads, leads first.
    EXPECT_EQ(shape(Consolidation::merge(rows, Consolidation::ContactIdentities {})),
        (QStringList { "imessage-2", "imessage-1", "whatsapp-1", "whatsapp-2", "imessage-5" }));
    // With the same identities the fold is stable.
    EXPECT_EQ(Consolidation::merge(rows, identities), rows);
}
