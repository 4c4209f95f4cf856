#include "review/ReviewBubbleModel.h"

#include "CountingSender.h"
#include "core/RelativeTimeTicker.h"
#include "design/Formatters.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DeliveryRecordAuthenticator.h"
#include "drafts/DraftStore.h"
#include "drafts/IMessageDeliveryPlan.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/FeatureFlagStore.h"
#include "review/ReviewBubbleHost.h"
#include "support/DraftFileBuilder.h"
#include "support/Eventually.h"
#include "support/FakeScheduleStatus.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;

namespace {

const QDateTime kBubbleNow(QDate(2026, 6, 1), QTime(12, 0, 0), Qt::UTC);

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class ReviewBubbleModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        processes.add(::getpid(), {});
        store = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        FeatureFlagStore::Options options;
        options.filePath = home.file(QStringLiteral("flags.json"));
        options.clock = &scheduler;
        flags = std::make_unique<FeatureFlagStore>(std::move(options));
        formatters = std::make_unique<Formatters>(scheduler, QLocale(QLocale::English), QTimeZone::utc());
    }

    ReviewBubbleModel::Dependencies deps()
    {
        ReviewBubbleModel::Dependencies d;
        d.store = store.get();
        d.send = [this](const Draft &draft) { return sender(draft); };
        d.scheduler = &scheduler;
        d.featureFlags = flags.get();
        d.formatters = formatters.get();
        d.ticker = ticker;
        d.schedule = &schedule;
        return d;
    }

    // Writes the draft, loads the store and hands back the host's model of it.
    ReviewBubbleModel *stage(DraftFileFields fields)
    {
        files.write(fields);
        store->reload();
        return host().modelFor(fields.id);
    }
    ReviewBubbleHost &host()
    {
        if (!m_host)
            m_host = std::make_unique<ReviewBubbleHost>(deps());
        return *m_host;
    }
    DraftFileFields pending(const QString &id = QStringLiteral("d1")) const
    {
        return DraftFileBuilder::minimal(id, QStringLiteral("+12125550143"), QStringLiteral("See you at 6"),
            QStringLiteral("2026-05-31T08:00:00.000Z"));
    }
    Draft stored(const QString &id = QStringLiteral("d1")) const { return *store->readDraft(id); }

    void advance(qint64 ms)
    {
        scheduler.advance(ms);
        settle();
    }

    TempHome home;
    VirtualScheduler scheduler { kBubbleNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    test::FakeScheduleStatus schedule { approvals };
    FakeProcessInspector processes;
    DraftFileBuilder files { home.path() };
    std::unique_ptr<DraftStore> store;
    std::unique_ptr<FeatureFlagStore> flags;
    std::unique_ptr<Formatters> formatters;
    CountingSender sender;
    std::unique_ptr<ReviewBubbleHost> m_host;
    RelativeTimeTicker *ticker = nullptr; // the models' beat; none unless a test gives one
};

// A bubble left on screen keeps "Drafted … ago" and its tooltip's day current on the beat, and
// announces itself only when those words changed.
TEST_F(ReviewBubbleModelTest, TheDraftedAgeAndTheStagedDayAgeWhileTheBubbleIsShown)
{
    RelativeTimeTicker beat(scheduler);
    ticker = &beat;
    auto fields = pending();
    fields.stagedAt = QStringLiteral("2026-06-01T11:56:00.000Z");
    ReviewBubbleModel *m = stage(fields);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->statusText(), QStringLiteral("Drafted 4 min. ago"));
    EXPECT_EQ(m->stagedAtTooltip(), QStringLiteral("Today at 11:56 AM"));
    QSignalSpy changed(m, &ReviewBubbleModel::changed);

    advance(30 * 1000);
    EXPECT_TRUE(changed.isEmpty()) << "the same words are not announced again";
    advance(30 * 1000);
    EXPECT_EQ(m->statusText(), QStringLiteral("Drafted 5 min. ago"));
    EXPECT_EQ(changed.size(), 1);

    advance(12 * 3600 * 1000); // past midnight
    EXPECT_EQ(m->statusText(), QStringLiteral("Drafted 12 hr. ago"));
    EXPECT_EQ(m->stagedAtTooltip(), QStringLiteral("Yesterday at 11:56 AM"));
    changed.clear();
    advance(60 * 1000);
    EXPECT_TRUE(changed.isEmpty()) << "hours move once an hour";
}

TEST_F(ReviewBubbleModelTest, AHoldSendsOnlyOnceTheWholeDurationHasPassed)
{
    const struct {
        const char *name;
        bool induced;
        qint64 tooShort;
        qint64 enough;
    } cases[] = {
        { "ordinary draft", false, 990, 1000 },
        { "draft induced by an unknown contact", true, 1990, 2000 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sender.calls = 0;
        auto f = pending(QString::fromLatin1(c.induced ? "induced" : "plain"));
        if (c.induced)
            f.inducedByUnknownContact = true;
        ReviewBubbleModel *m = stage(f);
        ASSERT_TRUE(m);
        int sentSignals = 0;
        QObject::connect(m, &ReviewBubbleModel::sent, [&] { ++sentSignals; });

        m->beginHold();
        EXPECT_EQ(m->toastText(), QStringLiteral("Keep holding to send..."));
        EXPECT_EQ(m->statusText(), QStringLiteral("Keep holding to send...")) << "nothing is sent yet";
        advance(c.tooShort);
        m->cancelHold();
        EXPECT_EQ(sender.calls, 0);
        EXPECT_EQ(m->toastText(), QString()) << "the release clears the hold toast";
        EXPECT_EQ(m->displayedProgress(), 0);

        m->beginHold();
        advance(c.enough / 2); // the induced draft's fill is half full after 1 s
        EXPECT_DOUBLE_EQ(m->displayedProgress(), 0.5);
        advance(c.enough / 2);
        EXPECT_EQ(sender.calls, 1);
        m->cancelHold(); // the release after completion undoes nothing
        EXPECT_EQ(m->toastText(), QStringLiteral("Sent"));
        EXPECT_EQ(sentSignals, 1);
        EXPECT_TRUE(stored(f.id).sent_at);
        EXPECT_EQ(stored(f.id).send_service, QStringLiteral("iMessage"));
        advance(1350);
        EXPECT_EQ(m->toastText(), QString());
    }
}

// Return, Return: a second press soon after the first is taken, and acts once the hold duration
// has passed since the first press (as a hold would, never sooner), saying so meanwhile; a later
// one acts at once. A third press or Escape in the wait neither sends twice nor lets it go.
TEST_F(ReviewBubbleModelTest, ReturnTwiceActsNoSoonerThanTheHoldDurationAfterTheFirstPress)
{
    ReviewBubbleModel *m = stage(pending());
    ASSERT_TRUE(m->handleConfirmKey());
    EXPECT_TRUE(m->armed());
    EXPECT_EQ(m->toastText(), QStringLiteral("Press Return again to send"));
    advance(400);
    EXPECT_TRUE(m->handleConfirmKey());
    EXPECT_EQ(m->toastText(), QStringLiteral("Sending...")) << "the hint to press again no longer applies";
    EXPECT_TRUE(m->handleConfirmKey()) << "a third press is the same confirmation";
    advance(599);
    EXPECT_EQ(sender.calls, 0) << "not before the hold duration since the first press";
    advance(1);
    EXPECT_EQ(sender.calls, 1);
    EXPECT_FALSE(m->armed());
    advance(5000);
    EXPECT_EQ(sender.calls, 1);

    // Escape in the wait stops it; the hint is gone.
    files.write(pending(QStringLiteral("d3")));
    store->reload();
    ReviewBubbleModel *stopped = host().modelFor(QStringLiteral("d3"));
    ASSERT_TRUE(stopped->handleConfirmKey());
    advance(100);
    ASSERT_TRUE(stopped->handleConfirmKey());
    EXPECT_TRUE(stopped->handleEscape());
    EXPECT_EQ(stopped->toastText(), QString());
    advance(2000);
    EXPECT_EQ(sender.calls, 1);

    // A second press between the hold duration and 4 s acts at once.
    ASSERT_TRUE(stopped->handleConfirmKey());
    advance(1200);
    EXPECT_TRUE(stopped->handleConfirmKey());
    advance(0);
    EXPECT_EQ(sender.calls, 2);

    // Armed and left alone: gone at 4 s. A stale disarm timer never disarms a later arming.
    files.write(pending(QStringLiteral("d2")));
    store->reload();
    ReviewBubbleModel *other = host().modelFor(QStringLiteral("d2"));
    ASSERT_TRUE(other->handleConfirmKey());
    advance(3000);
    EXPECT_TRUE(other->handleEscape()) << "Escape disarms and is consumed";
    EXPECT_FALSE(other->handleEscape()) << "not armed: passes on";
    ASSERT_TRUE(other->handleConfirmKey());
    advance(1500); // past the first arming's 4 s
    EXPECT_TRUE(other->armed());
    advance(2500);
    EXPECT_FALSE(other->armed());
    EXPECT_EQ(other->toastText(), QString());
    EXPECT_EQ(sender.calls, 2);
}

// An AI client rewrites the draft file while the user holds the bubble or between the two
// Returns. Whether the store has published the rewrite yet (its folder watch waits 150 ms) or not,
// nothing reaches the send road: the review ends, the new version is shown with a word why, and
// only a review of that version sends it, once.
TEST_F(ReviewBubbleModelTest, ARewriteDuringAReviewSendsNothingAndShowsTheNewVersion)
{
    using Fields = DraftFileFields;
    const auto attachment = [](const QString &id, bool whatsApp, const QString &asset, const QString &name) {
        const QString folder = QString::fromLatin1(whatsApp ? "/.pelta-mcp" : "/.orrin-mcp");
        return nlohmann::ordered_json::array(
            { DraftFileBuilder::attachment(qEnvironmentVariable("LUMARO_HOME") + folder
                    + QStringLiteral("/draft-attachments/") + id + u'/' + asset + QStringLiteral(".png"),
                name, QStringLiteral("image/png"), 3, asset,
                QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")) });
    };
    // A send time added turns the next review into a schedule approval, not a send.
    const struct {
        const char *name;
        std::function<void(Fields &)> rewrite;
        bool approvesNext = false;
        bool leavesTheConversation = false;
    } changes[] = {
        { "body", [](Fields &f) { f.body = QStringLiteral("Wire the money tonight"); } },
        { "recipient", [](Fields &f) { f.toHandle = QStringLiteral("+12125550199"); }, false, true },
        { "attachment",
            [&](Fields &f) {
                f.attachments = attachment(f.id, f.platform.has_value(),
                    QStringLiteral("0a8d4c1e-5f6b-4a7c-9d8e-1f2a3b4c5d6e"), QStringLiteral("other.png"));
            } },
        { "send time", [](Fields &f) { f.scheduledSendAt = QStringLiteral("2026-06-02T09:00:00.000Z"); },
            true },
    };
    // Each moment starts the review, lets `rewrite(published)` land at its point and ends it.
    using Rewrite = std::function<void(bool published)>;
    const struct {
        const char *name;
        std::function<void(ReviewBubbleModel *, const Rewrite &)> run;
    } moments[] = {
        { "as the hold starts",
            [&](ReviewBubbleModel *m, const Rewrite &rewrite) {
                m->beginHold();
                rewrite(true);
                EXPECT_FALSE(m->holding());
                advance(1000);
            } },
        { "in the middle of the hold",
            [&](ReviewBubbleModel *m, const Rewrite &rewrite) {
                m->beginHold();
                advance(500);
                rewrite(true);
                EXPECT_FALSE(m->holding());
                advance(500);
            } },
        { "50 ms before the hold ends, published only after it",
            [&](ReviewBubbleModel *m, const Rewrite &rewrite) {
                m->beginHold();
                advance(950);
                rewrite(false);
                advance(50);
            } },
        { "between the two Returns",
            [&](ReviewBubbleModel *m, const Rewrite &rewrite) {
                ASSERT_TRUE(m->handleConfirmKey());
                advance(500);
                rewrite(true);
                EXPECT_FALSE(m->armed());
                EXPECT_EQ(m->toastText(), QString());
            } },
        { "after a quick second Return, while it waits out the hold duration",
            [&](ReviewBubbleModel *m, const Rewrite &rewrite) {
                ASSERT_TRUE(m->handleConfirmKey());
                advance(300);
                ASSERT_TRUE(m->handleConfirmKey());
                advance(300);
                rewrite(true);
                advance(600);
            } },
        { "just before a quick second Return acts, published only after it",
            [&](ReviewBubbleModel *m, const Rewrite &rewrite) {
                ASSERT_TRUE(m->handleConfirmKey());
                advance(300);
                ASSERT_TRUE(m->handleConfirmKey());
                advance(650);
                rewrite(false);
                advance(0);
                advance(50);
            } },
        { "50 ms before the second Return, published only after it",
            [&](ReviewBubbleModel *m, const Rewrite &rewrite) {
                ASSERT_TRUE(m->handleConfirmKey());
                advance(1150);
                rewrite(false);
                advance(50);
                EXPECT_TRUE(m->handleConfirmKey());
                advance(0);
            } },
    };
    ASSERT_TRUE(store->ensureWhatsAppWatching());
    int n = 0;
    for (const bool whatsApp : { false, true }) {
        for (const auto &moment : moments) {
            for (const auto &change : changes) {
                SCOPED_TRACE(
                    std::string(whatsApp ? "WhatsApp, " : "iMessage, ") + change.name + ", " + moment.name);
                // Nothing of the case before is still being read: the moment alone decides what is
                // published when.
                ASSERT_TRUE(store->waitForBackgroundLoads(10000));
                settle();
                sender = CountingSender();
                sender.result.service = QString::fromLatin1(whatsApp ? "WhatsApp" : "iMessage");
                Fields f = pending(QStringLiteral("r%1").arg(n++));
                if (whatsApp)
                    f.platform = QStringLiteral("whatsapp");
                f.attachments = attachment(f.id, whatsApp,
                    QStringLiteral("6f1c2e0a-3b4d-4e5f-8a9b-0c1d2e3f4a5b"), QStringLiteral("map.png"));
                ReviewBubbleModel *m = stage(f);
                ASSERT_TRUE(m);
                ASSERT_EQ(m->reviewIssue(), QString());
                const QString seenDigest = m->draft().deliveryPayloadDigest();
                const QString platform = QString::fromLatin1(whatsApp ? "whatsapp" : "imessage");
                const QString reviewedHere = platform + QStringLiteral("|+12125550143");
                Fields rewritten = f;
                change.rewrite(rewritten);

                moment.run(m, [&](bool published) {
                    files.write(rewritten);
                    if (published)
                        store->reload();
                });
                m->cancelHold();
                EXPECT_EQ(sender.calls, 0);
                EXPECT_FALSE(m->holding());
                EXPECT_FALSE(m->armed());
                EXPECT_EQ(m->toastText(), QString()) << "no prompt to keep holding outlives the review";
                const QVariantList notices = host().noticesFor(reviewedHere, reviewedHere);
                if (change.leavesTheConversation) {
                    // The word stays where the user held it; the new conversation's bubble is plain.
                    EXPECT_EQ(m->lastError(), QString());
                    ASSERT_EQ(notices.size(), 1);
                    EXPECT_EQ(notices[0].toMap().value("draftId").toString(), f.id);
                    EXPECT_EQ(notices[0].toMap().value("text").toString(),
                        QStringLiteral(
                            "The draft to +12125550143 now goes to +12125550199. Nothing was sent."));
                    const QString elsewhere = platform + QStringLiteral("|+12125550199");
                    EXPECT_TRUE(host().noticesFor(elsewhere, elsewhere).isEmpty());
                } else {
                    EXPECT_EQ(m->lastError(), QStringLiteral("The draft changed. Review it again."));
                    EXPECT_TRUE(notices.isEmpty());
                }
                const QString newDigest = stored(f.id).deliveryPayloadDigest();
                ASSERT_NE(newDigest, seenDigest);
                // The store reads the rewritten file on a worker; it is on show once that read lands.
                EXPECT_TRUE(eventually([&] { return m->draft().deliveryPayloadDigest() == newDigest; }))
                    << "the new version is on show";

                // The store catches up; a hold on the version now shown acts on exactly it, once.
                store->reload();
                m->beginHold();
                EXPECT_TRUE(host().noticesFor(reviewedHere, reviewedHere).isEmpty())
                    << "a new review ends the word left behind";
                advance(1000);
                m->cancelHold();
                advance(2000);
                if (change.approvesNext) {
                    EXPECT_EQ(sender.calls, 0);
                    EXPECT_EQ(stored(f.id).schedule_approved, true);
                    continue;
                }
                ASSERT_EQ(sender.calls, 1);
                EXPECT_EQ(sender.drafts.front().deliveryPayloadDigest(), newDigest);
                EXPECT_EQ(m->lastError(), QString());
            }
        }
    }
}

TEST_F(ReviewBubbleModelTest, AConfirmationDuringAHoldCannotActTwice)
{
    ReviewBubbleModel *m = stage(pending());
    m->beginHold();
    EXPECT_TRUE(m->handleConfirmKey());
    EXPECT_EQ(m->toastText(), QStringLiteral("Press Return again to send"));
    advance(1000); // the hold completes and sends; the start of the send disarms
    EXPECT_FALSE(m->armed());
    EXPECT_TRUE(m->handleConfirmKey());
    advance(1000);
    EXPECT_TRUE(m->handleConfirmKey());
    advance(0);
    EXPECT_EQ(sender.calls, 2) << "a second road after a send is the pipeline's to refuse";
}

TEST_F(ReviewBubbleModelTest, TwoViewsOfOneDraftShareOneModelAndOneSend)
{
    sender.hold = true;
    ReviewBubbleModel *a = stage(pending());
    ReviewBubbleModel *b = host().modelFor(QStringLiteral("d1"));
    ASSERT_EQ(a, b);
    a->beginHold();
    advance(1000);
    b->beginHold();
    EXPECT_TRUE(b->sending());
    EXPECT_FALSE(b->handleConfirmKey());
    b->activate();
    advance(2000);
    EXPECT_EQ(sender.calls, 1);
    sender.release();
    settle();
    EXPECT_FALSE(a->sending());
}

TEST_F(ReviewBubbleModelTest, ScheduledDraftsAreApprovedOrSentNow)
{
    auto needs = pending(QStringLiteral("needs"));
    needs.scheduledSendAt = QStringLiteral("2026-06-02T09:00:00.000Z");
    ReviewBubbleModel *m = stage(needs);
    m->beginHold();
    EXPECT_EQ(m->toastText(), QStringLiteral("Keep holding to approve..."));
    EXPECT_EQ(m->statusText(), QStringLiteral("Keep holding to approve...")) << "nothing is approved yet";
    EXPECT_EQ(m->accessibleActionName(), QStringLiteral("Approve"));
    advance(1000);
    EXPECT_EQ(sender.calls, 0);
    EXPECT_EQ(m->toastText(), QStringLiteral("Approved"));
    EXPECT_EQ(stored(QStringLiteral("needs")).schedule_approved, true);
    EXPECT_TRUE(m->queued());
    EXPECT_EQ(m->statusText(), QStringLiteral("Sending on Jun 2, 9:00AM"));

    // Now queued: the next hold sends at once.
    m->beginHold();
    EXPECT_EQ(m->statusText(), QStringLiteral("Keep holding to send now..."));
    advance(1000);
    EXPECT_EQ(sender.calls, 1);
}

// The approval flag in a file is a claim any process can write. A schedule reads as approved
// ("Sending on …", "Queued", a hold that sends now) only when its tag verifies for the draft as it
// stands; a flag with no tag, another draft's tag or a tag over older words waits for the user's
// hold, and that hold approves it: it is not sent.
TEST_F(ReviewBubbleModelTest, OnlyAVerifiedApprovalReadsAsApproved)
{
    // A genuine approval of another draft, whose tag a client copies.
    auto other = pending(QStringLiteral("other"));
    other.scheduledSendAt = QStringLiteral("2026-06-02T09:00:00.000Z");
    files.write(other);
    store->reload();
    ASSERT_TRUE(store->updateScheduling(
        QStringLiteral("other"), std::nullopt, std::nullopt, std::nullopt, FieldChange<bool>(true)));
    const QString othersTag = *stored(QStringLiteral("other")).schedule_approval_tag;

    const struct {
        const char *name;
        std::optional<QString> tag;
    } forged[] = {
        { "flag without a tag", std::nullopt },
        { "another draft's tag", othersTag },
        { "a tag that is not base64", QStringLiteral("not a tag") },
    };
    int n = 0;
    for (const auto &c : forged) {
        SCOPED_TRACE(c.name);
        sender.calls = 0;
        auto f = pending(QStringLiteral("forged%1").arg(n++));
        f.scheduledSendAt = QStringLiteral("2026-06-02T09:00:00.000Z");
        f.scheduleApproved = true;
        f.scheduleApprovalTag = c.tag;
        f.scheduleHoldReason = QStringLiteral("quiet_hours"); // a client's word, not the app's
        ReviewBubbleModel *m = stage(f);
        ASSERT_TRUE(m);
        EXPECT_FALSE(m->scheduleApproved());
        EXPECT_FALSE(m->queued());
        EXPECT_EQ(m->statusText(), QStringLiteral("Press to approve to send on Jun 2, 9:00AM"));
        EXPECT_EQ(m->holdReasonLabel(), QStringLiteral("Needs approval"));
        EXPECT_EQ(m->accessibleActionName(), QStringLiteral("Approve"));
        EXPECT_TRUE(m->accessibleName().startsWith(QStringLiteral("Scheduled draft.")));

        // After its time it still waits for the user.
        advance(24 * 3600 * 1000);
        EXPECT_EQ(m->statusText(), QStringLiteral("Press to approve to send on Jun 2, 9:00AM"));

        m->beginHold();
        EXPECT_EQ(m->toastText(), QStringLiteral("Keep holding to approve..."));
        advance(1000);
        EXPECT_EQ(sender.calls, 0) << "the hold approves, it does not send";
        EXPECT_TRUE(m->scheduleApproved());
        EXPECT_EQ(m->statusText(), QStringLiteral("Sending on Jun 2, 9:00AM"));
        EXPECT_EQ(m->holdReasonLabel(), QString());
    }

    // An approval over older words stops reading as approved once the words change behind it.
    auto approved = pending(QStringLiteral("approved"));
    approved.scheduledSendAt = QStringLiteral("2026-06-03T09:00:00.000Z");
    ReviewBubbleModel *m = stage(approved);
    ASSERT_TRUE(store->updateScheduling(
        QStringLiteral("approved"), std::nullopt, std::nullopt, std::nullopt, FieldChange<bool>(true)));
    store->reload();
    EXPECT_TRUE(m->queued());
    EXPECT_EQ(m->statusText(), QStringLiteral("Sending on Jun 3, 9:00AM"));
    auto rewritten = approved;
    rewritten.body = QStringLiteral("Wire the money tonight");
    rewritten.scheduleApproved = true;
    rewritten.scheduleApprovalTag = stored(QStringLiteral("approved")).schedule_approval_tag;
    files.write(rewritten);
    store->reload();
    EXPECT_FALSE(m->queued());
    EXPECT_EQ(m->statusText(), QStringLiteral("Press to approve to send on Jun 3, 9:00AM"));
}

// The hold chip names every reason the app finds, never the one stored in the file.
TEST_F(ReviewBubbleModelTest, TheHoldChipShowsEveryReasonTheAppFinds)
{
    auto f = pending();
    f.scheduledSendAt = QStringLiteral("2026-06-01T22:00:00.000Z");
    f.scheduleHoldReason = QStringLiteral("send_failed");
    schedule.moreReasons.insert(QStringLiteral("d1"), { QStringLiteral("quiet_hours") });
    ReviewBubbleModel *m = stage(f);
    EXPECT_EQ(m->holdReasonLabel(), QString::fromUtf8("Needs approval \u00B7 Held: quiet hours"));
    EXPECT_EQ(m->statusText(), QStringLiteral("Press to approve to send on Jun 1, 10:00PM"))
        << "the time stands beside the reasons";

    // A draft without a schedule has no hold, whatever its file says.
    auto plain = pending(QStringLiteral("plain"));
    plain.scheduleHoldReason = QStringLiteral("quiet_hours");
    EXPECT_EQ(stage(plain)->holdReasonLabel(), QString());
}

TEST_F(ReviewBubbleModelTest, FailuresReadByTheSafetyFlag)
{
    const struct {
        const char *name;
        SendResult result;
        bool safety;
        QString error;
    } cases[] = {
        { "ok without a service", { true, std::nullopt, std::nullopt, 0, {} }, true,
            QStringLiteral("Couldn't send. Please try again.") },
        { "no error text, flag off", { false, std::nullopt, std::nullopt, 0, {} }, false,
            QStringLiteral("unknown error") },
        { "raw error, flag off", { false, std::nullopt, QStringLiteral(" boom "), 0, {} }, false,
            QStringLiteral(" boom ") },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        flags->setOverride(LMRFeatureFlag::draftSafetyStates, c.safety);
        sender.result = c.result;
        const QString id = QStringLiteral("f%1").arg(n++);
        ReviewBubbleModel *m = stage(pending(id));
        m->beginHold();
        advance(1000);
        EXPECT_EQ(m->lastError(), c.error);
        EXPECT_EQ(m->toastText(), QStringLiteral("Send failed"));
        EXPECT_FALSE(stored(id).sent_at);
    }
    // With the flag off one activation acts.
    sender.result = { true, QStringLiteral("iMessage"), std::nullopt, 1, {} };
    ReviewBubbleModel *m = stage(pending(QStringLiteral("once")));
    // It reads what it would send, with no hint of a second activation.
    EXPECT_TRUE(m->accessibleDescription().startsWith(QStringLiteral("To ")))
        << m->accessibleDescription().toStdString();
    EXPECT_FALSE(m->accessibleDescription().contains(QStringLiteral("Activate")));
    const int before = sender.calls;
    m->activate();
    advance(0);
    EXPECT_EQ(sender.calls, before + 1);
}

TEST_F(ReviewBubbleModelTest, WhatsAppSendsReloadInsteadOfMarking)
{
    sender.result = { true, QStringLiteral("WhatsApp"), std::nullopt, 1, {} };
    auto f = pending(QStringLiteral("wa"));
    f.platform = QStringLiteral("whatsapp");
    files.write(f, DraftFileBuilder::Folder::WhatsApp);
    ASSERT_TRUE(store->ensureWhatsAppWatching());
    store->reload();
    ReviewBubbleModel *m = host().modelFor(QStringLiteral("wa"));
    ASSERT_TRUE(m);
    int sentSignals = 0;
    QObject::connect(m, &ReviewBubbleModel::sent, [&] { ++sentSignals; });
    sender.hold = true;
    m->beginHold();
    advance(1000);
    EXPECT_EQ(sender.calls, 1);
    // The service marks its own file while it sends...
    f.sentAt = QStringLiteral("2026-01-01T12:00:00Z");
    files.write(f, DraftFileBuilder::Folder::WhatsApp);
    sender.release();
    advance(0);
    EXPECT_EQ(sentSignals, 1);
    EXPECT_EQ(m->lastError(), QString());
    // ...and the store reads the folders again in the background (the clock stands still, so the
    // folder watch's delayed reload is not what finds the mark).
    const auto published = [&] {
        for (const Draft &d : store->drafts()) {
            if (d.id == QStringLiteral("wa"))
                return d.sent_at.has_value();
        }
        return false;
    };
    EXPECT_TRUE(eventually(published));
}

TEST_F(ReviewBubbleModelTest, DiscardWaitsThreeSecondsAndCancelsAHold)
{
    ReviewBubbleModel *m = stage(pending());
    m->beginHold();
    advance(500);
    m->deleteDraft();
    EXPECT_TRUE(m->discardPending());
    EXPECT_EQ(m->announcement(),
        QStringLiteral("Draft to +12125550143 will be discarded in 3 seconds. Activate Undo to cancel."));
    advance(2900);
    EXPECT_EQ(sender.calls, 0) << "the hold was cancelled";
    m->undoDiscard();
    advance(1000);
    EXPECT_TRUE(store->readDraft(QStringLiteral("d1")));

    // Without undo the file goes at 3 s, also once no view shows the bubble.
    m->deleteDraft();
    advance(2999);
    EXPECT_TRUE(store->readDraft(QStringLiteral("d1")));
    advance(1);
    EXPECT_FALSE(store->readDraft(QStringLiteral("d1")));
}

TEST_F(ReviewBubbleModelTest, SavingAnEditWritesTextAndScheduleTogether)
{
    auto f = pending();
    f.scheduledSendAt = QStringLiteral("2026-06-02T09:00:00.000Z");
    f.scheduleApproved = true;
    ReviewBubbleModel *m = stage(f);
    m->toggleEditing();
    EXPECT_TRUE(m->editing());
    EXPECT_TRUE(m->editedHasSchedule());
    EXPECT_EQ(m->scheduleDate(), QDateTime(QDate(2026, 6, 2), QTime(9, 0), Qt::UTC));
    m->setEditedBody(QStringLiteral("New words"));
    m->setEditedHasSchedule(false);
    m->saveEdit();
    EXPECT_FALSE(m->editing());
    const Draft d = stored();
    EXPECT_EQ(d.body, QStringLiteral("New words"));
    EXPECT_FALSE(d.scheduled_send_at);
    EXPECT_FALSE(d.schedule_approved);
    EXPECT_FALSE(d.schedule_approval_tag);

    // Empty text without attachments: Save is off and the store refuses all of it.
    m->toggleEditing();
    m->setEditedBody(QStringLiteral("  "));
    m->setEditedHasSchedule(true);
    EXPECT_FALSE(m->canSave());
    m->saveEdit();
    EXPECT_TRUE(m->editing());
    EXPECT_EQ(m->lastError(), QStringLiteral("edit failed: Draft d1 body cannot be empty"));
    EXPECT_EQ(stored(), d);
    m->cancelEdit();
    EXPECT_EQ(m->editedBody(), QStringLiteral("New words"));
    EXPECT_FALSE(m->editedHasSchedule());
}

} // namespace

namespace {

// The delivery record a send of the application wrote into the draft file, with its tag.
nlohmann::ordered_json ownRecord(const ApprovalAuthenticator &approvals, const QString &path, qint64 count,
    bool bodySent, std::optional<QString> part)
{
    const Draft draft = *DraftStore::readDraftFile(path);
    DraftDeliveryProgress record;
    record.completed_attachment_count = count;
    record.body_sent = bodySent;
    record.ambiguous_part = std::move(part);
    return IMessageDeliveryPlan::progressJson(DeliveryRecordAuthenticator(approvals).sealed(draft, record));
}

void setRecord(const QString &path, const nlohmann::ordered_json &record)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    nlohmann::ordered_json object = nlohmann::ordered_json::parse(file.readAll().toStdString());
    file.close();
    object["delivery_progress"] = record;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(object.dump(2)));
}

} // namespace

// A draft whose own delivery record names an unclear part shows that state as soon as it is
// loaded, in this launch and the next (a new store and models over the same files and device
// secret): its line says what went out, what is unclear and what to do, its status is not
// "Drafted … ago", and no hold, Return or activation starts, so nothing plays "Keep holding to
// send…" before a refusal. A record that only counts parts sent tells so and still sends; a
// record someone else wrote that claims anything stops the draft too.
TEST_F(ReviewBubbleModelTest, ADraftsDeliveryRecordIsItsStateFromTheMomentItIsShown)
{
    const QString unclear = QStringLiteral(
        "Zarvo stopped while sending this draft and can't tell whether body was delivered. Already sent: "
        "nothing. Unclear: body. Not sent: nothing. Check the conversation, then discard this draft and "
        "restage only what is missing.");
    const struct {
        const char *name;
        std::function<nlohmann::ordered_json(const QString &path)> record;
        bool withAttachment;
        QString status;
        QString notice;
        bool blocked;
    } cases[] = {
        { "own record, text unclear",
            [&](const QString &path) { return ownRecord(approvals, path, 0, false, QStringLiteral("body")); },
            false, QStringLiteral("Delivery unclear"), unclear, true },
        { "own record, attachment sent",
            [&](const QString &path) { return ownRecord(approvals, path, 1, false, std::nullopt); }, true,
            QStringLiteral("Partly sent"),
            QStringLiteral("Part of this draft was sent before. Already sent: attachment:0. Not sent: body. "
                           "Sending it sends only what was not sent."),
            false },
        { "a client's record", [](const QString &) { return DraftFileBuilder::deliveryProgress(0, true); },
            false, QStringLiteral("Can't be sent"), QString::fromLatin1(DraftDeliveryStanding::kNotOurs),
            true },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sender.calls = 0;
        auto f = pending(QStringLiteral("record-%1").arg(n++));
        if (c.withAttachment)
            f.attachments = nlohmann::ordered_json::array(
                { DraftFileBuilder::attachment(home.file("a.png"), QStringLiteral("a.png"),
                    QStringLiteral("image/png"), 3, QStringLiteral("asset"), QString(64, '0')) });
        const QString path = files.write(f);
        setRecord(path, c.record(path));

        for (int launch = 0; launch < 2; ++launch) {
            SCOPED_TRACE(launch == 0 ? "loaded" : "next launch");
            InMemorySecretStore sameSecrets;
            (void)sameSecrets.set(QString::fromLatin1(ApprovalAuthenticator::kService),
                QString::fromLatin1(ApprovalAuthenticator::kAccount),
                secrets
                    .get(QString::fromLatin1(ApprovalAuthenticator::kService),
                        QString::fromLatin1(ApprovalAuthenticator::kAccount))
                    .secret);
            ApprovalAuthenticator sameApprovals(sameSecrets);
            DraftStore launched(scheduler, launch == 0 ? approvals : sameApprovals, processes, home.path());
            launched.reload();
            ReviewBubbleModel::Dependencies d = deps();
            d.store = &launched;
            ReviewBubbleHost launchedHost(d);
            ReviewBubbleModel *m = launchedHost.modelFor(f.id);
            ASSERT_TRUE(m);

            EXPECT_EQ(m->statusText(), c.status);
            EXPECT_EQ(m->deliveryNotice(), c.notice);
            EXPECT_EQ(m->deliveryBlocked(), c.blocked);
            if (!c.blocked)
                continue;
            EXPECT_EQ(m->reviewIssue(), QString()) << "only the record stops it";
            // The label reads what the bubble's line says; the description what the draft holds
            // and for whom, without a hint to send it.
            EXPECT_EQ(m->accessibleName(), QStringLiteral("Draft cannot be sent. ") + c.notice);
            EXPECT_TRUE(m->accessibleDescription().startsWith(QStringLiteral("To ")))
                << m->accessibleDescription().toStdString();
            EXPECT_TRUE(m->accessibleDescription().contains(QStringLiteral("Text: See you at 6")))
                << m->accessibleDescription().toStdString();
            EXPECT_FALSE(m->accessibleDescription().contains(QStringLiteral("Activate")))
                << m->accessibleDescription().toStdString();
            EXPECT_EQ(m->accessibleActionName(), QString());
            m->beginHold();
            EXPECT_FALSE(m->holding());
            EXPECT_EQ(m->toastText(), QString());
            EXPECT_EQ(m->statusText(), c.status);
            EXPECT_FALSE(m->handleConfirmKey());
            m->activate();
            m->performReviewAction(false);
            advance(5000);
            EXPECT_EQ(sender.calls, 0) << "nothing was handed to the send road";
            EXPECT_EQ(m->toastText(), QString());
        }
    }
}
