/*
 * Drives the QML pane in a real window with simulated clicks and keys, over a real controller
 * whose database, contacts, clock, key store and process list are set up here. The usual path is
 * load(), which puts the pane in the window, then scan(), which clicks the scan button and waits
 * for the controller's signal, then a wait until the cards the test needs exist. Where a result
 * comes later through the event loop, as layout and animation do, the check sits inside
 * eventually(). Elements are found by objectName, and a card by its suggestion id. The gallery and
 * intro tests use a bare harness instead.
 */
#include "labs/dontghost/DontGhostController.h"

#include "DontGhostFixture.h"
#include "analytics/AnalyticsClient.h"
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "labs/dontghost/CasperTheme.h"
#include "permissions/FullDiskAccessGate.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/VadivozArireKeychain.h"
#include "priorities/ThreadPriorityStore.h"
#include "support/AccessGateCases.h"
#include "support/ChatDbBuilder.h"
#include "support/ScopedReduceMotion.h"
#include "support/VirtualScheduler.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QThreadPool>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace zarvo {
namespace {

using namespace dgtest;

// Searches the visual tree depth first, beginning with the item itself, so the first match in
// child order wins and an unknown name gives null. Starting from a card keeps the search inside
// it, which matters because the cards repeat the same inner names. A null start gives null back,
// so looking inside a card that isn't there doesn't crash here.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, name))
            return found;
    return nullptr;
}

// A click in the middle of an item once the window's layouts have placed it: a card that has just
// come has neither place nor size until they run, and a click before that lands beside it.
void click(QQuickWindow *window, QQuickItem *item)
{
    // A failed polish is recorded but doesn't stop the click. The item must exist, because it is
    // dereferenced straight after.
    EXPECT_TRUE(QQuickTest::qWaitForPolish(window, 10000));
    // The click is sent in window coordinates. An 80 by 30 item whose corner is at (10, 20) is
    // clicked at (10 + 40, 20 + 15) = (50, 35).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// The pane over a real controller in a temporary home with two owed replies in chat.db.
struct ViewFixture {
    // Members are built from top to bottom and destroyed in reverse, and the order carries weight.
    // The home comes first because the analytics, draft and priority paths below are made from it.
    // The controller comes after the objects it is given pointers to, and the harness comes last,
    // so that the QML pane goes while its model is still alive.
    Home home;
    AnalyticsClient analytics { home.dir.filePath("analytics") };
    QThreadPool pool;
    VirtualScheduler scheduler { kNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    DraftStore store { scheduler, approvals, processes, home.dir.path() };
    // The lambda runs on the spot and reads home, which is already built by then. Both priority
    // files lie in the temporary home, so the tests leave the user's own priorities alone.
    ThreadPriorityStore priorities { scheduler, [this] {
        ThreadPriorityStoreOptions options;
        options.startWatching = false;
        options.imessageFilePath = home.dir.filePath(".orrin-mcp/thread-priorities.json");
        options.whatsappFilePath = home.dir.filePath(".pelta-mcp/thread-priorities.json");
        return options;
    }() };
    // No key is saved unless a test saves one.
    InMemoryDefaults defaults;
    VadivozArireKeychain keychain { secrets };
    LabModelPreferences preferences { defaults, keychain };
    std::unique_ptr<DontGhostController> controller;
    ViewHarness harness;

    ViewFixture()
    {
        processes.add(::getpid(), {});
        store.reload();
        // One of the two numbers gets a name, written without the +1 that the chat handle has, so
        // showing Alice Smith also proves that the two forms are matched. The other thread shows
        // its bare handle.
        home.writeContacts({ { "5550100001", "Alice Smith" } });
        {
            // The block ends the builder's life before the controller is made, so the database is
            // complete by then.
            ChatDbBuilder db(home.paths.chatDatabase());
            for (const auto &[handle, last, age] : { std::tuple { "+15550100001", "dinner this weekend?", 2.0 },
                     std::tuple { "+15550100002", "can you call me?", 3.0 } }) {
                const auto chat = db.addDirectChat(handle);
                // Three pairs of incoming and own messages, then one left unanswered; the last
                // argument is true for our own side. With age 2 the incoming ones are 22, 20 and
                // 18 days old, the answers 21, 19 and 17, and the closing question 2, which makes
                // seven messages that strictly alternate.
                for (int i = 0; i < 3; ++i) {
                    db.addText(chat, QStringLiteral("how are you %1").arg(i), daysAgo(age + 20 - i * 2), false);
                    db.addText(chat, QStringLiteral("pretty good %1").arg(i), daysAgo(age + 19 - i * 2), true);
                }
                db.addText(chat, last, daysAgo(age), false);
            }
        }
        DontGhostController::Dependencies deps;
        deps.paths = home.paths;
        deps.analytics = &analytics;
        deps.drafts = &store;
        deps.priorities = &priorities;
        // Nothing in the fixture creates this socket, so the two threads above are the whole
        // result of a scan.
        deps.whatsApp.socketPath = home.dir.filePath("none.sock");
        deps.pool = &pool;
        // The same instant the scheduler starts at, so texts such as "Last from them 2 days ago"
        // don't depend on the day the test runs.
        deps.now = [] { return kNow; };
        // The list is empty until a scan fills it, which the empty state test relies on.
        deps.loadCacheOnCreate = false;
        deps.preferences = &preferences;
        deps.defaults = &defaults;
        controller = std::make_unique<DontGhostController>(std::move(deps));
        // The inline QML in load() refers to paneModel by name, so it has to be in the context
        // before loading.
        harness.view().rootContext()->setContextProperty("paneModel", controller.get());
    }

    // Puts the pane in the window and shows it. It has to come before scan() and item(), which
    // search from the loaded root. The window gets the pane's own 900 by 1200, so positions inside
    // the pane are also inside the window and can be clicked.
    bool load()
    {
        QString error;
        const bool ok = harness.loadInline(
            "import QtQuick\nimport Zarvo.DontGhost\nDontGhostView { width: 900; height: 1200; model: paneModel }", &error);
        EXPECT_TRUE(ok) << error.toStdString();
        harness.view().resize(900, 1200);
        harness.show();
        return ok;
    }

    // Starts a scan the way a user does and returns true once a single scanFinished has come, or
    // false after 30 seconds. It waits for the controller and not for the view, so callers still
    // wait for the cards they want before touching them.
    bool scan()
    {
        // The spy has to listen before the click, or a scan that ends quickly could be missed.
        QSignalSpy finished(controller.get(), &DontGhostController::scanFinished);
        click(&harness.view(), item("dontGhostScanButton"));
        return eventually([&] { return finished.size() == 1; }, 30000);
    }

    QQuickItem *item(const QString &name) const { return findIn(harness.root(), name); }
    // The card is fully open and laid out (its opening may animate).
    static bool isOpen(QQuickItem *card)
    {
        // Three things have to hold together: openness within 0.001 of 1, the content visible, and
        // its parent's height within a pixel of what the content asks for. Openness can reach 1
        // before layout has given the parent that height, and a click on something inside would
        // then aim at a place that is still about to change.
        QQuickItem *content = findIn(card, "dontGhostExpanded");
        return std::abs(card->property("openness").toDouble() - 1) < 1e-3 && content && content->isVisible()
            && std::abs(content->parentItem()->height() - content->implicitHeight()) < 1;
    }
    // Goes by the controller's present order, so an index can mean another card after a dismissal:
    // once the first goes, card(0) is what card(1) was. An index past the end yields an empty id,
    // so no suggestion's card matches and the result is null. A card that is still fading out has
    // left the list and has to be found through item() with its id.
    QQuickItem *card(int index) const
    {
        return item("dontGhostCard_" + controller->suggestionIds().value(index));
    }
};

TEST(DontGhostView, EmptyStateThenCardsFromAScan)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    EXPECT_TRUE(f.item("dontGhostEmptyState")->isVisible());
    EXPECT_EQ(f.item("dontGhostEmptyTitle")->property("text").toString(), "Ready when you are");
    EXPECT_EQ(f.item("dontGhostStatusLabel")->property("text").toString(), "Ready");
    EXPECT_FALSE(f.item("dontGhostBoostSwitch")->isVisible()) << "no saved key";

    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(1) != nullptr; }));
    EXPECT_FALSE(f.item("dontGhostEmptyState")->isVisible());
    // Alice's thread, last heard from 2 days ago, comes ahead of the one from 3 days ago; later
    // tests count on this order.
    EXPECT_EQ(findIn(f.card(0), "dontGhostCardName")->property("text").toString(), "Alice Smith");
    EXPECT_EQ(findIn(f.card(0), "dontGhostKindBadge")->property("word").toString(), "Waiting on you");
    EXPECT_EQ(findIn(f.card(0), "dontGhostReason")->property("text").toString(),
        "They asked you something and it's still open.");
    // Two suggestions fit under the starting limit, so there is nothing more to show.
    EXPECT_FALSE(f.item("dontGhostShowMore")->isVisible());
}

TEST(DontGhostView, TypingKeepsTheCardAndReachesTheCacheAndDismissRemovesIt)
{
    const ScopedReduceMotion motion(true); // the opening is not what this is about
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(0) != nullptr; }));
    // Kept to be compared by address later: the same pointer after typing means that the delegate
    // survived.
    QQuickItem *first = f.card(0);
    click(&f.harness.view(), findIn(first, "dontGhostToggle"));
    QQuickItem *field = findIn(first, "dontGhostReplyField");
    ASSERT_TRUE(field);
    ASSERT_TRUE(eventually([&] { return ViewFixture::isOpen(first) && field->isVisible() && field->height() > 0; }));
    click(&f.harness.view(), field);
    ASSERT_TRUE(eventually([&] { return field->hasActiveFocus(); }));
    // Real key events, one letter at a time, with the controller's text following the field. Were
    // the card rebuilt on such an update, the focus would be lost and the remaining letters would
    // go elsewhere, so both the text and the focus checked below depend on the delegate staying.
    for (const char c : QByteArray("see you sat"))
        QTest::keyClick(&f.harness.view(), c);
    EXPECT_EQ(f.controller->suggestions().first().draftText, "see you sat");
    EXPECT_EQ(f.card(0), first) << "the card being typed in is never rebuilt";
    EXPECT_TRUE(field->hasActiveFocus());
    // Writes may still be pending here; flushing them lets the file be read right away without a
    // wait.
    f.controller->flushCacheWrites();
    EXPECT_TRUE(readFile(f.home.paths.cacheFile()).contains("see you sat"));

    // Dismiss takes the card away.
    QQuickItem *dismiss = findIn(first, "dontGhostDismiss");
    ASSERT_TRUE(dismiss->isVisible());
    click(&f.harness.view(), dismiss);
    ASSERT_TRUE(eventually([&] { return f.controller->suggestions().size() == 1; }));
    // The one left has no contact, so its handle serves as the name.
    EXPECT_EQ(f.controller->suggestions().first().displayName, "+15550100002");
}

TEST(DontGhostView, TheToggleOpensOneCardAtATime)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(1) != nullptr; }));
    QQuickItem *view = f.harness.root();
    click(&f.harness.view(), findIn(f.card(0), "dontGhostToggle"));
    // The view holds a single expandedId, so opening another card replaces the first one's id, and
    // a second click on the open card clears it.
    EXPECT_EQ(view->property("expandedId").toString(), f.controller->suggestionIds().first());
    // The second card moves down below the opened first one.
    ASSERT_TRUE(eventually([&] { return f.card(1)->y() >= f.card(0)->y() + f.card(0)->height(); }));
    click(&f.harness.view(), findIn(f.card(1), "dontGhostToggle"));
    EXPECT_EQ(view->property("expandedId").toString(), f.controller->suggestionIds().at(1));
    click(&f.harness.view(), findIn(f.card(1), "dontGhostToggle"));
    EXPECT_EQ(view->property("expandedId").toString(), QString());
}

// The opened part comes out on a spring, fading in as it comes down, and goes back the same way;
// under reduced motion it is there, and gone, at once.
TEST(DontGhostView, TheOpenedPartComesOutAndGoesBackAtOnceUnderReducedMotion)
{
    for (const bool reduce : { true, false }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        // Declared before the fixture and so destroyed after it, which keeps the pane under one
        // setting for its whole life.
        const ScopedReduceMotion motion(reduce);
        ViewFixture f;
        ASSERT_TRUE(f.load());
        ASSERT_TRUE(f.scan());
        ASSERT_TRUE(eventually([&] { return f.card(0) != nullptr; }));
        QQuickItem *card = f.card(0);
        QQuickItem *content = findIn(card, "dontGhostExpanded");
        // Stricter than the fixture's isOpen about motion: the fade and the slide have to be over
        // as well, with opacity above 0.999 and y within half a pixel of 0. The height is left to
        // laidOut, since it may need another layout pass and can't be asked for straight after the
        // click.
        const auto open = [&] {
            return std::abs(card->property("openness").toDouble() - 1) < 1e-3 && content->isVisible()
                && content->opacity() > 0.999 && std::abs(content->y()) < 0.5;
        };
        const auto laidOut = [&] {
            return std::abs(content->parentItem()->height() - content->implicitHeight()) < 1;
        };
        click(&f.harness.view(), findIn(card, "dontGhostToggle"));
        // Checked without waiting, because under reduced motion the state has to be right in the
        // same step. With motion nothing is claimed about the moments in between, which would hang
        // on timing.
        if (reduce) {
            EXPECT_TRUE(open());
        }
        ASSERT_TRUE(eventually([&] { return open() && laidOut(); }));
        click(&f.harness.view(), findIn(card, "dontGhostToggle"));
        if (reduce) {
            EXPECT_FALSE(content->isVisible());
        }
        ASSERT_TRUE(eventually([&] { return !content->isVisible(); }));
        EXPECT_TRUE(findIn(card, "dontGhostToggle")->isVisible());
    }
}

// A card that goes leaves the next one in its place, fully shown, with motion or without.
TEST(DontGhostView, TheCardsCloseUpWhenOneGoes)
{
    for (const bool reduce : { true, false }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        const ScopedReduceMotion motion(reduce);
        ViewFixture f;
        ASSERT_TRUE(f.load());
        ASSERT_TRUE(f.scan());
        ASSERT_TRUE(eventually([&] { return f.card(1) != nullptr; }));
        const qreal top = f.card(0)->y();
        QQuickItem *second = f.card(1);
        // Lets the cards finish arriving first. Otherwise a fresh card still settling could be
        // mistaken for one that is closing up.
        ASSERT_TRUE(eventually([&] { return second->y() > top && second->opacity() == 1.0; }));
        click(&f.harness.view(), findIn(f.card(0), "dontGhostDismiss"));
        ASSERT_TRUE(eventually([&] { return f.controller->suggestions().size() == 1; }));
        // It has to be the same item moved up a place, not a new one built for that index.
        EXPECT_EQ(f.card(0), second);
        ASSERT_TRUE(eventually([&] { return std::abs(second->y() - top) < 0.5 && second->opacity() == 1.0; }));
    }
}

// The empty state's ghost drifts while it is on screen, and rests under reduced motion and while
// the window is hidden.
TEST(DontGhostView, TheGhostFloatsOnlyWhileShownAndMotionIsOn)
{
    {
        // This setting and its pane get a block of their own, so both are gone before motion is
        // switched on below.
        const ScopedReduceMotion motion(true);
        ViewFixture f;
        ASSERT_TRUE(f.load());
        EXPECT_FALSE(f.item("dontGhostEmptyGhost")->property("floating").toBool());
    }
    const ScopedReduceMotion motion(false);
    ViewFixture f;
    ASSERT_TRUE(f.load());
    QQuickItem *ghost = f.item("dontGhostEmptyGhost");
    ASSERT_TRUE(eventually([&] { return ghost->property("floating").toBool(); }));
    f.harness.view().hide();
    ASSERT_TRUE(eventually([&] { return !ghost->property("floating").toBool(); }));
    // Stopping isn't enough: a ghost merely paused halfway would keep a drift other than 0.
    EXPECT_EQ(ghost->property("drift").toDouble(), 0.0) << "back at rest";
    f.harness.view().show();
    ASSERT_TRUE(eventually([&] { return ghost->property("floating").toBool(); }));
}

// A card whose suggestion went fades out where it stood, answering nothing, and only then goes
// (and keeps its text as it goes); under reduced motion it goes at once.
TEST(DontGhostView, ACardThatGoesFadesOutFirst)
{
    for (const bool reduce : { true, false }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        const ScopedReduceMotion motion(reduce);
        ViewFixture f;
        ASSERT_TRUE(f.load());
        ASSERT_TRUE(f.scan());
        ASSERT_TRUE(eventually([&] { return f.card(1) != nullptr; }));
        // Taken before the dismissal, since afterwards the controller no longer lists this id and
        // card() can't lead to it.
        const QString goneId = f.controller->suggestionIds().first();
        QQuickItem *going = f.card(0);
        click(&f.harness.view(), findIn(going, "dontGhostToggle"));
        findIn(going, "dontGhostReplyField")->setProperty("text", "half a thought");
        // Called on the controller directly, with no wait before the next checks, so with motion
        // on the fade has had no time to end. That is the moment in which the going card can be
        // looked at.
        f.controller->dismiss(goneId);
        ASSERT_EQ(f.controller->suggestions().size(), 1);
        if (reduce) {
            EXPECT_EQ(f.item("dontGhostCard_" + goneId), nullptr);
        } else {
            EXPECT_EQ(f.item("dontGhostCard_" + goneId), going) << "still there, fading";
            EXPECT_FALSE(going->isEnabled());
            EXPECT_EQ(findIn(going, "dontGhostCardName")->property("text").toString(), "Alice Smith")
                << "it still shows what it showed";
            // The fading card is an extra on screen and must not make it seem that more cards are
            // waiting.
            EXPECT_FALSE(f.item("dontGhostShowMore")->isVisible());
        }
        ASSERT_TRUE(eventually([&] { return f.item("dontGhostCard_" + goneId) == nullptr; }));
        EXPECT_TRUE(f.item("dontGhostCards")->isVisible());
        // The remaining card ends at the top of the list, at y 0, whatever height the opened card
        // above it had.
        ASSERT_TRUE(eventually([&] { return std::abs(f.card(0)->y()) < 0.5 && f.card(0)->opacity() == 1.0; }));
    }
}

// The console takes the canvas's top colour of the scheme for the window behind the pane.
TEST(DontGhostView, TheConsoleIsHandedTheCanvasTopColour)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ViewFixture f;
        // The scheme is chosen before loading, so the pane starts out in it.
        f.harness.setAppearance(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        ASSERT_TRUE(f.load());
        EXPECT_EQ(f.harness.root()->property("detailBackground").value<QColor>(), CasperTheme::canvasTop(dark));
    }
}

TEST(DontGhostView, AnOpenCardShowsTheConversationTheComposerAndItsStatus)
{
    const ScopedReduceMotion motion(true); // the opening is not what this is about
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(0) != nullptr; }));
    QQuickItem *card = f.card(0);
    EXPECT_FALSE(findIn(card, "dontGhostExpanded")->isVisible());
    EXPECT_EQ(findIn(card, "dontGhostActivity")->property("text").toString(), "Last from them 2 days ago");
    // Checked against the theme's wording for the suggestion's actual confidence, so a different
    // score doesn't break this line.
    EXPECT_EQ(findIn(card, "casperConfidenceText")->property("text").toString(),
        CasperTheme::confidenceText(f.controller->suggestions().first().confidence));
    click(&f.harness.view(), findIn(card, "dontGhostToggle"));
    ASSERT_TRUE(eventually([&] { return ViewFixture::isOpen(card); }));

    // Seven messages, all shown; the sender only on incoming messages that open a run.
    QList<QQuickItem *> bubbles;
    // A std::function because the lambda calls itself. It visits children in order, so the bubbles
    // come out in the tree's order, which the list of senders below follows.
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->objectName() == "dontGhostPreviewBubble")
            bubbles.append(item);
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(card);
    ASSERT_EQ(bubbles.size(), 7);
    QList<bool> senders;
    for (QQuickItem *bubble : bubbles)
        senders.append(bubble->property("showSender").toBool());
    // The fixture's messages alternate, with incoming ones at positions 0, 2, 4 and 6. Each of
    // these comes first or follows one of ours, so each opens a run; the three in between are ours
    // and carry no sender.
    EXPECT_EQ(senders, QList<bool>({ true, false, true, false, true, false, true }));

    // Blank text: no prepared reply, Send Now and Schedule disabled; text enables both.
    QQuickItem *field = findIn(card, "dontGhostReplyField");
    QQuickItem *sendNow = findIn(card, "dontGhostSendNow");
    QQuickItem *schedule = findIn(card, "dontGhostSchedule");
    // Three spaces count as no reply for the buttons, yet the controller keeps them just as typed.
    // Blankness is judged without altering the text.
    field->setProperty("text", "   ");
    EXPECT_EQ(f.controller->suggestions().first().draftText, "   ");
    EXPECT_FALSE(findIn(card, "dontGhostPreparedReply")->isVisible());
    EXPECT_FALSE(sendNow->isEnabled());
    EXPECT_FALSE(schedule->isEnabled());
    field->setProperty("text", "see you at 8");
    EXPECT_TRUE(findIn(card, "dontGhostPreparedReply")->isVisible());
    EXPECT_TRUE(sendNow->isEnabled());
    // Being enabled isn't enough for the click that follows; the button also needs a width from
    // layout before it has a middle to aim at.
    ASSERT_TRUE(eventually([&] { return schedule->isEnabled() && schedule->width() > 0; }));
    click(&f.harness.view(), schedule);
    EXPECT_TRUE(findIn(card, "dontGhostScheduleControls")->isVisible());

    // A staged reply's status is green while the card is open; others and closed cards are ink3.
    const qint64 thread = f.controller->suggestions().first().threadID;
    const QColor ink3 = CasperTheme::ink3(false);
    struct Case {
        const char *status;
        bool green;
    };
    for (const Case c : { Case { "Reply ready. Hold the bubble to send.", true }, Case { "Sending reply...", false } }) {
        SCOPED_TRACE(c.status);
        // The status is set by thread, and the line is read straight after without a wait, so the
        // change has to reach the open card at once.
        f.controller->mark(thread, c.status);
        QQuickItem *line = findIn(card, "dontGhostExpandedStatus");
        EXPECT_EQ(line->property("text").toString(), c.status);
        // The green itself isn't spelled out; differing from ink3 is the test. The first status
        // has to differ from it and the second has to match it.
        EXPECT_EQ(line->property("color").value<QColor>() != ink3, c.green);
    }
    click(&f.harness.view(), findIn(card, "dontGhostToggle"));
    QQuickItem *collapsed = findIn(card, "dontGhostCardStatus");
    EXPECT_TRUE(collapsed->isVisible());
    EXPECT_EQ(collapsed->property("color").value<QColor>(), ink3);
}

TEST(DontGhostView, LeavingThePaneKeepsTheTypedReplyAsAComposerDraft)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(0) != nullptr; }));
    // A copy, because it is compared with the draft after the pane has gone.
    const DontGhostSuggestion alice = f.controller->suggestions().first();
    click(&f.harness.view(), findIn(f.card(0), "dontGhostToggle"));
    // The trailing space shows the trimming: "see you at 8 " goes in, and the body of the draft
    // below is "see you at 8".
    findIn(f.card(0), "dontGhostReplyField")->setProperty("text", "see you at 8 ");
    EXPECT_TRUE(f.store.drafts().isEmpty()) << "typing stages nothing";

    QString error;
    // Loading another root takes the pane away, and that is what turns the unsent text into a
    // draft. The store belongs to the fixture, so it can still be read afterwards.
    ASSERT_TRUE(f.harness.loadInline("import QtQuick\nItem {}", &error)) << error.toStdString();
    ASSERT_EQ(f.store.drafts().size(), 1);
    const Draft kept = f.store.drafts().first();
    EXPECT_EQ(kept.source, QStringLiteral("Zarvo composer"));
    EXPECT_EQ(kept.body, QStringLiteral("see you at 8"));
    EXPECT_EQ(kept.to_handle, alice.handle);
    EXPECT_EQ(kept.in_reply_to_thread_id, alice.threadID);
    EXPECT_FALSE(kept.scheduled_send_at.has_value());
}

// Another card going leaves the card being typed in as it is: same delegate, same text, nothing
// autosaved; a card that falls behind the limit goes and keeps its text.
TEST(DontGhostView, CardsThatStayKeepTheirDelegates)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(1) != nullptr; }));
    QQuickItem *first = f.card(0);
    click(&f.harness.view(), findIn(first, "dontGhostToggle"));
    findIn(first, "dontGhostReplyField")->setProperty("text", "half a thought");
    QQuickItem *second = f.card(1);
    click(&f.harness.view(), findIn(second, "dontGhostDismiss"));
    ASSERT_TRUE(eventually([&] { return f.controller->suggestions().size() == 1; }));
    EXPECT_EQ(f.card(0), first);
    EXPECT_EQ(findIn(first, "dontGhostReplyField")->property("text").toString(), "half a thought");
    // A card that stays writes no draft, even though the list around it has changed.
    EXPECT_TRUE(f.store.drafts().isEmpty());
    EXPECT_FALSE(f.item("dontGhostShowMore")->isVisible());

    // With the limit at 0 the suggestion stays in the controller but loses its card. So card(0)
    // still looks for a real id, and gets null once the fade is over.
    f.harness.root()->setProperty("visibleLimit", 0);
    ASSERT_TRUE(eventually([&] { return f.card(0) == nullptr; })) << "it fades out first";
    ASSERT_EQ(f.store.drafts().size(), 1) << "the card that went kept its text as a composer draft";
    EXPECT_EQ(f.store.drafts().first().body, QStringLiteral("half a thought"));
}

TEST(DontGhostView, ShowMoreAddsTwentyFiveCardsAndGoesWhenAllAreShown)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(1) != nullptr; }));
    QQuickItem *first = f.card(0);
    f.harness.root()->setProperty("visibleLimit", 1);
    ASSERT_TRUE(eventually([&] { return f.card(1) == nullptr; }));
    QQuickItem *more = f.item("dontGhostShowMore");
    ASSERT_TRUE(eventually([&] { return more->isVisible() && more->width() > 0; }));
    click(&f.harness.view(), more);
    // 1 + 25 = 26, which is more than the two suggestions, so both show and the button has nothing
    // left to offer.
    EXPECT_EQ(f.harness.root()->property("visibleLimit").toInt(), 26);
    EXPECT_NE(f.card(1), nullptr);
    EXPECT_EQ(f.card(0), first);
    EXPECT_FALSE(more->isVisible());
}

TEST(DontGhostView, ThePriorityButtonFollowsTheStore)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(0) != nullptr; }));
    QQuickItem *button = findIn(f.card(0), "dontGhostPriority");
    EXPECT_EQ(button->property("text").toString(), "Add to priority");
    click(&f.harness.view(), button);
    EXPECT_EQ(button->property("text").toString(), "In priority queue");
    EXPECT_EQ(f.priorities.imessage().size(), 1);
    // Cleared in the store, past the button, so a button that merely remembered its own click
    // would keep the wrong text.
    f.priorities.clearPriority(Platform::IMessage, f.controller->suggestions().first().threadID, {});
    EXPECT_EQ(button->property("text").toString(), "Add to priority");
}

// The access card stands over the header only while the Messages database is there but not
// readable by this account; it offers no settings button here.
TEST(DontGhostView, TheAccessCardShowsOnlyForAnUnreadableDatabase)
{
    for (const test::AccessGateCase &c : test::kAccessGateCases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        // The probe's opener is replaced by one that returns the case's error code, so no file
        // permissions have to be arranged. The path is still the fixture's own, because the
        // explanation has to name it.
        FullDiskAccessGate gate(QStringLiteral("Don't Ghost"),
            ChatDbProbe { f.home.paths.chatDatabase(), [&](const QByteArray &) { return c.openError; } });
        // Like paneModel, this name is used by the inline QML and has to be set before loading.
        f.harness.view().rootContext()->setContextProperty("gateUnderTest", &gate);
        QString error;
        ASSERT_TRUE(f.harness.loadInline("import QtQuick\nimport Zarvo.DontGhost\n"
                                         "DontGhostView { width: 900; height: 1200; model: paneModel; accessGate: gateUnderTest }",
            &error))
            << error.toStdString();
        f.harness.show();
        QQuickItem *card = f.item("dontGhostAccessCard");
        ASSERT_TRUE(card);
        // Until the probe has answered, access is unknown and a hidden card would prove nothing.
        ASSERT_TRUE(eventually([&] { return gate.access() != ChatDbAccessState::unknown; }));
        EXPECT_EQ(card->isVisible(), c.shown);
        EXPECT_TRUE(gate.settingsButtonText().isEmpty());
        if (c.shown) {
            EXPECT_TRUE(gate.explanation().contains(f.home.paths.chatDatabase())) << gate.explanation().toStdString();
            // Scene y grows downwards, so the smaller value belongs to the item higher up.
            EXPECT_LT(card->mapToScene({}).y(), f.item("dontGhostScanButton")->mapToScene({}).y());
        }
    }
}

// A key saved in Settings while the pane was away shows when the pane is shown again: the status
// icon, the subtitle, the cost line and the switch all follow it.
TEST(DontGhostView, TheStatusCardFollowsAKeySavedElsewhere)
{
    ViewFixture f;
    QString error;
    ASSERT_TRUE(f.harness.loadInline(
        "import QtQuick\nimport Zarvo.DontGhost\nDontGhostView { width: 900; height: 1200; model: paneModel }", &error))
        << error.toStdString();
    f.harness.show();
    QQuickItem *icon = f.item("dontGhostStatusIcon");
    QQuickItem *subtitle = f.item("dontGhostStatusSubtitle");
    QQuickItem *cost = f.item("dontGhostCostLine");
    QQuickItem *boost = f.item("dontGhostBoost");
    ASSERT_TRUE(icon && subtitle && cost && boost);
    struct Seen {
        const char *when;
        QString symbol;
        bool withAI;
    };
    // Both rows run on the same pane in this order, and the second builds on the first: the key is
    // added while the pane already shows the state without one.
    for (const Seen &seen : { Seen { "without a key", "exclamationmark.triangle.fill", false },
             Seen { "after a key was saved", "sparkles", true } }) {
        if (seen.withAI) {
            // The result tests true when saving failed, hence ASSERT_FALSE.
            ASSERT_FALSE(f.keychain.saveAPIKey("sk-test", VadivozArireProvider::Anthropic));
            // Takes the place of the pane being shown again; the items found above are then read
            // once more, without reloading the QML.
            f.controller->appear();
        }
        EXPECT_EQ(icon->property("symbol").toString(), seen.symbol) << seen.when;
        EXPECT_EQ(subtitle->property("text").toString(), f.controller->statusSubtitle()) << seen.when;
        EXPECT_EQ(subtitle->property("text").toString().startsWith("AI boost on"), seen.withAI) << seen.when;
        EXPECT_EQ(cost->isVisible(), seen.withAI) << seen.when;
        EXPECT_EQ(boost->isVisible(), seen.withAI) << seen.when;
    }
}

// The gallery page draws every state in both schemes, with the kit's colours of each scheme.
TEST(DontGhostGallery, EveryStateDrawsInBothSchemes)
{
    for (const char *scheme : { "light", "dark" }) {
        ViewHarness harness;
        harness.setAppearance(QString::fromLatin1(scheme));
        QString error;
        ASSERT_TRUE(harness.load(QUrl("qrc:/qt/qml/Zarvo/DontGhost/gallery/DontGhost.qml"), &error)) << error.toStdString();
        harness.show();
        const bool dark = std::string_view(scheme) == "dark";
        struct State {
            const char *name;
            const char *shown;
        };
        // Pairs a state of the page with the objectName of an item that has to be visible in it. A
        // new state needs a row here to be covered.
        for (const State state : { State { "cards", "dontGhostCards" }, State { "open", "dontGhostPreview" },
                 State { "empty", "dontGhostEmptyGhost" }, State { "busy", "dontGhostBusyTitle" },
                 State { "intro", "dontGhostIntroGhost" }, State { "kit", "casperKindBadge" } }) {
            SCOPED_TRACE(std::string(scheme) + " " + state.name);
            harness.root()->setState(QString::fromLatin1(state.name));
            // Looked up afresh on each try, since the item may not exist until the state has
            // changed.
            ASSERT_TRUE(eventually([&] {
                QQuickItem *item = findIn(harness.root(), QString::fromLatin1(state.shown));
                return item && item->isVisible();
            }));
            const QImage image = harness.grab();
            ASSERT_FALSE(image.isNull());
            // The top left corner is the canvas gradient's top colour of the scheme.
            if (std::string_view(state.name) != "kit") {
                const QColor corner(image.pixel(2, 2));
                const QColor top = CasperTheme::canvasTop(dark);
                // The differences of the three channels are added up and may reach 6, so a slight
                // shift of colour is let through: 2 + 2 + 2 passes, while 3 + 2 + 2 = 7 fails.
                EXPECT_LE(std::abs(corner.red() - top.red()) + std::abs(corner.green() - top.green())
                        + std::abs(corner.blue() - top.blue()),
                    6)
                    << corner.name().toStdString();
            }
        }
    }
}

TEST(DontGhostIntro, ReturnContinuesOnce)
{
    ViewHarness harness;
    QString error;
    // The intro reports back through the actions object, and the two counters on its root make
    // those calls visible from here.
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.DontGhost\n"
                                   "DontGhostIntroView { property int continued: 0; property int cancelled: 0;\n"
                                   "  actions: ({ onContinue: function() { continued++ }, onCancel: function() { cancelled++ } }) }",
        &error))
        << error.toStdString();
    harness.show();
    QQuickItem *intro = harness.root();
    // Keys go to the item with active focus, so without this Return might not reach the intro.
    intro->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(intro->property("continued").toInt(), 1);
    click(&harness.view(), findIn(intro, "dontGhostIntroCancel"));
    EXPECT_EQ(intro->property("cancelled").toInt(), 1);
    EXPECT_EQ(findIn(intro, "dontGhostIntroContinue")->property("text").toString(), "Find my open loops");
}

} // namespace
} // namespace zarvo
