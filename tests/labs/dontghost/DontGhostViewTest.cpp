#include "labs/dontghost/DontGhostController.h"

#include "DontGhostFixture.h"
#include "analytics/AnalyticsClient.h"
#include "design/ViewHarness.h"
#include "support/ChatDbBuilder.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

namespace zarvo {
namespace {

using namespace dgtest;

QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, name))
            return found;
    return nullptr;
}

void click(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// The pane over a real controller in a temporary home with two owed replies in chat.db.
struct ViewFixture {
    Home home;
    AnalyticsClient analytics { home.dir.filePath("analytics") };
    QThreadPool pool;
    std::unique_ptr<DontGhostController> controller;
    ViewHarness harness;

    ViewFixture()
    {
        home.writeContacts({ { "5550100001", "Alice Smith" } });
        {
            ChatDbBuilder db(home.paths.chatDatabase());
            for (const auto &[handle, last, age] : { std::tuple { "+15550100001", "dinner this weekend?", 2.0 },
                     std::tuple { "+15550100002", "can you call me?", 3.0 } }) {
                const auto chat = db.addDirectChat(handle);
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
        deps.whatsApp.socketPath = home.dir.filePath("none.sock");
        deps.pool = &pool;
        deps.now = [] { return kNow; };
        deps.loadCacheOnCreate = false;
        controller = std::make_unique<DontGhostController>(std::move(deps));
        harness.view().rootContext()->setContextProperty("paneModel", controller.get());
    }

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

    bool scan()
    {
        QSignalSpy finished(controller.get(), &DontGhostController::scanFinished);
        click(&harness.view(), item("dontGhostScanButton"));
        return eventually([&] { return finished.size() == 1; }, 30000);
    }

    QQuickItem *item(const QString &name) const { return findIn(harness.root(), name); }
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
    EXPECT_EQ(findIn(f.card(0), "dontGhostCardName")->property("text").toString(), "Alice Smith");
    EXPECT_EQ(findIn(f.card(0), "dontGhostKindBadge")->property("text").toString(), "Owes reply");
    EXPECT_EQ(findIn(f.card(0), "dontGhostReason")->property("text").toString(),
        "They asked you something and it's still open.");
    EXPECT_FALSE(f.item("dontGhostShowMore")->isVisible());
}

TEST(DontGhostView, TypingKeepsTheCardAndReachesTheCacheAndDismissRemovesIt)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(f.scan());
    ASSERT_TRUE(eventually([&] { return f.card(0) != nullptr; }));
    QQuickItem *first = f.card(0);
    QQuickItem *field = findIn(first, "dontGhostReplyField");
    ASSERT_TRUE(field);
    click(&f.harness.view(), field);
    ASSERT_TRUE(eventually([&] { return field->hasActiveFocus(); }));
    for (const char c : QByteArray("see you sat"))
        QTest::keyClick(&f.harness.view(), c);
    EXPECT_EQ(f.controller->suggestions().first().draftText, "see you sat");
    EXPECT_EQ(f.card(0), first) << "the card being typed in is never rebuilt";
    EXPECT_TRUE(field->hasActiveFocus());
    f.controller->flushCacheWrites();
    EXPECT_TRUE(readFile(f.home.paths.cacheFile()).contains("see you sat"));

    // Hovering shows the actions; Dismiss takes the card away.
    QTest::mouseMove(&f.harness.view(), first->mapToScene(QPointF(20, 20)).toPoint());
    QQuickItem *dismiss = findIn(first, "dontGhostDismiss");
    ASSERT_TRUE(eventually([&] { return dismiss->isVisible(); }));
    click(&f.harness.view(), dismiss);
    ASSERT_TRUE(eventually([&] { return f.controller->suggestions().size() == 1; }));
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
    EXPECT_EQ(view->property("expandedId").toString(), f.controller->suggestionIds().first());
    click(&f.harness.view(), findIn(f.card(1), "dontGhostToggle"));
    EXPECT_EQ(view->property("expandedId").toString(), f.controller->suggestionIds().at(1));
    click(&f.harness.view(), findIn(f.card(1), "dontGhostToggle"));
    EXPECT_EQ(view->property("expandedId").toString(), QString());
}

TEST(DontGhostIntro, ReturnContinuesOnce)
{
    ViewHarness harness;
    QString error;
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.DontGhost\n"
                                   "DontGhostIntroView { property int continued: 0; property int cancelled: 0;\n"
                                   "  actions: ({ onContinue: function() { continued++ }, onCancel: function() { cancelled++ } }) }",
        &error))
        << error.toStdString();
    harness.show();
    QQuickItem *intro = harness.root();
    intro->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(intro->property("continued").toInt(), 1);
    click(&harness.view(), findIn(intro, "dontGhostIntroCancel"));
    EXPECT_EQ(intro->property("cancelled").toInt(), 1);
    EXPECT_EQ(findIn(intro, "dontGhostIntroContinue")->property("text").toString(), "Find my open loops");
}

} // namespace
} // namespace zarvo
