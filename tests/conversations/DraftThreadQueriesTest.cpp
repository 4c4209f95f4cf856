/*
 * Checks what DraftThread derives from a list of drafts: sort times, the split into sent and
 * pending, counts, group detection, merged context messages and the choice of drafts for the
 * queue. Most of it rests on one time per draft, read from the sent text, else from the staging
 * text, else set in the distant past. The presence of a sent text, readable or not, is what makes
 * a draft sent. The drafts therefore mix good, broken and absent times, built from minute offsets
 * by the shared fixtures.
 */
#include "DraftFixtures.h"
#include "conversations/DraftThread.h"

#include <gtest/gtest.h>
#include <limits>

using namespace zarvo;
using namespace zarvo::testing;

namespace {

// The key is taken from the first draft before the list is moved into the thread; after the move
// the parameter can't be relied on. The list must not be empty, because constFirst() needs an
// element.
DraftThread threadOf(QList<Draft> drafts, Platform platform = Platform::IMessage)
{
    DraftThread t;
    t.id = DraftThread::threadKey(drafts.constFirst());
    t.platform = platform;
    t.drafts = std::move(drafts);
    return t;
}

// Sender and direction are the same for each message made here, so text and time are what tell
// them apart unless a test changes more.
ContextMessage context(const QString &body, std::optional<QString> sentAt, const QString &guid)
{
    ContextMessage m;
    m.guid = guid;
    m.body = body;
    m.sent_at = std::move(sentAt);
    m.sender_handle = QStringLiteral("+15551230000");
    return m;
}

} // namespace

TEST(DraftThreadQueries, SortDateFallsBackFromSentToStagedToTheDistantPast)
{
    Draft sent = draft("sent", "a@x.com", 10);
    sent.sent_at = stamp(50);
    Draft badSent = draft("badSent", "a@x.com", 20);
    badSent.sent_at = QStringLiteral("yesterday");
    // No minute makes the fixture write "not a date", so this draft has neither a sent nor a
    // readable staging time.
    Draft undated = draft("undated", "a@x.com", std::nullopt);
    Draft emptySent = draft("emptySent", "a@x.com", 30);
    // A null QString still fills the optional: the field is present but empty, which differs from
    // a draft without sent_at.
    emptySent.sent_at = QString();

    EXPECT_EQ(DraftThread::draftSortDate(sent), at(50));
    EXPECT_EQ(DraftThread::draftSortDate(badSent), at(20));
    EXPECT_EQ(DraftThread::draftSortDate(emptySent), at(30));
    // The bound is a thousand 365-day years before 1970, in milliseconds.
    EXPECT_LT(
        DraftThread::draftSortDate(undated), QDateTime::fromMSecsSinceEpoch(-1000LL * 86400 * 365 * 1000));

    // An empty `sent_at` still marks the draft sent; unparsable times order by staging.
    const DraftThread t = threadOf({ sent, undated, badSent, emptySent });
    // By time these are 20 and 30, taken from staging, and then 50, taken from sending.
    EXPECT_EQ(draftIds(t.sentDrafts()), (QStringList { "badSent", "emptySent", "sent" }));
    EXPECT_EQ(draftIds(t.pendingDrafts()), (QStringList { "undated" }));
}

// The key is the milliseconds of the date-time Draft::parseISO() reads from `sent_at`, else from
// `staged_at`, else the distant past, for every form of either text, read or refused.
TEST(DraftThreadQueries, SortKeyIsTheParsedSentElseStagedTime)
{
    // The forms press on the edges: fractions that need rounding, dates before 1970, the first and
    // last years, leap days and stray spaces. An offset can also move the year:
    // 2026-01-01T00:30:00.5+01:00 is 23:30:00.5 UTC on the last day of 2025.
    const QStringList texts = {
        QStringLiteral("2026-03-01T09:15:00Z"),
        QStringLiteral("2026-03-01T09:15:00.250Z"),
        QStringLiteral("2026-03-01T10:15:00+01:00"),
        QStringLiteral("2026-03-01T00:30:00-05:30"),
        QStringLiteral("2026-03-01T09:15:00-00:00"),
        QStringLiteral("2026-01-01T00:30:00.5+01:00"),
        QStringLiteral("2026-03-01T09:15:00.123456789Z"),
        QStringLiteral("2026-12-31T23:59:59.9995Z"),
        QStringLiteral("1969-12-31T23:59:59.0005Z"),
        QStringLiteral("0001-01-01T00:00:00Z"),
        QStringLiteral("9999-12-31T23:59:59.999Z"),
        QStringLiteral("2024-02-29T12:00:00Z"),
        QString(),
        QStringLiteral("yesterday"),
        QStringLiteral("2026-03-01"),
        QStringLiteral("2026-03-01 09:15:00Z"),
        QStringLiteral("2026-03-01T09:15:00"),
        QStringLiteral("2026-03-01T09:15:00+0100"),
        QStringLiteral("2026-03-01T09:15:00.Z"),
        QStringLiteral("2026-03-01T09:15:00.1234567890Z"),
        QStringLiteral("2026-02-30T09:15:00Z"),
        QStringLiteral("2025-02-29T09:15:00Z"),
        QStringLiteral("2026-03-01T24:00:00Z"),
        QStringLiteral("2026-03-01T09:15:60Z"),
        QStringLiteral("2026-03-01T09:15:00+24:00"),
        QStringLiteral("0000-03-01T09:15:00Z"),
        QStringLiteral(" 2026-03-01T09:15:00Z"),
        QStringLiteral("2026-03-01T09:15:00Z "),
        QStringLiteral("2026-03-01t09:15:00z"),
        QString::fromUtf8("2026-03-01T09:15:0\xd9\xa1Z"), // an Arabic-Indic digit
    };
    // A sent text that is present but can't be parsed falls through to the staging text, just like
    // a missing one.
    const auto reference = [](const Draft &d) {
        if (d.sent_at) {
            if (const std::optional<QDateTime> sent = Draft::parseISO(*d.sent_at))
                return sent->toMSecsSinceEpoch();
        }
        if (const std::optional<QDateTime> staged = Draft::parseISO(d.staged_at))
            return staged->toMSecsSinceEpoch();
        return std::numeric_limits<qint64>::min();
    };
    // The leading nullopt adds the unsent case, so the 30 staging texts are each paired with 31
    // sent values, 930 pairs in all.
    QList<std::optional<QString>> sentTexts { std::nullopt };
    for (const QString &text : texts)
        sentTexts.append(text);
    for (const QString &staged : texts) {
        for (const std::optional<QString> &sent : sentTexts) {
            Draft d = draft("d", "a@x.com", 0);
            d.staged_at = staged;
            d.sent_at = sent;
            EXPECT_EQ(DraftThread::draftSortKey(d), reference(d))
                << "staged " << qPrintable(staged) << ", sent " << qPrintable(sent.value_or("(none)"));
        }
    }

    // These expected values are worked out by hand, because the reference above shares parseISO()
    // with the rule it describes. 10:15:00.250 at +01:00 is 09:15:00.250 UTC, with the
    // milliseconds kept.
    Draft offset = draft("offset", "a@x.com", 0);
    offset.staged_at = QStringLiteral("2026-03-01T10:15:00.250+01:00");
    EXPECT_EQ(DraftThread::draftSortKey(offset),
        QDateTime(QDate(2026, 3, 1), QTime(9, 15, 0, 250), Qt::UTC).toMSecsSinceEpoch());
    offset.sent_at = QStringLiteral("not sent yet");
    EXPECT_EQ(DraftThread::draftSortKey(offset),
        QDateTime(QDate(2026, 3, 1), QTime(9, 15, 0, 250), Qt::UTC).toMSecsSinceEpoch());
    // One trailing space makes the staging text unreadable. The sent text is unreadable too, so
    // the key drops to the smallest qint64, ahead of any real date.
    offset.staged_at = QStringLiteral("2026-03-01T10:15:00.250+01:00 ");
    EXPECT_EQ(DraftThread::draftSortKey(offset), std::numeric_limits<qint64>::min());
}

TEST(DraftThreadQueries, PendingOrderCountsAndNewestDraft)
{
    Draft a = draft("a", "a@x.com", 5);
    Draft b = draft("b", "a@x.com", 5); // same instant as a, after it in the list
    Draft c = draft("c", "a@x.com", 1);
    // Being scheduled for minute 100 doesn't move the draft: it still sorts by its staging at
    // minute 1.
    c.scheduled_send_at = stamp(100);
    Draft sent = draft("sent", "a@x.com", 0);
    sent.sent_at = stamp(2);
    const DraftThread t = threadOf({ a, sent, b, c });

    // a and b tie at minute 5 and keep their list order, so the sort has to be stable.
    EXPECT_EQ(draftIds(t.pendingDrafts()), (QStringList { "c", "a", "b" }));
    EXPECT_EQ(t.newestDraft().id, "a"); // first of the latest date
    // a and b are counted here; c is scheduled and counted separately, and the sent draft is in
    // neither count.
    EXPECT_EQ(t.draftCount(), 2);
    EXPECT_EQ(t.scheduledCount(), 1);

    Draft later = draft("later", "a@x.com", 6);
    EXPECT_EQ(threadOf({ a, b, later }).newestDraft().id, "later");

    // All sent: nothing pending, nothing counted.
    Draft s1 = sent;
    s1.id = "s1";
    // A sent draft that still has a scheduled time counts as sent and not as scheduled.
    s1.scheduled_send_at = stamp(3);
    const DraftThread allSent = threadOf({ sent, s1 });
    EXPECT_TRUE(allSent.pendingDrafts().isEmpty());
    EXPECT_EQ(allSent.draftCount(), 0);
    EXPECT_EQ(allSent.scheduledCount(), 0);
    EXPECT_EQ(allSent.sentDrafts().size(), 2);
}

TEST(DraftThreadQueries, GroupConversationOnlyForWhatsAppGroupIds)
{
    // Whitespace around the handle is ignored, but the group suffix must be in lower case. On
    // iMessage no handle here counts as a group, not even one with the WhatsApp suffix.
    const struct {
        Platform platform;
        const char *handle;
        bool group;
    } cases[] = {
        { Platform::WhatsApp, " 120363042@g.us\n", true },
        { Platform::WhatsApp, "15551230000@s.whatsapp.net", false },
        { Platform::WhatsApp, "120363042@G.US", false },
        { Platform::IMessage, "120363042@g.us", false },
        { Platform::IMessage, "imessage-group:chat123", false },
    };
    for (const auto &c : cases) {
        const DraftThread t = threadOf({ draft("d", c.handle, 1, c.platform) }, c.platform);
        EXPECT_EQ(t.isGroupConversation(), c.group) << c.handle;
    }
    // The newest draft decides.
    const DraftThread mixed = threadOf({ draft("old", "1@g.us", 1, Platform::WhatsApp),
                                           draft("new", "1@s.whatsapp.net", 2, Platform::WhatsApp) },
        Platform::WhatsApp);
    EXPECT_FALSE(mixed.isGroupConversation());
}

TEST(DraftThreadQueries, ContextMessagesOnceEachDatedFirst)
{
    Draft first = draft("first", "a@x.com", 1);
    first.context_messages = QList<ContextMessage> { context("undated one", std::nullopt, "u1"),
        context("late", stamp(30), "g1"), context("early", stamp(10), "g2") };
    Draft second = draft("second", "a@x.com", 2);
    // The same message as "late" under another guid, and a second undated message.
    second.context_messages = QList<ContextMessage> { context("late", stamp(30), "other-guid"),
        context("undated two", std::nullopt, "u2"), context("middle", stamp(20), "g3") };
    // A draft without context messages sits between the other two and must simply be passed over.
    Draft none = draft("none", "a@x.com", 3);

    const QList<ContextMessage> messages = threadOf({ first, none, second }).contextMessages();
    QStringList bodies;
    for (const ContextMessage &m : messages)
        bodies.append(*m.body);
    // Six messages go in and "late" is there twice, so five remain. The dated ones run by time,
    // 10, 20, 30; the undated ones follow in the order they were met.
    EXPECT_EQ(bodies, (QStringList { "early", "middle", "late", "undated one", "undated two" }));
    EXPECT_EQ(messages.at(2).guid, "g1"); // taken from the first draft

    // Direction is part of a message's identity.
    Draft mine = draft("mine", "a@x.com", 4);
    ContextMessage fromMe = context("late", stamp(30), "g9");
    fromMe.from_me = true;
    mine.context_messages = QList<ContextMessage> { fromMe };
    // Three messages from the first draft and one with the same text and time but sent by me make
    // four.
    EXPECT_EQ(threadOf({ first, mine }).contextMessages().size(), 4);
}

TEST(DraftThreadQueries, QueueKeepsWaitingDraftsAndTheirRecentlySentNeighbours)
{
    // Now is thirty days after the staging times, so waiting drafts must qualify whatever their
    // age; recent sending matters for sent drafts alone.
    const QDateTime now = at(0).addDays(30);
    const auto sentAgo = [&](const QString &id, const QString &handle, qint64 seconds,
                             Platform platform = Platform::IMessage) {
        Draft d = draft(id, handle, 0, platform);
        d.sent_at = now.addSecs(-seconds).toString(Qt::ISODate);
        return d;
    };
    const Draft waiting = draft("waiting", "Ann@x.com", 10);
    Draft scheduled = draft("scheduled", "bob@x.com", 10);
    scheduled.scheduled_send_at = stamp(99);
    Draft badSent = draft("badSent", "ann@x.com", 5);
    badSent.sent_at = QStringLiteral("garbage");

    // A draft sent exactly the window's length ago is out, and one second less is in. Ann's handle
    // is matched whatever its case, but the WhatsApp draft belongs to another conversation.
    // badSent is marked sent, so it isn't waiting, and its unreadable time doesn't bring it into
    // the window.
    const QList<Draft> all = {
        sentAgo("edge", "ann@x.com", DraftThread::kQueueSentWindowSeconds),
        sentAgo("inside", "ANN@x.com", DraftThread::kQueueSentWindowSeconds - 1),
        sentAgo("otherPlatform", "ann@x.com", 60, Platform::WhatsApp),
        waiting,
        sentAgo("bobSent", "bob@x.com", 60),
        scheduled,
        badSent,
        sentAgo("stranger", "carl@x.com", 60),
    };
    // Bob's one unsent draft is scheduled, so leaving scheduled drafts out also removes his
    // recently sent one, which has nothing waiting beside it.
    EXPECT_EQ(draftIds(DraftThread::queueDrafts(all, now, DraftThread::QueueScope::ExcludingScheduled)),
        (QStringList { "inside", "waiting" }));
    // The result keeps the order of the input and isn't sorted by time: "inside" comes before
    // "waiting" because it does in the list.
    EXPECT_EQ(draftIds(DraftThread::queueDrafts(all, now, DraftThread::QueueScope::IncludingScheduled)),
        (QStringList { "inside", "waiting", "bobSent", "scheduled" }));

    // A recently sent draft can't put a conversation in the queue by itself, in either scope.
    const QList<Draft> sentOnly = { sentAgo("s", "ann@x.com", 60) };
    for (const auto scope :
        { DraftThread::QueueScope::IncludingScheduled, DraftThread::QueueScope::ExcludingScheduled }) {
        EXPECT_TRUE(DraftThread::queueDrafts(sentOnly, now, scope).isEmpty());
        EXPECT_TRUE(DraftThread::queueDrafts({}, now, scope).isEmpty());
    }
}
