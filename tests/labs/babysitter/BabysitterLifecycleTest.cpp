/*
 * Takes a babysitting request through its life in a store kept in a temporary home: created over
 * an ordered list of sitters, prepared, staged as a draft, marked sent, answered, then moved to
 * the next sitter or closed. LifecycleFixture supplies the roster and shortcuts for these calls,
 * and the tests read the effects back from the request, its outreaches and the sitters'
 * statistics. The calls build on one another: a draft is recorded against a prepared outreach, and
 * a send is matched by its draft ID. Times are passed in, so deadlines and response times can be
 * worked out by hand. The last test uses the statistics type without a store.
 */
#include "labs/babysitter/BabysitterStore.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A now with no fraction of a second; the test that checks rounding builds its own times with
// milliseconds.
const QDateTime kLifecycleNow(QDate(2026, 3, 2), QTime(10, 0, 0), Qt::UTC);
using Kind = BabysitterStoreError::Kind;

// Some tests pass the sitter's ID for both arguments, and recordDraft accepts that as well as the
// profile's own handle.
BabysitterMessageTarget target(const QString &sitter, const QString &handle)
{
    BabysitterMessageTarget t;
    t.sitterID = sitter;
    t.sitterHandle = handle;
    return t;
}

ContactMatch lifecycleMatch(const QString &name, const QString &best)
{
    ContactMatch m;
    m.name = name;
    m.bestHandle = best;
    return m;
}

// A roster of two sitters and, once asked for, a request over both.
struct LifecycleFixture {
    // Must stay declared before the store, whose initializer asks it for a path; members are built
    // in this order and destroyed in reverse.
    TempHome home;
    BabysitterStore store { home.file(".orrin-mcp/babysitter.json") };
    // A sitter's ID is the key derived from the handle, not the handle itself: +15550100001 is
    // found under 5550100001.
    const QString ana = "5550100001";
    const QString bea = "5550100002";

    LifecycleFixture()
    {
        (void)store.addContact(lifecycleMatch("Ana Lima", "+15550100001"), std::nullopt, kLifecycleNow);
        (void)store.addContact(lifecycleMatch("Bea Stone", "+15550100002"), std::nullopt, kLifecycleNow);
    }
    // Makes a request that must succeed. The store allows one active request at a time, so a test
    // calling this twice has to close the first one in between.
    BabysitterRequest request(QStringList ids = {}, const std::optional<BabysitterContactSnapshot> &partner = std::nullopt)
    {
        // An empty list stands for both sitters, Ana first, so the store's own handling of an
        // empty list cannot be tested through this helper.
        if (ids.isEmpty())
            ids = { ana, bea };
        // The start is 172,800 seconds ahead, inside the 86,401 to 604,800 band, so requests made
        // here get a reply timeout of 120 minutes.
        auto made = store.createRequest(kLifecycleNow.addDays(2), kLifecycleNow.addDays(2).addSecs(4 * 3600),
            " Two kids ", partner, ids, kLifecycleNow);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns one. If the store did refuse, std::get on the next line would
        // throw and the test would still fail.
        EXPECT_TRUE(std::holds_alternative<BabysitterRequest>(made));
        return std::get<BabysitterRequest>(made);
    }
    BabysitterStore::Prepared prepare(const QDateTime &at = kLifecycleNow)
    {
        auto p = store.prepareNextOutreach(at);
        EXPECT_TRUE(std::holds_alternative<BabysitterStore::Prepared>(p));
        return std::get<BabysitterStore::Prepared>(p);
    }
    // Prepares the current sitter's ask and stages it as the given draft.
    BabysitterStore::Prepared stage(const QString &draftID)
    {
        // The IDs and the target come from what prepare returned, so the draft lands on whichever
        // sitter is current: Ana at first, Bea once Ana has declined.
        const auto p = prepare();
        EXPECT_FALSE(store.recordDraft(p.request.id, p.outreach.id, draftID,
            target(p.profile.id(), p.profile.sitterHandle()), kLifecycleNow));
        return p;
    }
    // Valid only while a request is active, since the optional is dereferenced unchecked. Once a
    // request is exhausted or cancelled, read it through database().requests instead.
    BabysitterRequest active() const { return *store.activeRequest(); }
    BabysitterOutreach outreach(const QString &id) const
    {
        // Searches closed requests too, so an outreach can still be examined after its request has
        // been cancelled or exhausted. An unknown ID gives a default outreach, not a failure.
        for (const auto &q : store.database().requests)
            for (const auto &o : q.outreaches)
                if (o.id == id)
                    return o;
        return {};
    }
};

TEST(BabysitterLifecycle, TheReplyTimeoutFollowsTheLeadTimeAtItsEdges)
{
    // Each upper edge belongs to the shorter timeout: exactly one day (86,400 s) gives 30 minutes
    // and one second more gives 120; seven days (604,800 s) gives 120 and one second more gives
    // 240. A start already past counts as the shortest lead.
    const std::pair<qint64, qint64> cases[] = { { -3600, 30 }, { 0, 30 }, { 86'400, 30 }, { 86'401, 120 },
        { 604'800, 120 }, { 604'801, 240 } };
    for (const auto &[lead, minutes] : cases)
        EXPECT_EQ(BabysitterStore::replyTimeoutMinutes(kLifecycleNow.addSecs(lead), kLifecycleNow), minutes)
            << lead;
}

TEST(BabysitterLifecycle, CreatingARequestChecksInOrder)
{
    LifecycleFixture f;
    // The sixth argument is the active flag. Bea stays in the roster but is inactive from here on,
    // which the second refusal and the partner case both rely on.
    ASSERT_FALSE(f.store.updateProfile(f.bea, "", {}, "", std::nullopt, false, kLifecycleNow));
    BabysitterContactSnapshot partner;
    partner.canonicalKey = f.bea;
    const struct {
        const char *what;
        QDateTime starts, ends;
        QStringList ids;
        std::optional<BabysitterContactSnapshot> partner;
        Kind error;
    } refusals[] = {
        { "end equals start", kLifecycleNow.addDays(1), kLifecycleNow.addDays(1), { f.ana }, std::nullopt,
            Kind::invalidDateRange },
        { "only inactive or unknown", kLifecycleNow.addDays(1), kLifecycleNow.addDays(2), { f.bea, "nobody" },
            std::nullopt, Kind::noActiveSitters },
        { "partner is a kept sitter", kLifecycleNow.addDays(1), kLifecycleNow.addDays(2), { f.ana },
            [&] {
                BabysitterContactSnapshot s;
                s.canonicalKey = f.ana;
                return s;
            }(),
            Kind::partnerMatchesSitter },
    };
    // Each row has a single reason to be refused, and the rows share one store. A request created
    // by mistake would stay active and disturb the rows after it, hence the check for an empty
    // list after the loop.
    for (const auto &c : refusals) {
        const auto made = f.store.createRequest(c.starts, c.ends, "", c.partner, c.ids, kLifecycleNow);
        ASSERT_TRUE(std::holds_alternative<BabysitterStoreError>(made)) << c.what;
        EXPECT_EQ(std::get<BabysitterStoreError>(made).kind, c.error) << c.what;
    }
    EXPECT_TRUE(f.store.database().requests.isEmpty());
    // An inactive sitter who is also the partner is dropped before the partner check.
    const auto made = f.store.createRequest(kLifecycleNow.addDays(1), kLifecycleNow.addDays(2), " x ",
        partner, { f.bea, f.ana, f.ana }, kLifecycleNow);
    // Bea is filtered out first, which leaves Ana twice and no sitter equal to the partner.
    // Checking the partner against the unfiltered list would refuse this request.
    ASSERT_TRUE(std::holds_alternative<BabysitterRequest>(made));
    const auto &request = std::get<BabysitterRequest>(made);
    EXPECT_EQ(request.orderedSitterIDs, QStringList({ f.ana, f.ana })) << "order and repeats kept";
    EXPECT_EQ(request.note, "x");
    EXPECT_EQ(request.replyTimeoutMinutes, 30) << "a start exactly a day ahead";
    EXPECT_EQ(request.status, BabysitterRequestStatus::draft);
    const auto second = f.store.createRequest(
        kLifecycleNow.addDays(1), kLifecycleNow.addDays(2), "", std::nullopt, { f.ana }, kLifecycleNow);
    EXPECT_EQ(std::get<BabysitterStoreError>(second).kind, Kind::activeRequestExists);
    // Cancelling frees the single active slot but keeps the old request in the database, so the
    // third request shares the list with it and must come first.
    ASSERT_FALSE(f.store.cancelActiveRequest(kLifecycleNow));
    const auto third = f.store.createRequest(
        kLifecycleNow.addDays(1), kLifecycleNow.addDays(2), "", std::nullopt, { f.ana }, kLifecycleNow);
    ASSERT_TRUE(std::holds_alternative<BabysitterRequest>(third));
    EXPECT_EQ(f.store.database().requests.first().id, std::get<BabysitterRequest>(third).id) << "newest first";
}

// Preparing is repeatable: while the current sitter's ask is open, the store hands back the same
// outreach instead of adding another. That is what lets a draft be replaced without counting the
// sitter as asked twice.
TEST(BabysitterLifecycle, PreparingTwiceGivesOneOutreachAndRestagingCountsOneAsk)
{
    LifecycleFixture f;
    f.request();
    const auto first = f.prepare();
    const auto second = f.prepare();
    EXPECT_EQ(first.outreach.id, second.outreach.id);
    EXPECT_EQ(f.active().outreaches.size(), 1);
    EXPECT_EQ(first.outreach.outcome, BabysitterOutcome::asked);

    ASSERT_FALSE(
        f.store.recordDraft(first.request.id, first.outreach.id, "d1", target(f.ana, f.ana), kLifecycleNow));
    EXPECT_EQ(f.active().status, BabysitterRequestStatus::waiting) << "waiting from staging on";
    // Matched by draft ID alone. The ask is now waiting on a sent message, yet it can still be
    // prepared and staged again.
    f.store.markOutreachSent("d1", kLifecycleNow.addSecs(60), kLifecycleNow);
    EXPECT_EQ(f.prepare().outreach.id, first.outreach.id) << "a waiting ask is the one to stage again";
    ASSERT_FALSE(
        f.store.recordDraft(first.request.id, first.outreach.id, "d2", target(f.ana, f.ana), kLifecycleNow));
    // The new draft replaces "d1" on the same outreach and takes its status back from waiting to
    // staged.
    EXPECT_EQ(f.outreach(first.outreach.id).draftID, "d2");
    EXPECT_EQ(f.outreach(first.outreach.id).status, BabysitterOutreachStatus::staged);
    EXPECT_EQ(f.store.profile(f.ana)->stats.asksSent, 1) << "one ask per outreach";
    // The request is looked up before the outreach, so a wrong request ID is reported as such even
    // though the outreach ID exists.
    EXPECT_EQ(f.store.recordDraft("nope", first.outreach.id, "d3", target(f.ana, f.ana), kLifecycleNow)->kind,
        Kind::requestNotFound);
    EXPECT_EQ(f.store.recordDraft(first.request.id, "nope", "d3", target(f.ana, f.ana), kLifecycleNow)->kind,
        Kind::outreachNotFound);
}

// Ana was active when the request was made, so she is still its current sitter. Preparing then
// fails instead of passing over her to Bea, who is active.
TEST(BabysitterLifecycle, ADeactivatedCurrentSitterCannotBePrepared)
{
    LifecycleFixture f;
    f.request();
    ASSERT_FALSE(f.store.updateProfile(f.ana, "", {}, "", std::nullopt, false, kLifecycleNow));
    const auto p = f.store.prepareNextOutreach(kLifecycleNow);
    ASSERT_TRUE(std::holds_alternative<BabysitterStoreError>(p));
    EXPECT_EQ(std::get<BabysitterStoreError>(p).description(), "Babysitter not found.");
}

TEST(BabysitterLifecycle, SendAnswerAndAdvance)
{
    LifecycleFixture f;
    f.request();
    const auto p = f.stage("d1");
    // The 400 ms are there to show in the results: the deadline is two hours later with its
    // fraction kept, 12:00:00.400.
    const QDateTime sent(QDate(2026, 3, 2), QTime(10, 0, 0, 400), Qt::UTC);
    f.store.markOutreachSent("d1", sent, kLifecycleNow);
    const BabysitterOutreach waiting = f.outreach(p.outreach.id);
    EXPECT_EQ(waiting.status, BabysitterOutreachStatus::waiting);
    EXPECT_EQ(waiting.deadlineAt, BabysitterStore::timestamp(sent.addSecs(120 * 60)));

    const QDateTime answered(QDate(2026, 3, 2), QTime(10, 7, 30, 900), Qt::UTC);
    ASSERT_FALSE(f.store.recordOutcome(p.request.id, p.outreach.id, BabysitterOutcome::declined, answered));
    // From 10:00:00.400 to 10:07:30.900 is 450.5 seconds, stored as 451. The same rounded number
    // goes into the sitter's statistics, so the two agree.
    EXPECT_EQ(f.outreach(p.outreach.id).responseSeconds, 451.0) << "450.5 s rounds away from zero";
    EXPECT_EQ(f.active().currentIndex, 1);
    // Bea is next and has not been asked yet, so the request goes back to draft instead of staying
    // in waiting.
    EXPECT_EQ(f.active().status, BabysitterRequestStatus::draft);
    const auto stats = f.store.profile(f.ana)->stats;
    EXPECT_EQ(stats.declines, 1);
    EXPECT_EQ(stats.responseTimesSeconds, QList<double> { 451 });
    EXPECT_EQ(stats.recentOutcomes.first().outcome, BabysitterOutcome::declined);

    // The last sitter's decline exhausts the request and leaves the index on that sitter.
    const auto q = f.stage("d2");
    // Bea's draft is staged but never marked sent, so there is no start to measure from. The
    // answer time, an hour earlier than Ana's, therefore has no effect on the response time.
    ASSERT_FALSE(f.store.recordOutcome(q.request.id, q.outreach.id, BabysitterOutcome::declined, answered.addSecs(-3600)));
    EXPECT_EQ(f.outreach(q.outreach.id).responseSeconds, std::nullopt) << "never sent: no response time";
    EXPECT_FALSE(f.store.activeRequest());
    EXPECT_EQ(f.store.database().requests.first().status, BabysitterRequestStatus::exhausted);
    EXPECT_EQ(f.store.database().requests.first().currentIndex, 1);
}

// Runs each outcome in a fresh fixture, as an outcome changes the request for whatever follows.
// Declined and timed out lead to draft only because Bea remains; a decline from the last sitter
// exhausts the request instead.
TEST(BabysitterLifecycle, OutcomesSetTheStatusesOfTheirTable)
{
    const struct {
        BabysitterOutcome outcome;
        BabysitterOutreachStatus outreach;
        BabysitterRequestStatus request;
    } cases[] = {
        { BabysitterOutcome::asked, BabysitterOutreachStatus::waiting, BabysitterRequestStatus::waiting },
        { BabysitterOutcome::accepted, BabysitterOutreachStatus::accepted, BabysitterRequestStatus::confirmed },
        { BabysitterOutcome::declined, BabysitterOutreachStatus::declined, BabysitterRequestStatus::draft },
        { BabysitterOutcome::timedOut, BabysitterOutreachStatus::timedOut, BabysitterRequestStatus::draft },
        { BabysitterOutcome::cancelled, BabysitterOutreachStatus::cancelled, BabysitterRequestStatus::cancelled },
        { BabysitterOutcome::needsUser, BabysitterOutreachStatus::needsUser, BabysitterRequestStatus::needsUser },
    };
    for (const auto &c : cases) {
        LifecycleFixture f;
        f.request();
        const auto p = f.stage("d1");
        const QDateTime sent = kLifecycleNow.addSecs(10);
        f.store.markOutreachSent("d1", sent, kLifecycleNow);
        // The answer is dated five seconds before the send. The difference of -5 is raised to 0,
        // not stored as negative or left out.
        ASSERT_FALSE(f.store.recordOutcome(p.request.id, p.outreach.id, c.outcome, sent.addSecs(-5)));
        EXPECT_EQ(f.outreach(p.outreach.id).status, c.outreach) << toString(c.outcome).toStdString();
        EXPECT_EQ(f.outreach(p.outreach.id).responseSeconds, 0.0) << "an answer before the send counts 0";
        EXPECT_EQ(f.store.database().requests.first().status, c.request) << toString(c.outcome).toStdString();
    }
}

TEST(BabysitterLifecycle, ALateSendLeavesAClosedAskAndItsRequestAlone)
{
    // The ask is answered from its staged state; its stale draft goes out afterwards.
    LifecycleFixture f;
    f.request();
    const auto p = f.stage("d1");
    ASSERT_FALSE(f.store.recordOutcome(
        p.request.id, p.outreach.id, BabysitterOutcome::declined, kLifecycleNow.addSecs(30)));
    // A copy of the whole database, so the comparisons below catch a change to any compared field,
    // including the statistics and the next sitter's state.
    const BabysitterDatabase before = f.store.database();
    f.store.markOutreachSent("d1", kLifecycleNow.addSecs(60), kLifecycleNow.addSecs(60));
    EXPECT_EQ(f.store.database(), before) << "the declined ask stays declined, the request stays on the next sitter";
    EXPECT_EQ(f.active().currentIndex, 1);
    // An unknown draft ID is ignored in the same way: the call returns nothing and the data stays
    // equal to the copy.
    f.store.markOutreachSent("unknown", kLifecycleNow, kLifecycleNow);
    EXPECT_EQ(f.store.database(), before);
}

TEST(BabysitterLifecycle, CancellingClosesOnlyTheLatestOpenAsk)
{
    LifecycleFixture f;
    f.request();
    // This request was never prepared, so it has no outreach to close and Ana's cancellation count
    // must stay at 0.
    ASSERT_FALSE(f.store.cancelActiveRequest(kLifecycleNow));
    EXPECT_EQ(f.store.profile(f.ana)->stats.cancellations, 0) << "no open ask: no statistics";
    EXPECT_EQ(f.store.cancelActiveRequest(kLifecycleNow)->kind, Kind::requestNotFound);

    f.request();
    const auto p = f.stage("d1");
    ASSERT_FALSE(f.store.cancelActiveRequest(kLifecycleNow.addSecs(5)));
    const BabysitterOutreach o = f.outreach(p.outreach.id);
    EXPECT_EQ(o.status, BabysitterOutreachStatus::cancelled);
    EXPECT_EQ(o.outcome, BabysitterOutcome::cancelled);
    // Cancelling sets the status and the outcome but leaves the resolution time empty, so code
    // reading a closed ask cannot count on that time being there.
    EXPECT_FALSE(o.resolvedAt);
    EXPECT_EQ(f.store.profile(f.ana)->stats.cancellations, 1);
}

TEST(BabysitterStats, CountsResponseTimesAndRecentOutcomes)
{
    BabysitterStats s;
    BabysitterOutcomeRecord r;
    r.recordedAt = "2026-01-01T00:00:00.000Z";
    r.outcome = BabysitterOutcome::accepted;
    // The second argument caps the list of recent outcomes. The counter and the last accepted time
    // are updated from the same record.
    s.record(r, 20);
    EXPECT_EQ(s.accepts, 1);
    EXPECT_EQ(s.lastAcceptedAt, r.recordedAt);
    EXPECT_TRUE(s.responseTimesSeconds.isEmpty());
    r.outcome = BabysitterOutcome::needsUser;
    s.record(r, 20);
    EXPECT_EQ(s.recentOutcomes.size(), 2);
    // One accept, one needsUser and 25 time-outs make 27 records. The newest goes in front and the
    // list is cut to 20, so IDs 24 down to 5 remain and the first two records are gone.
    for (int i = 0; i < 25; ++i) {
        r.outcome = BabysitterOutcome::timedOut;
        r.id = QString::number(i);
        s.record(r, 20);
    }
    EXPECT_EQ(s.recentOutcomes.size(), 20);
    EXPECT_EQ(s.recentOutcomes.first().id, "24");
    EXPECT_TRUE(s.responseTimesSeconds.isEmpty()) << "a time-out adds no response time";

    BabysitterStats times;
    // Negative and not-a-number values are dropped without an error, while 0 is a valid response
    // time and is kept.
    times.appendResponseTime(-5);
    times.appendResponseTime(std::nan(""));
    times.appendResponseTime(0);
    EXPECT_EQ(times.responseTimesSeconds, QList<double> { 0 });
    for (int i = 1; i <= 50; ++i)
        times.appendResponseTime(i);
    // The 0 plus 1 to 50 make 51 values against a limit of 50, so the 0 is dropped. This list runs
    // oldest first, the opposite of recentOutcomes.
    EXPECT_EQ(times.responseTimesSeconds.size(), 50);
    EXPECT_EQ(times.responseTimesSeconds.first(), 1) << "the oldest went";
    BabysitterStats median;
    EXPECT_FALSE(median.medianResponseSeconds());
    // Given out of order to show that the values are sorted first: 60, 120, 600, 900 gives (120 +
    // 600) / 2 = 360, while the middle pair as entered would give 330. With 30 added the count is
    // odd and the middle value, 120, is the median.
    for (const double t : { 900.0, 60.0, 600.0, 120.0 })
        median.appendResponseTime(t);
    EXPECT_EQ(median.medianResponseSeconds(), 360.0);
    median.appendResponseTime(30);
    EXPECT_EQ(median.medianResponseSeconds(), 120.0);
}

} // namespace
} // namespace zarvo
