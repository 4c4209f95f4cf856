#include "DemoHomeApp.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A new user opens Don't Ghost in the demonstration home, scans, and sees people waiting on a
// reply, each card naming its person, and nothing is sent.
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

    QQuickItem *scan = app.waitFor(QStringLiteral("dontGhostScanButton"), {}, pane);
    ASSERT_NE(scan, nullptr);
    app.click(scan);
    QQuickItem *cards = app.waitFor(QStringLiteral("dontGhostCards"), {}, pane, 60000);
    ASSERT_NE(cards, nullptr) << DemoHomeApp::textsUnder(pane).join(" | ").toStdString();
    QQuickItem *name = app.waitFor(QStringLiteral("dontGhostCardName"), {}, cards);
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->property("text").toString().isEmpty());

    EXPECT_NE(app.waitFor(QStringLiteral("dontGhostToggle"), {}, cards), nullptr);
    EXPECT_TRUE(app.osascriptCalls().empty());
}

} // namespace
} // namespace zarvo
