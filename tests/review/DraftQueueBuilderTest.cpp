/*
 * Runs a builder that keeps its queue of conversations between updates against
 * DraftsPaneModel::queueThreads, which groups the same drafts from nothing. The first test applies
 * a chain of changes to one list and one time, and after each it compares the queues and the set
 * of conversations made again. The second looks at ownership: which draft records the kept queue
 * points to, and whether replaced ones are freed.
 */
#include "review/DraftQueueBuilder.h"

#include "review/DraftsPaneModel.h"

#include <QSet>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zarvo;

namespace {

// The draft a0 was sent on June 4 at 10:00, six days and two hours before this, so it still shows.
// The step that adds a day makes it seven days and two hours, and only its conversation is made
// again.
const QDateTime kQueueNow(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

Draft draft(const QString &id, const QString &handle, const QString &stagedAt, const QString &body = QStringLiteral("hi"))
{
    Draft d;
    d.id = id;
    d.to_handle = handle;
    d.body = body;
    d.staged_at = stagedAt;
    return d;
}

// Store order: newest first, as the store publishes.
QList<Draft> startingDrafts()
{
    Draft sentRecently = draft(QStringLiteral("a0"), QStringLiteral("+1555"), QStringLiteral("2026-06-01T10:00:00Z"));
    sentRecently.sent_at = QStringLiteral("2026-06-04T10:00:00Z");
    Draft named = draft(QStringLiteral("c1"), QStringLiteral("+1777"), QStringLiteral("2026-06-08T10:00:00Z"));
    named.to_handle_name = QStringLiteral("bea");
    // Staged at the same instant as c1, so the time alone cannot order the two conversations.
    Draft tie = draft(QStringLiteral("d1"), QStringLiteral("+1888"), QStringLiteral("2026-06-08T10:00:00Z"));
    tie.to_handle_name = QStringLiteral("Adam");
    Draft whatsApp = draft(QStringLiteral("w1"), QStringLiteral("4915550001@s.whatsapp.net"),
        QStringLiteral("2026-06-07T10:00:00.250Z"));
    whatsApp.platform = Platform::WhatsApp;
    // Three of these share +1555, which leaves six conversations. The one whose staged time is not
    // a date is still among them.
    return {
        draft(QStringLiteral("a2"), QStringLiteral("+1555"), QStringLiteral("2026-06-09T11:00:00Z")),
        draft(QStringLiteral("b1"), QStringLiteral("+1666"), QStringLiteral("2026-06-09T10:00:00Z")),
        named,
        tie,
        draft(QStringLiteral("a1"), QStringLiteral("+1555"), QStringLiteral("2026-06-08T09:00:00Z")),
        whatsApp,
        draft(QStringLiteral("u1"), QStringLiteral("+1999"), QStringLiteral("not a date")),
        sentRecently,
    };
}

// Points into the list itself, so a step can edit the draft in place; the pointer lasts only until
// the list changes size. The steps use it unchecked, so the id they name must still be listed.
Draft *find(QList<Draft> &drafts, const char *id)
{
    for (Draft &d : drafts) {
        if (d.id == QLatin1String(id))
            return &d;
    }
    return nullptr;
}

// A QSet has no fixed order, so it is sorted before being compared with a written list.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// A run of publications, each a change of the list or of the time: after every one the kept
// queue equals the queue grouped afresh, and exactly the touched conversations were made again.
TEST(DraftQueueBuilderTest, EveryUpdateEqualsTheQueueGroupedAfresh)
{
    struct Step {
        const char *name;
        std::function<void(QList<Draft> &, QDateTime &)> change;
        QStringList remade;
        bool allKept = false; // every conversation kept, in its place
    };
    // Makes drafts equal in value whose body has storage of its own. A builder that told changes
    // by shared storage would take every conversation for a new one here.
    const auto readAgain = [](QList<Draft> &l, QDateTime &) {
        QList<Draft> copy;
        for (const Draft &d : l) {
            Draft fresh = d;
            fresh.body = QString(d.body.constData(), d.body.size()); // not shared
            copy.append(fresh);
        }
        l = copy;
    };
    // Each step works on what the earlier ones left, so their order matters. Scheduling b1 takes
    // its conversation out of the queue: nothing is made again, yet the queue is not unchanged.
    // Editing b1 while it is out touches nothing, and clearing the schedule brings the
    // conversation back as a new one.
    const Step steps[] = {
        { "an edit of one draft", [](QList<Draft> &l, QDateTime &) { find(l, "b1")->body = QStringLiteral("edited"); },
            { QStringLiteral("imessage|+1666") } },
        { "the same drafts read again from disk", readAgain, {}, true },
        { "one of two waiting drafts sent",
            [](QList<Draft> &l, QDateTime &) { find(l, "a1")->sent_at = QStringLiteral("2026-06-10T11:00:00Z"); },
            { QStringLiteral("imessage|+1555") } },
        { "a conversation's only waiting draft scheduled",
            [](QList<Draft> &l, QDateTime &) { find(l, "b1")->scheduled_send_at = QStringLiteral("2026-06-11T10:00:00Z"); },
            {} },
        { "the scheduled draft edited", [](QList<Draft> &l, QDateTime &) { find(l, "b1")->body = QStringLiteral("later"); },
            {}, true },
        { "the same drafts and the scheduled one read again", readAgain, {}, true },
        { "its schedule cleared", [](QList<Draft> &l, QDateTime &) { find(l, "b1")->scheduled_send_at.reset(); },
            { QStringLiteral("imessage|+1666") } },
        { "a new conversation",
            [](QList<Draft> &l, QDateTime &) {
                l.prepend(draft(QStringLiteral("e1"), QStringLiteral("+2000"), QStringLiteral("2026-06-10T11:30:00Z")));
            },
            { QStringLiteral("imessage|+2000") } },
        { "an autosave draft", [](QList<Draft> &l, QDateTime &) {
                // Newest of all and addressed to a listed conversation, so it would show there if
                // its source did not mark it as an autosave.
                Draft autosave = draft(QStringLiteral("z1"), QStringLiteral("+1777"), QStringLiteral("2026-06-10T11:40:00Z"));
                autosave.source = QStringLiteral("Zarvo composer");
                l.prepend(autosave);
            },
            {}, true },
        { "a tie renamed so that it sorts first",
            [](QList<Draft> &l, QDateTime &) { find(l, "c1")->to_handle_name = QStringLiteral("aaron"); },
            { QStringLiteral("imessage|+1777") } },
        { "a draft removed", [](QList<Draft> &l, QDateTime &) { l.removeIf([](const Draft &d) { return d.id == QLatin1String("d1"); }); },
            {} },
        { "the week after a send passes",
            [](QList<Draft> &, QDateTime &now) { now = now.addDays(1); },
            { QStringLiteral("imessage|+1555") } },
        { "the same id in both folders",
            [](QList<Draft> &l, QDateTime &) {
                // A copy taken before the append, with w1's id but another platform and handle.
                // Only the new conversation may be made again, so an id alone cannot tell two
                // drafts apart.
                Draft twin = *find(l, "w1");
                twin.platform.reset();
                twin.to_handle = QStringLiteral("+3000");
                l.append(twin);
            },
            { QStringLiteral("imessage|+3000") } },
        { "nothing left waiting", [](QList<Draft> &l, QDateTime &) {
                for (Draft &d : l)
                    d.sent_at = QStringLiteral("2026-06-11T09:00:00Z");
            },
            {} },
    };

    QList<Draft> drafts = startingDrafts();
    QDateTime now = kQueueNow;
    DraftQueueBuilder builder;
    ASSERT_EQ(builder.update(drafts, now), DraftsPaneModel::queueThreads(drafts, now));
    ASSERT_EQ(builder.threads().size(), 6);
    for (const Step &step : steps) {
        step.change(drafts, now);
        const QList<DraftThread> &threads = builder.update(drafts, now);
        EXPECT_EQ(threads, DraftsPaneModel::queueThreads(drafts, now)) << step.name;
        // Conversations that left are not in this set: removing d1 ends +1888 and the step expects
        // nothing.
        EXPECT_EQ(sorted(builder.changedThreads()), step.remade) << step.name;
        EXPECT_EQ(builder.unchanged(), step.allKept) << step.name;
    }
    EXPECT_TRUE(builder.threads().isEmpty());
}

// The queue holds the published records, not copies of its own: the same drafts read again as
// new records are held as those from then on, and the records they replace are let go.
TEST(DraftQueueBuilderTest, ThreadsHoldThePublishedRecordsAndLetTheOldOnesGo)
{
    // Collects addresses, not values, because equal drafts in different records have to be told
    // apart here.
    const auto recordsOf = [](const DraftList &drafts) {
        QSet<const Draft *> records;
        for (const DraftList::Record &record : drafts.records())
            records.insert(record.get());
        return records;
    };
    const auto heldBy = [&](const QList<DraftThread> &threads) {
        QSet<const Draft *> held;
        for (const DraftThread &thread : threads)
            held.unite(recordsOf(thread.drafts));
        return held;
    };
    DraftList published = startingDrafts();
    DraftQueueBuilder builder;
    builder.update(published, kNow);
    ASSERT_FALSE(builder.threads().isEmpty());
    // A subset test: each record the queue holds must be a published one, while the queue may
    // leave published ones out.
    EXPECT_TRUE(recordsOf(published).contains(heldBy(builder.threads())));

    // Weak pointers watch the first records without keeping them alive. They are taken before the
    // list is replaced, while the records still exist.
    const std::vector<std::weak_ptr<const Draft>> superseded(
        published.records().cbegin(), published.records().cend());
    published = startingDrafts(); // the same drafts read again: equal values, new records
    builder.update(published, kNow);
    // Equal values mean no change to report, but the builder still has to swap its records for the
    // new ones.
    EXPECT_TRUE(builder.unchanged());
    EXPECT_TRUE(recordsOf(published).contains(heldBy(builder.threads())));
    // The published list let these go when it was assigned, so a record still alive here would be
    // one the builder had kept.
    for (const auto &record : superseded)
        EXPECT_TRUE(record.expired());
}

} // namespace
