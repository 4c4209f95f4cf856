/*
 * Pins down what the conversation list shows and in which order, through functions over lists of
 * conversations: paging, filters, sort order, the pending thread at the head, selection and its
 * hand-over, and handles. Rows are made with row() and results mostly reduced to their IDs with
 * ids(), so an expectation reads as the list from top to bottom. Priorities and work or personal
 * labels reach the functions through lookups passed in, which the tests supply as lambdas. The
 * last tests cover the texts on chips and the model that turns a new list into row changes instead
 * of a reset.
 */
#include "messagespane/ConversationListPolicy.h"
#include "design/ChipText.h"
#include "messagespane/ConversationListModel.h"

#include <QHash>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace ConversationListPolicy;

MessageConversation row(const QString &id, const QString &handle = {}, const QString &title = {})
{
    MessageConversation c;
    c.recent.id = id;
    c.recent.handle = handle.isEmpty() ? id + QStringLiteral("@example.com") : handle;
    c.recent.title = title.isEmpty() ? id : title;
    return c;
}

QStringList ids(const QList<MessageConversation> &rows)
{
    QStringList list;
    for (const MessageConversation &c : rows)
        list.append(c.id());
    return list;
}

TEST(ConversationListPolicy, PagingTrigger)
{
    // The first and last rows on screen are counted from 0 and inclusive. The expected answers fit
    // one rule: ask when fewer rows are left below than the larger of ten and three screens. For
    // rows 53 to 64 of 100 the screen is 12 and the limit 36; 99 - 64 = 35 rows are left, so it
    // asks, while with 63 as the last there are 36 and it waits.
    struct Case {
        qsizetype first, last, count;
        bool more, loading, searching, expected;
    };
    const Case cases[] = {
        { 0, 5, 9, true, false, false, true }, // under ten rows: any row
        { 0, 0, 30, true, false, false, false },
        { 17, 19, 30, true, false, false, false }, // a screen of three, ten rows left
        { 18, 20, 30, true, false, false, true }, // the first of the last ten
        { 27, 29, 30, false, false, false, false },
        { 27, 29, 30, true, true, false, false },
        { 27, 29, 30, true, false, true, false },
        { 0, 0, 0, true, false, false, false },
        { 28, 30, 30, true, false, false, false }, // outside the list
        { 0, -1, 30, true, false, false, false },
        // Three screens ahead of the end: a screen of twelve rows asks with 36 rows still below.
        { 0, 11, 100, true, false, false, false },
        { 52, 63, 100, true, false, false, false },
        { 53, 64, 100, true, false, false, true },
        // A heading at the top edge: the screen counts as the last row alone.
        { -1, 85, 100, true, false, false, false },
        { -1, 90, 100, true, false, false, true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(shouldLoadNextPage(c.first, c.last, c.count, c.more, c.loading, c.searching), c.expected)
            << c.first << "-" << c.last << "/" << c.count;
}

TEST(ConversationListPolicy, WorkPersonalFilterHidesUnlabelledPeopleOnlyUnderAStrictFilter)
{
    const QList<MessageConversation> rows { row("w"), row("b"), row("p"), row("none") };
    const LabelLookup labels = [](const QString &key) {
        if (key.contains("|w@"))
            return WorkPersonalLabel::Work;
        if (key.contains("|b@"))
            return WorkPersonalLabel::Both;
        if (key.contains("|p@"))
            return WorkPersonalLabel::Personal;
        return WorkPersonalLabel::Unknown;
    };
    EXPECT_EQ(
        ids(workPersonalFiltered(rows, true, WorkPersonalFilter::Work, labels)), (QStringList { "w", "b" }));
    EXPECT_EQ(ids(workPersonalFiltered(rows, true, WorkPersonalFilter::Personal, labels)),
        (QStringList { "b", "p" }));
    EXPECT_EQ(workPersonalFiltered(rows, true, WorkPersonalFilter::All, labels).size(), 4);
    EXPECT_EQ(workPersonalFiltered(rows, false, WorkPersonalFilter::Work, labels).size(), 4);
}

TEST(ConversationListPolicy, BusinessRowsGoOnlyWhenHidden)
{
    const QList<MessageConversation> rows { row("tollfree", "+18005551234"), row("friend", "+15551234567") };
    EXPECT_EQ(ids(businessFiltered(rows, true)), (QStringList { "friend" }));
    EXPECT_EQ(businessFiltered(rows, false).size(), 2);
}

TEST(ConversationListPolicy, PendingThreadHeadsTheListUntilARowSharesItsHandle)
{
    RecentComposeThread pending;
    pending.id = "new-1";
    pending.handle = "+15550001111";
    const QList<MessageConversation> rows { row("a", "+15552223333") };
    EXPECT_EQ(ids(displayed(rows, MessagesSortOrder::Recent, {}, pending)), (QStringList { "new-1", "a" }));
    // Row b writes the pending handle without +1 and still counts as the same person. The pending
    // thread then gives way to it, and b stays in its own place, not at the head.
    const QList<MessageConversation> loaded { row("a", "+15552223333"), row("b", "5550001111") };
    EXPECT_EQ(ids(displayed(loaded, MessagesSortOrder::Recent, {}, pending)), (QStringList { "a", "b" }));
}

TEST(ConversationListPolicy, SelectionRules)
{
    const QList<MessageConversation> rows { row("a"), row("b"), row("c") };
    EXPECT_EQ(visibleSelection(QString("b"), rows), QString("b"));
    EXPECT_EQ(visibleSelection(QString("gone"), rows), QString("a"));
    EXPECT_EQ(visibleSelection(QString("b"), {}), std::nullopt);

    struct Step {
        std::optional<QString> from;
        int delta;
        std::optional<QString> to;
    };
    // Steps stop at the ends instead of wrapping: from c, at index 2, a delta of -2 lands on 0,
    // while +1 stays on c. With no selection, or one that is not listed, the result is the first
    // row, here for a delta of 1 and of -1.
    const Step steps[] = {
        { QString("a"), 1, QString("b") },
        { QString("c"), 1, QString("c") },
        { QString("a"), -1, QString("a") },
        { QString("c"), -2, QString("a") },
        { std::nullopt, 1, QString("a") },
        { QString("gone"), -1, QString("a") },
    };
    for (const Step &s : steps)
        EXPECT_EQ(steppedSelection(s.from, rows, s.delta), s.to) << s.from.value_or("none").toStdString();

    // inner has no row of its own, only a place among the siblings folded into lead, so selecting
    // it must select lead. An ID found in no row gives nothing rather than a fallback.
    MessageConversation folded = row("lead");
    folded.recent.consolidatedSiblings = { row("inner").recent };
    EXPECT_EQ(foldedSelection("inner", { row("x"), folded }), QString("lead"));
    EXPECT_EQ(foldedSelection("other", { folded }), std::nullopt);
}

// The pending thread heads the displayed list in either order (it is selected and stepped to
// from there), but only recent order draws it a row.
TEST(ConversationListPolicy, APendingThreadHasARowOnlyInRecentOrder)
{
    EXPECT_TRUE(listsPendingRow(MessagesSortOrder::Recent));
    EXPECT_FALSE(listsPendingRow(MessagesSortOrder::PriorityFirst));

    RecentComposeThread pending;
    pending.id = "new-1";
    pending.handle = "+15550001111";
    const QList<MessageConversation> rows { row("a", "+15552223333"), row("b", "+15554445555") };
    const PriorityLookup flagB = [](const RecentComposeThread &t) -> std::optional<ThreadPriorityEntry> {
        if (t.id != QLatin1String("b"))
            return std::nullopt;
        ThreadPriorityEntry urgent;
        urgent.level = 1;
        return urgent;
    };
    const struct {
        MessagesSortOrder order;
        QStringList shown;
    } orders[] = {
        { MessagesSortOrder::Recent, { "new-1", "a", "b" } },
        { MessagesSortOrder::PriorityFirst, { "new-1", "b", "a" } },
    };
    for (const auto &o : orders)
        EXPECT_EQ(ids(displayed(rows, o.order, flagB, pending)), o.shown) << int(o.order);
    EXPECT_EQ(displayed(rows, MessagesSortOrder::PriorityFirst, flagB, std::nullopt).size(), rows.size());
}

TEST(ConversationListPolicy, ADraftConversationPassesItsSelectionToThePersonsConversation)
{
    // The draft's handle is written with spaces and brackets, the real chat's as plain digits: the
    // match is made on the number, not on the text.
    MessageConversation drafted = row("draft-imessage-+15550001111", "+1 (555) 000-1111");
    const QList<MessageConversation> rows { row("a", "+15552223333"), row("imessage-9", "+15550001111") };
    EXPECT_EQ(draftConversationSuccessor(drafted, rows), QString("imessage-9"));
    EXPECT_EQ(draftConversationSuccessor(drafted, { row("a", "+15552223333") }), std::nullopt)
        << "nobody shares the handle";
    MessageConversation other = row("draft-x", "+15550001111");
    other.recent.platform = Platform::WhatsApp;
    EXPECT_EQ(draftConversationSuccessor(other, rows), std::nullopt) << "another platform's chat is not it";
    EXPECT_EQ(draftConversationSuccessor(row("imessage-1", "+15550001111"), rows), std::nullopt)
        << "only a conversation of drafts alone hands its selection on";
}

// A draft to a group not yet made, sent: its row hands on to the group with exactly its people,
// never to one of them alone (the group's key text ends in that person's number), and a pending
// group stays listed until that group is there.
TEST(ConversationListPolicy, ASentGroupDraftPassesItsSelectionToTheGroupNotToOneOfItsPeople)
{
    MessageConversation drafted = row("draft-imessage|imessage-group-pending:5550001111|5550002222",
        "imessage-group-pending:5550001111|5550002222", "Ann, Bo");
    drafted.recent.isGroup = true;
    drafted.recent.participantHandles = { "+1 (555) 000-1111", "+15550002222" };
    // The last digit of the ID goes into the handle, so imessage-8 gets chat855500022229. That
    // text holds Bo's digits 5550002222 with others round them, so a search for his number in the
    // text would take the group for him.
    const auto group = [](const QString &id, const QStringList &people) {
        MessageConversation c = row(id, "chat" + id.right(1) + "55500022229");
        c.recent.isGroup = true;
        c.recent.participantHandles = people;
        return c;
    };
    const MessageConversation bo = row("imessage-2", "+15550002222");
    const MessageConversation ann = row("imessage-1", "+15550001111");
    const MessageConversation trio = group("imessage-7", { "+15550001111", "+15550002222", "+15550003333" });
    // The same two people as in the draft, in the other order and one of them without +1: the
    // comparison is of the set of people, not of lists or spellings.
    const MessageConversation pair = group("imessage-8", { "+15550002222", "5550001111" });

    EXPECT_EQ(draftConversationSuccessor(drafted, { bo, ann, trio }), std::nullopt)
        << "neither person alone nor a larger group is the new group";
    EXPECT_EQ(draftConversationSuccessor(drafted, { bo, ann, trio, pair }), QString("imessage-8"));

    EXPECT_TRUE(bo.recent.canonicalHandleKeys().contains("5550002222"));
    EXPECT_TRUE(drafted.recent.canonicalHandleKeys().isEmpty()) << "a group's key text is no one's number";
    EXPECT_TRUE(pair.recent.canonicalHandleKeys().isEmpty());

    // Each of the three rows shares a person with the draft, but none has exactly its people, so
    // the draft stays at the head. In the next check pair has them and the draft is gone.
    EXPECT_EQ(ids(displayed({ bo, ann, trio }, MessagesSortOrder::Recent, {}, drafted.recent)),
        (QStringList { drafted.id(), "imessage-2", "imessage-1", "imessage-7" }));
    EXPECT_EQ(ids(displayed({ bo, pair }, MessagesSortOrder::Recent, {}, drafted.recent)),
        (QStringList { "imessage-2", "imessage-8" }));
}

TEST(ConversationListPolicy, SectionsAndDrawnLevels)
{
    // The first argument chooses between PRIORITY and RECENT, but only when the second is true and
    // the order is PriorityFirst. Otherwise the label is ACTIVE.
    EXPECT_EQ(sectionLabel(true, true, MessagesSortOrder::PriorityFirst), "PRIORITY");
    EXPECT_EQ(sectionLabel(false, true, MessagesSortOrder::PriorityFirst), "RECENT");
    EXPECT_EQ(sectionLabel(false, false, MessagesSortOrder::PriorityFirst), "ACTIVE");
    EXPECT_EQ(sectionLabel(true, true, MessagesSortOrder::Recent), "ACTIVE");
    for (const qint64 level : { 0, 4, -1, 1000 }) {
        ThreadPriorityEntry entry;
        entry.level = level;
        EXPECT_EQ(drawnPriorityLevel(entry), std::nullopt) << level;
    }
    ThreadPriorityEntry high;
    high.level = 2;
    EXPECT_EQ(drawnPriorityLevel(high), 2);
}

TEST(ConversationListPolicy, PriorityFirstOrderOfFlaggedRows)
{
    // Each row: id, its level (0: none), its last message minutes ago (-1: no date), its title.
    struct Row {
        const char *id;
        qint64 level;
        int minutesAgo;
        const char *title;
    };
    struct Case {
        const char *name;
        QList<Row> rows;
        QStringList expected;
    };
    // A fixed moment in UTC, so the dates do not depend on when or where the test runs.
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // Level 1 is the most urgent, so lower numbers come first. In the first case ur (1) precedes
    // el (3) though its message is older, 9 minutes against 2, and r1 and r2 follow unflagged as
    // they came.
    const Case cases[] = {
        { "levels first, the rest in their order",
            { { "r1", 0, 1, "r1" }, { "el", 3, 2, "el" }, { "r2", 0, 3, "r2" }, { "ur", 1, 9, "ur" } },
            { "ur", "el", "r1", "r2" } },
        { "one level: the newer message first", { { "old", 2, 30, "old" }, { "new", 2, 5, "new" } },
            { "new", "old" } },
        { "one level and date: the title without case", { { "b", 2, 5, "bravo" }, { "a", 2, 5, "Alpha" } },
            { "a", "b" } },
        { "a missing date is the distant past", { { "nodate", 1, -1, "a" }, { "dated", 1, 500, "b" } },
            { "dated", "nodate" } },
        { "a level outside one to three is no flag",
            { { "r1", 0, 1, "r1" }, { "seven", 7, 2, "seven" }, { "zero", 0, 3, "zero" },
                { "minus", -1, 4, "minus" }, { "hi", 2, 5, "hi" } },
            { "hi", "r1", "seven", "zero", "minus" } },
        { "nothing flagged: the rows as they came",
            { { "late", 0, 1, "late" }, { "seven", 7, 9, "seven" }, { "early", 0, 30, "early" } },
            { "late", "seven", "early" } },
    };
    for (const Case &c : cases) {
        QList<MessageConversation> rows;
        QHash<QString, qint64> levels;
        for (const Row &r : c.rows) {
            MessageConversation m = row(r.id, {}, r.title);
            // With -1 the date is left unset, which must sort behind a message 500 minutes old of
            // the same level.
            if (r.minutesAgo >= 0)
                m.recent.lastMessageDate = now.addSecs(-60 * r.minutesAgo);
            rows.append(m);
            // Level 0 gets no entry, so the lookup answers nullopt, whereas 7 and -1 do get one.
            // That covers both ways of being unflagged: no entry, and an entry with a level out of
            // range.
            if (r.level != 0)
                levels.insert(r.id, r.level);
        }
        const PriorityLookup lookup
            = [&](const RecentComposeThread &t) -> std::optional<ThreadPriorityEntry> {
            if (!levels.contains(t.id))
                return std::nullopt;
            ThreadPriorityEntry entry;
            entry.level = levels.value(t.id);
            return entry;
        };
        EXPECT_EQ(ids(displayed(rows, MessagesSortOrder::PriorityFirst, lookup, std::nullopt)), c.expected)
            << c.name;
        // Recent order must ignore the flags: with the same lookup the rows come back just as they
        // were put in, even where their dates are out of order.
        QStringList inOrder;
        for (const Row &r : c.rows)
            inOrder.append(r.id);
        EXPECT_EQ(ids(displayed(rows, MessagesSortOrder::Recent, lookup, std::nullopt)), inOrder) << c.name;
    }
}

TEST(ConversationListPolicy, PinnedRowsJoinTheBaseOnlyInPriorityOrderAndOnlyWhenNotLoaded)
{
    const QList<MessageConversation> loaded { row("imessage-1"), row("imessage-2") };
    // imessage-2 is already loaded and must not appear twice. The other two follow the loaded rows
    // in the order they are pinned, 9 before 5, not sorted.
    const QList<MessageConversation> pinned { row("imessage-9"), row("imessage-2"), row("imessage-5") };
    EXPECT_EQ(ids(base(loaded, pinned, MessagesSortOrder::PriorityFirst)),
        (QStringList { "imessage-1", "imessage-2", "imessage-9", "imessage-5" }));
    EXPECT_EQ(
        ids(base(loaded, pinned, MessagesSortOrder::Recent)), (QStringList { "imessage-1", "imessage-2" }));
    EXPECT_EQ(ids(base(loaded, {}, MessagesSortOrder::PriorityFirst)),
        (QStringList { "imessage-1", "imessage-2" }));
}

TEST(ConversationListPolicy, PinnedChatIDsAndTheirKey)
{
    struct Case {
        QStringList keys;
        QList<qint64> ids;
    };
    // A key counts only if the whole of it is a decimal integer, with a sign allowed. Spaces, a
    // point, a hex prefix or an exponent rule it out, and so does a value too large for qint64,
    // whose maximum is 9223372036854775807. Duplicates are judged by value, so 0012 is dropped
    // after 12.
    const Case cases[] = {
        { {}, {} },
        { { "12", "7" }, { 12, 7 } },
        { { "+5", "-3", "007" }, { 5, -3, 7 } },
        { { "12", "0012" }, { 12 } }, // one chat once
        { { "", " 4", "4 ", "4.0", "0x1A", "abc", "+", "1e3", "99999999999999999999" }, {} },
        { { "+15551234567@s.whatsapp.net", "3" }, { 3 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(pinnedChatIDs(c.keys), c.ids) << c.keys.join("|").toStdString();

    // The keys are sorted as text, which puts 4 after 30. That is enough to make the result the
    // same for any order of the input.
    EXPECT_EQ(prioritizedKey({ "30", "4", "12" }), QStringLiteral("12,30,4"));
    EXPECT_EQ(prioritizedKey({ "4", "12", "30" }), prioritizedKey({ "30", "12", "4" }));
    EXPECT_EQ(prioritizedKey({}), QString());
}

TEST(ConversationListPolicy, IdentityHandlesLeaveGroupsOut)
{
    MessageConversation folded = row("lead", "+15550001111");
    folded.recent.consolidatedSiblings = { row("sib", "friend@example.com").recent };
    MessageConversation group = row("grp", "chat123");
    group.recent.isGroup = true;
    // isGroup is not set here, unlike above; the @g.us handle is that of a WhatsApp group, and it
    // must be left out all the same.
    MessageConversation waGroup = row("wag", "12036302@g.us");
    waGroup.recent.platform = Platform::WhatsApp;
    MessageConversation wa = row("wa", "15550002222@s.whatsapp.net");
    wa.recent.platform = Platform::WhatsApp;
    EXPECT_EQ(identityHandles({ folded.recent, group.recent, waGroup.recent, wa.recent }),
        (QStringList { "+15550001111", "friend@example.com", "15550002222@s.whatsapp.net" }));
}

TEST(ChipText, Labels)
{
    EXPECT_EQ(ChipText::countLabel(1, QString("draft")), "1 draft");
    EXPECT_EQ(ChipText::countLabel(2, QString("draft")), "2 drafts");
    EXPECT_EQ(ChipText::countLabel(3, QString("scheduled")), "3 scheduled");
    EXPECT_EQ(ChipText::countLabel(1, QString("sent")), "1 sent");
    EXPECT_EQ(ChipText::priorityHelp(1, "boss"), "Urgent priority: boss");
    // An empty reason leaves out the colon as well, while a level out of range gives no text even
    // with a reason.
    EXPECT_EQ(ChipText::priorityHelp(3, ""), "Elevated priority");
    EXPECT_EQ(ChipText::priorityAccessibleName(2), "Priority: High");
    EXPECT_TRUE(ChipText::priorityHelp(9, "x").isEmpty());
}

QList<QVariantMap> rowsOf(const QStringList &ids, const QString &tag = {})
{
    QList<QVariantMap> rows;
    for (const QString &id : ids)
        rows.append({ { "id", id }, { "tag", tag } });
    return rows;
}

TEST(ConversationListModel, AppliesANewListByIdWithoutAReset)
{
    ConversationListModel model;
    model.apply(rowsOf({ "a", "b", "c", "d" }));
    // The spies start after the first apply, so they count only what the later lists cause.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // From a b c d to d a e c: b is removed, leaving a c d; d moves to the top; e is inserted
    // before c. c also gets a new tag and is the one row whose data changed. Inserts are not
    // counted here, but the comparison of the rows below would show a missing e.
    QList<QVariantMap> next = rowsOf({ "d", "a", "e", "c" });
    next[3]["tag"] = "changed";
    model.apply(next);
    EXPECT_EQ(model.rows(), next);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1); // b
    EXPECT_EQ(moved.count(), 1); // d to the top
    EXPECT_EQ(changed.count(), 1); // c

    // The same list again: nothing differs, so the count of changes stays at 1.
    model.apply(next);
    EXPECT_EQ(changed.count(), 1);
    model.apply({});
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace zarvo
