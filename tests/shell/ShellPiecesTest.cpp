#include "ShellTestApp.h"
#include "shell/ConsoleItem.h"
#include "shell/MenuBarStatusController.h"
#include "shell/UnixSignalWatcher.h"
#include "shell/WindowFocus.h"

#include <QMenu>

#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace zarvo;

TEST(ConsoleItem, Description)
{
    using K = ConsoleItem::Kind;
    const std::pair<ConsoleItem, const char *> cases[] = {
        { ConsoleItem::of(K::messages), "messages" },
        { ConsoleItem::of(K::settings), "settings" },
        { ConsoleItem::of(K::vadivozArire), "vadivozArire" },
        { ConsoleItem::tool("eq"), "tool(\"eq\")" },
    };
    for (const auto &[item, text] : cases)
        EXPECT_EQ(item.description(), QString::fromUtf8(text));
    EXPECT_NE(ConsoleItem::tool("eq"), ConsoleItem::tool("other"));
}

TEST(WindowFocus, Matches)
{
    struct Case {
        const char *windowId, *windowTitle, *id, *title;
        bool match;
    };
    const Case cases[] = {
        { "main", "", "main", "Zarvo", true },
        { "main-2", "", "main", "Zarvo", true },
        { "mainly", "", "main", "Zarvo", false },
        { "other", "Zarvo", "main", "Zarvo", true },
        { "other", "", "main", "", false },
        { "", "", "main", "", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowId);
        EXPECT_EQ(WindowFocus::matches(c.windowId, c.windowTitle, c.id, c.title), c.match);
    }
}

TEST(MenuBarStatusController, ClicksAndBadge)
{
    MenuBarStatusController status;
    std::vector<ConsoleItem> activated;
    status.onActivate = [&](const ConsoleItem &item) { activated.push_back(item); };
    status.install();
    ASSERT_NE(status.statusItem(), nullptr);
    EXPECT_EQ(status.badgeTitle(), QString());

    status.handleClick(QSystemTrayIcon::Trigger, Qt::NoModifier);
    status.handleClick(QSystemTrayIcon::Trigger, Qt::ControlModifier); // menu, not the console
    status.handleClick(QSystemTrayIcon::Context, Qt::NoModifier);
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated.front(), ConsoleItem::messages());
    status.menu()->hide();
    status.handleClick(QSystemTrayIcon::Trigger, Qt::NoModifier); // still reaches the console
    EXPECT_EQ(activated.size(), 2u);

    status.renderBadge(3);
    EXPECT_EQ(status.badgeTitle(), QStringLiteral(" 3"));
    status.renderBadge(0);
    EXPECT_EQ(status.badgeTitle(), QString());

    MenuBarStatusController unhooked; // actions without hooks do nothing
    unhooked.install();
    unhooked.menuOpen();
    unhooked.menuQuit();
    unhooked.menuCheckForUpdates();
}

TEST(UnixSignalWatcher, DeliversSignalsOnTheEventLoop)
{
    UnixSignalWatcher watcher { SIGINT, SIGTERM };
    ASSERT_TRUE(watcher.isActive());
    UnixSignalWatcher second { SIGINT }; // one at a time
    EXPECT_FALSE(second.isActive());
    QSignalSpy spy(&watcher, &UnixSignalWatcher::signalReceived);
    ::raise(SIGINT);
    ::raise(SIGTERM);
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 2; }));
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGINT);
    EXPECT_EQ(spy.at(1).at(0).toInt(), SIGTERM);
}
