#include "DemoHomeApp.h"

#include "support/Eventually.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

std::function<bool(QQuickItem *)> textIs(const QString &text)
{
    return [text](QQuickItem *item) { return item->property("text").toString() == text; };
}

// Every pane of the console shows something of the demonstration home.
TEST(DemoHomePanes, EachPaneShowsTheHomesData)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());

    QQuickItem *messages = app.waitFor(QStringLiteral("messagesPane"));
    ASSERT_NE(messages, nullptr);
    // The demonstration home's Messages database and address book are readable: the pane hosts
    // the access card and the address-book card of the run, and neither shows.
    for (const char *name : { "messagesAccessGate", "messagesContactsBanner" }) {
        QQuickItem *card = app.find(QString::fromLatin1(name), {}, messages);
        ASSERT_NE(card, nullptr) << name;
        EXPECT_NE(card->property(std::string_view(name) == "messagesAccessGate" ? "gate" : "banner")
                      .value<QObject *>(),
            nullptr)
            << name;
        EXPECT_FALSE(card->isVisible()) << name;
    }
    EXPECT_NE(app.waitFor(QStringLiteral("draftChip"), {}, messages), nullptr);
    QQuickItem *transcript = app.openConversation(QStringLiteral("Ava Thompson"));
    ASSERT_NE(transcript, nullptr);
    EXPECT_NE(app.waitFor(QStringLiteral("holdableBubble"), {}, transcript), nullptr);
    app.saveScreenshot(QStringLiteral("messages"));

    ASSERT_TRUE(app.openPane(QStringLiteral("drafts")));
    QQuickItem *thread = app.waitFor(QStringLiteral("draftThreadRow"),
        [](QQuickItem *row) { return DemoHomeApp::showsText(row, "Ava Thompson"); });
    ASSERT_NE(thread, nullptr);
    // The companion services of the demonstration home are not supervised: nothing to flag.
    QQuickItem *attention = app.find(QStringLiteral("draftsAttentionBanner"));
    ASSERT_NE(attention, nullptr);
    EXPECT_NE(attention->property("banner").value<QObject *>(), nullptr);
    EXPECT_EQ(attention->height(), 0);
    // Under the conversations' header, in their column, not beside the open conversation.
    EXPECT_LT(attention->mapToScene(QPointF(attention->width(), 0)).x(),
        thread->mapToScene(QPointF(thread->width(), 0)).x() + 12);
    app.click(thread);
    EXPECT_NE(app.waitFor(QStringLiteral("holdableBubble")), nullptr);
    app.saveScreenshot(QStringLiteral("drafts"));

    // Two schedules; the home's scheduled sends run, and hold each until the user approves it.
    ASSERT_TRUE(app.openPane(QStringLiteral("scheduled")));
    QQuickItem *schedule = app.waitFor(QStringLiteral("scheduleRows"));
    ASSERT_NE(schedule, nullptr);
    EXPECT_NE(app.waitFor(QStringLiteral("scheduleRecipient"), textIs("Mia Rodriguez"), schedule), nullptr);
    EXPECT_NE(app.waitFor(QStringLiteral("scheduleRecipient"), textIs("Lucas Becker"), schedule), nullptr);
    EXPECT_TRUE(eventually(
        [&] {
            QList<QQuickItem *> badges = app.findAll(QStringLiteral("scheduleBadge"), schedule);
            badges.removeIf([](QQuickItem *badge) { return !badge->isVisible(); });
            return badges.size() == 2 && std::ranges::all_of(badges, [](QQuickItem *badge) {
                return DemoHomeApp::showsText(badge, "Needs approval");
            });
        },
        30000))
        << DemoHomeApp::textsUnder(schedule).join(" | ").toStdString();
    app.saveScreenshot(QStringLiteral("scheduled"));

    // A sent draft and the AI clients' calls.
    ASSERT_TRUE(app.openPane(QStringLiteral("history")));
    QQuickItem *history = app.waitFor(QStringLiteral("historyPane"));
    ASSERT_NE(history, nullptr);
    EXPECT_NE(app.waitFor(QStringLiteral("historyRowTitle"), textIs("Sent to Liam Okafor"), history), nullptr)
        << DemoHomeApp::textsUnder(history).join(" | ").toStdString();
    EXPECT_NE(app.waitFor(QStringLiteral("historyRowTitle"), textIs("iMessage MCP: Stage Draft"), history),
        nullptr);
    app.saveScreenshot(QStringLiteral("history"));

    // Nothing of this sends anything.
    EXPECT_TRUE(app.osascriptCalls().empty());
}

} // namespace
} // namespace zarvo
