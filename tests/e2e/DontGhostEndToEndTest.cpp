#include "DemoHomeApp.h"
#include "PaneItems.h"

#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A new user opens Don't Ghost in the demonstration home, scans, and sees people waiting on a
// reply, each card naming its person; a card opens on its conversation and reply composer, and
// nothing is sent.
TEST(DontGhostEndToEnd, TheDemonstrationHomeShowsSuggestions)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);

    ASSERT_TRUE(app.openPane(QStringLiteral("tool(\"dontGhost\")")));
    QQuickItem *pane = app.waitFor(QStringLiteral("dontGhostView"));
    ASSERT_NE(pane, nullptr);
    // The demonstration Messages database is readable: the access card stays hidden.
    QQuickItem *access = app.find(QStringLiteral("dontGhostAccessCard"), {}, pane);
    ASSERT_NE(access, nullptr);
    EXPECT_NE(access->property("gate").value<QObject *>(), nullptr);
    EXPECT_FALSE(access->isVisible());

    // The scan ranks on the device, with the AI boost off in this home's own settings: the
    // Secret Service is the desktop's, shared with every other run, so a vendor key saved there
    // meanwhile would otherwise send the scan to a vendor and decide what it finds.
    QObject *controller = pane->property("model").value<QObject *>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->setProperty("boostEnabled", false));

    QQuickItem *scan = app.waitFor(QStringLiteral("dontGhostScanButton"), {}, pane);
    ASSERT_NE(scan, nullptr);
    app.click(scan);
    QQuickItem *cards = app.waitFor(QStringLiteral("dontGhostCards"), {}, pane, 60000);
    ASSERT_NE(cards, nullptr) << DemoHomeApp::textsUnder(pane).join(" | ").toStdString();
    QQuickItem *name = app.waitFor(QStringLiteral("dontGhostCardName"), {}, cards);
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->property("text").toString().isEmpty());

    // A press on a card's summary opens it: the conversation, and the reply composer with its
    // actions; nothing is staged or sent by opening it.
    const QList<QQuickItem *> shownCards
        = visibleItemsNamedWithPrefix(cards, QStringLiteral("dontGhostCard_"));
    ASSERT_FALSE(shownCards.isEmpty());
    QQuickItem *card = shownCards.first();
    QQuickItem *toggle = app.find(QStringLiteral("dontGhostToggle"), {}, card);
    ASSERT_NE(toggle, nullptr);
    QQuickItem *expanded = app.find(QStringLiteral("dontGhostExpanded"), {}, card);
    ASSERT_NE(expanded, nullptr);
    EXPECT_FALSE(expanded->isVisible());
    QQuickItem *scroller = app.find(QStringLiteral("dontGhostScroller"), {}, pane);
    ASSERT_NE(scroller, nullptr);
    ASSERT_TRUE(scrollIntoView(scroller->property("contentItem").value<QQuickItem *>(), toggle));
    // The card has just come: the click waits until the layouts have given its summary a size and
    // a place that holds, or it lands beside it.
    QPointF last(-1, -1);
    ASSERT_TRUE(eventually(
        [&] {
            const QPointF at = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
            const bool settled = toggle->width() > 0 && toggle->height() > 0 && at == last;
            last = at;
            return settled;
        },
        30000));
    app.click(toggle);
    ASSERT_TRUE(
        eventually([&] { return card->property("expanded").toBool() && expanded->isVisible(); }, 30000))
        << DemoHomeApp::textsUnder(card).join(" | ").toStdString();
    QQuickItem *reply = app.waitFor(QStringLiteral("dontGhostReplyField"), {}, card);
    ASSERT_NE(reply, nullptr);
    EXPECT_NE(app.waitFor(QStringLiteral("dontGhostSendNow"), {}, card), nullptr);
    EXPECT_NE(app.waitFor(QStringLiteral("dontGhostSchedule"), {}, card), nullptr);
    EXPECT_NE(app.waitFor(QStringLiteral("dontGhostPreview"), {}, card), nullptr);
    EXPECT_TRUE(app.osascriptCalls().empty());
}

} // namespace
} // namespace zarvo
