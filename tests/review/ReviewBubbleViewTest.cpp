#include "CountingSender.h"
#include "design/Formatters.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DeliveryRecordAuthenticator.h"
#include "drafts/DraftSender.h"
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

#include <QAccessible>
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;

namespace {

const QDateTime kBubbleViewNow(QDate(2026, 6, 1), QTime(12, 0, 0), Qt::UTC);

// One review bubble of a real draft in a window, driven by real mouse, key and accessibility
// input; the bubble's own steps run on virtual time.
class ReviewBubbleViewTest : public ::testing::Test {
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
        files.write(DraftFileBuilder::minimal(QStringLiteral("d1"), QStringLiteral("+12125550143"),
            QStringLiteral("See you at 6"), QStringLiteral("2026-05-31T08:00:00.000Z")));
        store->reload();

        ReviewBubbleModel::Dependencies d;
        d.store = store.get();
        d.send = [this](const Draft &draft) { return sender(draft); };
        d.scheduler = &scheduler;
        d.featureFlags = flags.get();
        d.formatters = formatters.get();
        d.schedule = &schedule;
        host = std::make_unique<ReviewBubbleHost>(d);

        harness.view().engine()->rootContext()->setContextProperty(QStringLiteral("reviewHost"), host.get());
        QString error;
        ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import QtQuick.Controls
import Zarvo.Review
Item {
    width: 640; height: 300
    property bool escapedThrough: false
    Keys.onEscapePressed: escapedThrough = true
    // Where the keyboard starts, as a transcript's composer would hold it.
    TextField { objectName: "startField"; x: 10; y: 10; width: 200; focus: true }
    PendingMessageBubble {
        anchors.right: parent.right; anchors.rightMargin: 20
        y: 60; width: 560
        host: reviewHost; draftId: "d1"
    }
})",
            &error))
            << error.toStdString();
        harness.show();
    }

    QQuickItem *find(const char *name) const { return harness.find(QString::fromLatin1(name)); }
    QQuickItem *control() const { return find("reviewSendControl"); }
    ReviewBubbleModel *model() const { return host->modelFor(QStringLiteral("d1")); }
    QQuickWindow *window() { return &harness.view(); }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void advance(qint64 ms)
    {
        scheduler.advance(ms);
        settle();
    }
    void press() { QTest::mousePress(window(), Qt::LeftButton, {}, ViewHarness::centreOf(control())); }
    void release() { QTest::mouseRelease(window(), Qt::LeftButton, {}, ViewHarness::centreOf(control())); }
    void key(Qt::Key k)
    {
        QTest::keyClick(window(), k);
        settle();
    }
    bool sent() const { return store->readDraft(QStringLiteral("d1"))->sent_at.has_value(); }
    // Return arms the focused bubble, which asks for the second; Return after the hold duration sends.
    void returnTwice()
    {
        key(Qt::Key_Return);
        EXPECT_TRUE(model()->armed());
        EXPECT_EQ(model()->toastText(), QStringLiteral("Press Return again to send"));
        EXPECT_GT(find("armedOutline")->opacity(), 0);
        advance(1100);
        key(Qt::Key_Return);
        advance(100);
        EXPECT_EQ(sender.calls, 1);
        EXPECT_TRUE(sent());
    }
    void hoverBubble()
    {
        const QPoint centre = ViewHarness::centreOf(control());
        QTest::mouseMove(window(), centre - QPoint(1, 1));
        QTest::mouseMove(window(), centre);
        // The chips show at once but take their places in the row's next polish: aim at them
        // only once that polish has run.
        ASSERT_TRUE(eventually(
            [&] { return find("reviewChips")->isVisible() && !QQuickTest::qIsPolishScheduled(window()); }));
    }

    // The accessible Send acts on the words the bubble exposed: a draft file rewritten after they
    // were read, before the first or between the two activations, sends neither the version read
    // nor the new one; the new words are exposed and said, and only a new pair of activations
    // sends them.
    void checkBoundSend(bool betweenActivations)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control());
        ASSERT_TRUE(iface && iface->actionInterface());
        ASSERT_TRUE(iface->text(QAccessible::Description).contains(QStringLiteral("Text: See you at 6.")));

        const auto rewrite = [&] {
            files.write(DraftFileBuilder::minimal(QStringLiteral("d1"), QStringLiteral("+12125550143"),
                QStringLiteral("Actually, come at 9"), QStringLiteral("2026-05-31T08:00:00.000Z")));
        };
        if (!betweenActivations)
            rewrite();
        iface->actionInterface()->doAction(QStringLiteral("Send"));
        settle();
        if (betweenActivations)
            rewrite();
        advance(1100);
        iface->actionInterface()->doAction(QStringLiteral("Send"));
        advance(100);
        EXPECT_EQ(sender.calls, 0) << "neither version goes out";
        EXPECT_FALSE(sent());
        QAccessibleInterface *announcer = QAccessible::queryAccessibleInterface(find("announcer"));
        ASSERT_TRUE(announcer);
        // Refused, with the reason and the words that would go out now.
        EXPECT_TRUE(announcer->text(QAccessible::Name)
                        .startsWith(QStringLiteral("The draft changed. Review it again. ")));

        // The store reads the new file: the bubble exposes and says the new words.
        store->reload();
        settle();
        EXPECT_TRUE(
            iface->text(QAccessible::Description).contains(QStringLiteral("Text: Actually, come at 9.")));
        EXPECT_TRUE(announcer->text(QAccessible::Name).startsWith(QStringLiteral("The draft changed.")));
        EXPECT_TRUE(announcer->text(QAccessible::Name).contains(QStringLiteral("Text: Actually, come at 9.")))
            << announcer->text(QAccessible::Name).toStdString();
        // Whatever was armed lapses; a new pair of activations is needed.
        advance(4100);
        EXPECT_FALSE(model()->armed());
        iface->actionInterface()->doAction(QStringLiteral("Send"));
        advance(100);
        EXPECT_EQ(sender.calls, 0) << "one activation after the change only arms";

        advance(1100);
        iface->actionInterface()->doAction(QStringLiteral("Send"));
        advance(100);
        ASSERT_EQ(sender.calls, 1);
        EXPECT_EQ(sender.drafts.back().body, QStringLiteral("Actually, come at 9"));
        EXPECT_EQ(announcer->text(QAccessible::Name), QStringLiteral("Sent to +12125550143"));
    }

    TempHome home;
    VirtualScheduler scheduler { kBubbleViewNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    test::FakeScheduleStatus schedule { approvals };
    FakeProcessInspector processes;
    DraftFileBuilder files { home.path() };
    std::unique_ptr<DraftStore> store;
    std::unique_ptr<FeatureFlagStore> flags;
    std::unique_ptr<Formatters> formatters;
    CountingSender sender;
    std::unique_ptr<ReviewBubbleHost> host;
    ViewHarness harness;
};

TEST_F(ReviewBubbleViewTest, AShortPressSendsNothingAndAFullHoldSendsOnce)
{
    ASSERT_TRUE(control());
    press();
    advance(600);
    release();
    advance(2000);
    EXPECT_EQ(sender.calls, 0);
    EXPECT_FALSE(sent());

    press();
    advance(1300);
    release();
    advance(100);
    EXPECT_EQ(sender.calls, 1);
    EXPECT_TRUE(sent());
    EXPECT_EQ(model()->toastText(), QStringLiteral("Sent"));
}

// What the bubble says while a hold runs is what holding on will do: nothing is sent before the
// end. A draft rewritten late in the hold (its new version not yet published) is not sent, and no
// prompt to keep holding stays on screen after the release.
TEST_F(ReviewBubbleViewTest, TheHoldSaysWhatHoldingOnWillDoAndItsPromptGoesWithIt)
{
    ASSERT_TRUE(control());
    QQuickItem *status = find("bubbleStatusText");
    ASSERT_NE(status, nullptr);
    press();
    advance(500);
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Keep holding to send..."));
    EXPECT_EQ(model()->toastText(), QStringLiteral("Keep holding to send..."));

    auto rewritten = DraftFileBuilder::minimal(QStringLiteral("d1"), QStringLiteral("+12125550143"),
        QStringLiteral("Wire the money tonight"), QStringLiteral("2026-05-31T08:00:00.000Z"));
    files.write(rewritten); // the store publishes it only after the hold
    advance(500);
    release();
    settle();
    EXPECT_EQ(sender.calls, 0);
    EXPECT_EQ(model()->toastText(), QString());
    EXPECT_FALSE(status->property("text").toString().startsWith(QStringLiteral("Keep holding")));
    EXPECT_EQ(model()->lastError(), QStringLiteral("The draft changed. Review it again."));
}

TEST_F(ReviewBubbleViewTest, AGrabAtHalfTheHoldShowsHalfTheFill)
{
    QQuickItem *bubble = find("holdableBubble");
    QQuickItem *fill = find("holdFill");
    ASSERT_TRUE(bubble && fill);
    // Below the text, inside the outline: a quarter of the way along and three quarters.
    const QPointF at = bubble->mapToScene(QPointF(0, bubble->height() - 4));
    const QPoint early((at.x() + bubble->width() * 0.25), at.y());
    const QPoint late((at.x() + bubble->width() * 0.75), at.y());
    const QImage before = harness.grab();

    press();
    advance(500);
    ASSERT_TRUE(eventually([&] { return std::abs(fill->width() - bubble->width() / 2) < 2; }))
        << fill->width() << " of " << bubble->width();
    const QImage half = harness.grab();
    EXPECT_NE(half.pixel(early), before.pixel(early)) << "the leading half is filled";
    EXPECT_EQ(half.pixel(late), before.pixel(late)) << "the trailing half is not";

    release();
    ASSERT_TRUE(eventually([&] { return fill->width() < 1; }));
    EXPECT_EQ(harness.grab().pixel(early), before.pixel(early));
    advance(2000);
    EXPECT_EQ(sender.calls, 0);
}

// Under reduce motion the fill does not run along with the hold: it stays empty, and the hold
// still sends when it is complete.
TEST_F(ReviewBubbleViewTest, UnderReduceMotionTheFillDoesNotAnimate)
{
    Theme::instance()->setReduceMotion(true);
    QQuickItem *fill = find("holdFill");
    ASSERT_TRUE(fill);
    press();
    advance(500);
    QTest::qWait(100); // frames pass
    EXPECT_LT(fill->width(), 1);
    advance(600);
    release();
    advance(100);
    EXPECT_EQ(sender.calls, 1);
    Theme::instance()->setReduceMotion(false);
}

// The metadata line's tooltip says when the draft was staged, on hover.
TEST_F(ReviewBubbleViewTest, TheMetadataLineShowsWhenTheDraftWasStaged)
{
    QQuickItem *status = find("bubbleStatusText");
    ASSERT_TRUE(status);
    ASSERT_FALSE(model()->stagedAtTooltip().isEmpty());
    EXPECT_FALSE(status->property("tooltipShown").toBool());
    QTest::mouseMove(window(), ViewHarness::centreOf(status) - QPoint(1, 0));
    QTest::mouseMove(window(), ViewHarness::centreOf(status));
    EXPECT_TRUE(eventually([&] { return status->property("tooltipShown").toBool(); }));
}

// A press on a bubble whose attachment cannot be approved does nothing: the issue shows once, on
// its own line (and is said aloud as it comes into view), not copied into the error line.
TEST_F(ReviewBubbleViewTest, APressOnADraftWithAnAttachmentIssueDoesNothing)
{
    DraftFileFields fields = DraftFileBuilder::minimal(QStringLiteral("d1"), QStringLiteral("+12125550143"),
        QStringLiteral("See you at 6"), QStringLiteral("2026-05-31T08:00:00.000Z"));
    fields.attachments = nlohmann::ordered_json::array(
        { DraftFileBuilder::attachment(home.path() + QStringLiteral("/Downloads/map.png"),
            QStringLiteral("map.png"), QStringLiteral("image/png"), 3) });
    files.write(fields);
    store->reload();
    ASSERT_TRUE(eventually([&] { return !model()->reviewIssue().isEmpty(); }));
    EXPECT_TRUE(eventually([&] {
        return model()->property("announcement").toString()
            == QStringLiteral("Attachment cannot be approved. ") + model()->reviewIssue();
    })) << model()->property("announcement").toString().toStdString();
    ASSERT_TRUE(control());
    press();
    advance(1300);
    release();
    advance(100);
    EXPECT_EQ(sender.calls, 0);
    EXPECT_TRUE(model()->lastError().isEmpty()) << model()->lastError().toStdString();
}

// A draft whose own delivery record names its text as unclear shows so on its bubble as soon as it
// is drawn: the notice line says what was sent, what is unclear and what to do; the status line
// does not say "Drafted … ago"; a full press plays no hold (no "Keep holding to send…", no
// "Sending…", no fill) and hands nothing to the send road.
TEST_F(ReviewBubbleViewTest, ADraftWithAnUnclearPartShowsItsStateAndTakesNoHold)
{
    DraftDeliveryProgress record;
    record.ambiguous_part = QStringLiteral("body");
    const QString path = DraftSender::iMessageDraftURL(QStringLiteral("d1"), home.path());
    const Draft staged = *DraftStore::readDraftFile(path);
    DraftFileFields fields = DraftFileBuilder::minimal(QStringLiteral("d1"), QStringLiteral("+12125550143"),
        QStringLiteral("See you at 6"), QStringLiteral("2026-05-31T08:00:00.000Z"));
    fields.deliveryProgress
        = IMessageDeliveryPlan::progressJson(DeliveryRecordAuthenticator(approvals).sealed(staged, record));
    files.write(fields);
    store->reload();
    ASSERT_TRUE(eventually([&] { return model()->deliveryBlocked(); }));

    QQuickItem *notice = find("deliveryNoticeText");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(eventually([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->property("text").toString(),
        QStringLiteral(
            "Zarvo stopped while sending this draft and can't tell whether body was delivered. "
            "Already sent: nothing. Unclear: body. Not sent: nothing. Check the conversation, then "
            "discard this draft and restage only what is missing."));
    QQuickItem *status = find("bubbleStatusText");
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Delivery unclear"));

    press();
    advance(300);
    EXPECT_EQ(model()->toastText(), QString());
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Delivery unclear"));
    EXPECT_EQ(find("holdFill")->width(), 0);
    advance(1200);
    release();
    advance(100);
    EXPECT_EQ(sender.calls, 0);
    EXPECT_FALSE(sent());
    EXPECT_TRUE(notice->isVisible());
}

// Once a discard has run out its undo window and removed the draft, the bubble's model is let go.
TEST_F(ReviewBubbleViewTest, ADiscardedDraftsModelIsFreedOnceTheDiscardEnds)
{
    QPointer<ReviewBubbleModel> kept = model();
    ASSERT_TRUE(kept);
    kept->beginDiscard();
    advance(1000);
    EXPECT_TRUE(kept) << "kept through the undo window";
    advance(2500);
    ASSERT_FALSE(store->readDraft(QStringLiteral("d1")).has_value());
    EXPECT_TRUE(eventually([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return kept.isNull();
    }));
}

// Return, and Return again 0.4 s later: the second press is taken at once (the hint to press
// again goes), and the draft is sent once the hold duration has passed since the first.
TEST_F(ReviewBubbleViewTest, AQuickSecondReturnSendsOnceTheHoldDurationHasPassed)
{
    control()->forceActiveFocus();
    ASSERT_TRUE(control()->hasActiveFocus());
    key(Qt::Key_Return);
    EXPECT_TRUE(model()->armed());
    EXPECT_EQ(model()->toastText(), QStringLiteral("Press Return again to send"));
    advance(400);
    key(Qt::Key_Return);
    EXPECT_EQ(model()->toastText(), QStringLiteral("Sending..."));
    EXPECT_EQ(sender.calls, 0);
    advance(600);
    EXPECT_EQ(sender.calls, 1);
    EXPECT_TRUE(sent());
    key(Qt::Key_Return);
    advance(1500);
    EXPECT_EQ(sender.calls, 1) << "a sent draft takes no more confirmations";
}

// The keyboard road alone: Tab reaches the bubble and shows its focus ring, Return arms it with
// "Press Return again to send", and Return after the hold duration sends. A click on the
// bubble gives it the keyboard as well.
TEST_F(ReviewBubbleViewTest, TabThenReturnTwiceSendsAndTheFocusShows)
{
    QQuickItem *ring = find("reviewFocusRing");
    ASSERT_TRUE(ring);
    ASSERT_TRUE(find("startField")->hasActiveFocus());
    EXPECT_FALSE(ring->isVisible());
    key(Qt::Key_Tab);
    ASSERT_TRUE(control()->hasActiveFocus()) << harness.view().activeFocusItem()->objectName().toStdString();
    EXPECT_TRUE(ring->isVisible());
    returnTwice();
}

TEST_F(ReviewBubbleViewTest, AClickOnTheBubbleGivesItTheKeyboard)
{
    ASSERT_TRUE(find("startField")->hasActiveFocus());
    press();
    advance(100);
    release();
    ASSERT_TRUE(control()->hasActiveFocus());
    returnTwice();
}

TEST_F(ReviewBubbleViewTest, EscapeDisarmsAndOtherwisePassesOn)
{
    QQuickItem *root = harness.root();
    control()->forceActiveFocus();
    key(Qt::Key_Escape);
    EXPECT_TRUE(root->property("escapedThrough").toBool()) << "not armed: Escape is not the bubble's";

    root->setProperty("escapedThrough", false);
    key(Qt::Key_Space);
    ASSERT_TRUE(model()->armed());
    key(Qt::Key_Escape);
    EXPECT_FALSE(model()->armed());
    EXPECT_TRUE(model()->toastText().isEmpty());
    EXPECT_FALSE(root->property("escapedThrough").toBool()) << "armed: Escape is consumed";
    advance(1500);
    key(Qt::Key_Return);
    EXPECT_EQ(sender.calls, 0) << "a disarmed bubble needs two presses again";
}

TEST_F(ReviewBubbleViewTest, TwoAccessibilityActivationsSend)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control());
    ASSERT_TRUE(iface);
    ASSERT_TRUE(iface->actionInterface());
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Staged draft. Press and hold to send."));
    EXPECT_EQ(iface->text(QAccessible::Description),
        QStringLiteral("To +12125550143. Text: See you at 6. Drafted 1 day ago. Activate twice to send"));
    EXPECT_EQ(iface->actionInterface()->actionNames(), QStringList { QStringLiteral("Send") });
    // It sits in the window's accessible tree.
    QAccessibleInterface *parent = iface->parent();
    ASSERT_TRUE(parent);
    EXPECT_GE(parent->indexOfChild(iface), 0);

    iface->actionInterface()->doAction(QStringLiteral("Send"));
    settle();
    EXPECT_EQ(sender.calls, 0);
    EXPECT_EQ(iface->text(QAccessible::Description),
        QStringLiteral(
            "To +12125550143. Text: See you at 6. Drafted 1 day ago. Armed, ready to send. Activate "
            "again to send"));
    advance(1100);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    advance(100);
    EXPECT_EQ(sender.calls, 1);
    EXPECT_TRUE(sent());
}

// The accessible Send acts on the words the bubble exposed: a draft file rewritten after they were
// read, before the first or between the two activations, sends neither the version read nor the
// new one; the new words are exposed and said, and only a new pair of activations sends them.
TEST_F(ReviewBubbleViewTest, TheAccessibleSendIsBoundToTheWordsItExposedWhenRewrittenBeforeTheActivations)
{
    checkBoundSend(false);
}

TEST_F(ReviewBubbleViewTest, TheAccessibleSendIsBoundToTheWordsItExposedWhenRewrittenBetweenTheActivations)
{
    checkBoundSend(true);
}

// A send that fails is said with its reason.
TEST_F(ReviewBubbleViewTest, AFailedSendIsAnnouncedWithItsReason)
{
    sender.result
        = SendResult { false, std::nullopt, QStringLiteral("osascript exited with 1"), 0, std::nullopt };
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control());
    iface->actionInterface()->doAction(QStringLiteral("Send"));
    advance(1100);
    iface->actionInterface()->doAction(QStringLiteral("Send"));
    advance(100);
    ASSERT_EQ(sender.calls, 1);
    QAccessibleInterface *announcer = QAccessible::queryAccessibleInterface(find("announcer"));
    EXPECT_TRUE(announcer->text(QAccessible::Name).startsWith(QStringLiteral("Not sent. ")))
        << announcer->text(QAccessible::Name).toStdString();
    EXPECT_GT(announcer->text(QAccessible::Name).size(), 12);
}

TEST_F(ReviewBubbleViewTest, HoverShowsTheChipsAndAfterASecondTheTooltip)
{
    EXPECT_FALSE(find("reviewChips")->isVisible());
    hoverBubble();
    QQuickItem *edit = find("editChip");
    auto *tooltip = edit->findChild<QQuickItem *>(QStringLiteral("hoverTooltip"));
    ASSERT_TRUE(tooltip);
    QElapsedTimer hovered;
    QTest::mouseMove(window(), ViewHarness::centreOf(edit));
    hovered.start();
    settle();
    EXPECT_FALSE(edit->property("showTooltip").toBool());
    ASSERT_TRUE(eventually([&] { return edit->property("showTooltip").toBool(); }));
    EXPECT_GE(hovered.elapsed(), 900);
    ASSERT_TRUE(eventually([&] { return tooltip->opacity() == 1.0; }));

    QTest::mouseMove(window(), QPoint(2, harness.root()->height() - 2));
    ASSERT_TRUE(eventually([&] { return !edit->property("showTooltip").toBool(); }));
    EXPECT_TRUE(eventually([&] { return !find("reviewChips")->isVisible(); }));
}

TEST_F(ReviewBubbleViewTest, UndoAtTwoPointNineSecondsKeepsTheDraft)
{
    hoverBubble();
    QTest::mouseClick(window(), Qt::LeftButton, {}, ViewHarness::centreOf(find("deleteChip")));
    settle();
    ASSERT_TRUE(model()->discardPending());
    // The announcement is read from the status element.
    QAccessibleInterface *announcer = QAccessible::queryAccessibleInterface(find("announcer"));
    ASSERT_TRUE(announcer);
    EXPECT_EQ(announcer->role(), QAccessible::AlertMessage);
    EXPECT_EQ(announcer->text(QAccessible::Name),
        QStringLiteral("Draft to +12125550143 will be discarded in 3 seconds. Activate Undo to cancel."));

    advance(2900);
    QQuickItem *undo = find("undoDiscard");
    ASSERT_TRUE(undo && undo->isVisible());
    QTest::mouseClick(window(), Qt::LeftButton, {}, ViewHarness::centreOf(undo));
    settle();
    EXPECT_FALSE(model()->discardPending());
    advance(3000);
    EXPECT_TRUE(store->readDraft(QStringLiteral("d1")));
    EXPECT_TRUE(control()->isVisible());
}

TEST_F(ReviewBubbleViewTest, AHoldReasonShowsOnAnAmberChipInBothSchemes)
{
    QQuickItem *chip = find("holdReasonChip");
    ASSERT_NE(chip, nullptr);
    EXPECT_FALSE(chip->isVisible()) << "no reason, no chip";

    // The user approves a time the app finds inside the quiet hours.
    schedule.moreReasons.insert(QStringLiteral("d1"), { QStringLiteral("quiet_hours") });
    const QString later = QStringLiteral("2026-06-01T23:00:00.000Z");
    ASSERT_TRUE(store->updateScheduling(QStringLiteral("d1"), FieldChange<QString>(later), std::nullopt,
        std::nullopt, FieldChange<bool>(true)));
    ASSERT_TRUE(eventually([&] { return chip->isVisible(); }));
    EXPECT_EQ(find("holdReasonLabel")->property("text").toString(), QStringLiteral("Held: quiet hours"));
    // The fill: the light scheme's amber at 0.22, the dark one's at 0.16.
    const auto fill = [&] { return chip->property("color").value<QColor>(); };
    harness.setAppearance(QStringLiteral("light"));
    settle();
    EXPECT_EQ(fill().rgb(), qRgb(185, 121, 27)) << fill().name().toStdString();
    EXPECT_NEAR(fill().alphaF(), 0.22, 0.01);
    harness.setAppearance(QStringLiteral("dark"));
    settle();
    EXPECT_EQ(fill().rgb(), qRgb(224, 162, 58)) << fill().name().toStdString();
    EXPECT_NEAR(fill().alphaF(), 0.16, 0.01);
    EXPECT_GE(chip->width(), find("holdReasonLabel")->width() + 10);

    // What the file says of the hold is not shown: the chip names the app's own reasons.
    ASSERT_TRUE(store->updateScheduling(QStringLiteral("d1"), std::nullopt,
        FieldChange<QString>(QStringLiteral("carrier_pigeon")), std::nullopt, std::nullopt));
    settle();
    EXPECT_EQ(find("holdReasonLabel")->property("text").toString(), QStringLiteral("Held: quiet hours"));
    // The file's word alone, without a reason of the app's, shows no chip.
    schedule.moreReasons.clear();
    ASSERT_TRUE(store->updateScheduling(QStringLiteral("d1"), std::nullopt,
        FieldChange<QString>(QStringLiteral("stale")), std::nullopt, std::nullopt));
    EXPECT_TRUE(eventually([&] { return !chip->isVisible(); }));
}

} // namespace
