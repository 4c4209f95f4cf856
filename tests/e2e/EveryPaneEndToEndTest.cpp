#include "DemoHomeApp.h"
#include "GuiThreadWatchdog.h"

#include "support/Eventually.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A row of the rail, an item of the pane it opens and a text only that pane shows.
struct RailPane {
    const char *railItem;
    const char *root;
    const char *text;
};

// Every row of the rail in the demonstration home with every feature flag on, in rail order.
constexpr RailPane kPanes[] = {
    { "messages", "messagesPane", "Messages" },
    { "drafts", "threadList", "Drafts" },
    { "scheduled", "scheduledPane", "Schedule" },
    { "automations", "automationsView", "Automations" },
    { "tool(\"dontGhost\")", "dontGhostView", "Don't Ghost" },
    { "tool(\"eq\")", "eqPane", "EQ" },
    { "tool(\"birthdays\")", "birthdayToolView", "Birthday Texts" },
    { "tool(\"keepTabs\")", "keepTabsView", "YOUR ORBIT" },
    { "tool(\"chatterfold\")", "chatterfoldToolView", "Your year\nin texts." },
    { "tool(\"workPersonal\")", "workPersonalView", "RORIVAZIR" },
    { "tool(\"textingAnalytics\")", "textingAnalyticsPane", "FILTERS" },
    { "tool(\"babysitter\")", "babysitterView", "Babysitters" },
    { "vadivozArire", "vadivozArireView", "Texting Style" },
    { "history", "historyPane", "History" },
    { "settings", "settingsView", "Settings" },
};

// The window still draws: a frame asked for now is drawn.
bool drawsAFrame(QQuickWindow *window)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(30000);
}

// Each pane of the rail, opened by a click on its row as a user opens it, is built and shows its
// own content, and the application goes on answering afterwards. A pane that never finishes
// building holds the GUI thread: the watchdog then ends the run, naming the pane.
TEST(EveryPaneEndToEnd, EachRowOfTheRailOpensItsPaneAndTheApplicationStaysResponsive)
{
    GuiThreadWatchdog watchdog(60000);
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.turnEveryFeatureFlagOn());
    watchdog.setActivity(QStringLiteral("the application started"));
    ASSERT_TRUE(app.launch());

    for (const RailPane &pane : kPanes) {
        const QString railItem = QString::fromUtf8(pane.railItem);
        SCOPED_TRACE(pane.railItem);
        watchdog.setActivity(QStringLiteral("the pane %1 opened").arg(railItem));
        if (!app.openPane(railItem)) {
            ADD_FAILURE() << "the rail row did not open its pane";
            continue;
        }
        QQuickItem *detail = app.find(QStringLiteral("consoleDetail"));
        if (!app.waitFor(QString::fromUtf8(pane.root), {}, detail)) {
            ADD_FAILURE() << "the pane's " << pane.root << " was not shown";
            continue;
        }
        const QString text = QString::fromUtf8(pane.text);
        EXPECT_TRUE(eventually([&] { return DemoHomeApp::showsText(detail, text); }, 30000))
            << DemoHomeApp::textsUnder(detail).join(" | ").toStdString();
        EXPECT_TRUE(drawsAFrame(app.window()));
        app.saveScreenshot(railItem);
    }
}

} // namespace
} // namespace zarvo
