#include "labs/keeptabs/ArcadeAsteroidsModel.h"
#include "labs/keeptabs/KeepTabsController.h"
#include "labs/keeptabs/KeepTabsPaneModel.h"
#include "labs/keeptabs/KeepTabsStore.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "platform/InMemoryDefaults.h"
#include "priorities/ThreadPriorityStore.h"

#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// The Didov pane over real stores in a temporary home, with an engine that is never found.
struct PaneFixture {
    TempHome home;
    VirtualScheduler scheduler { QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC) };
    InMemoryDefaults defaults;
    KeepTabsStore store;
    ThreadPriorityStore priorities { scheduler, [] {
                                        ThreadPriorityStoreOptions o;
                                        o.startWatching = false;
                                        return o;
                                    }() };
    std::unique_ptr<KeepTabsController> controller;
    std::unique_ptr<KeepTabsPaneModel> pane;
    QStringList opened;
    ViewHarness harness;

    PaneFixture()
    {
        Theme::instance()->setReduceMotion(true);
        KeepTabsController::Engine engine;
        engine.resolveBinary = [] { return std::optional<QString>(); };
        controller = std::make_unique<KeepTabsController>(store, priorities, scheduler, std::move(engine));
        KeepTabsPaneModel::Dependencies deps { controller.get(), &store, &defaults, &scheduler,
            [this](const QStringList &handles) { opened << handles; } };
        pane = std::make_unique<KeepTabsPaneModel>(std::move(deps));
        harness.view().rootContext()->setContextProperty("paneModel", pane.get());
    }
    bool load()
    {
        QString error;
        const bool ok = harness.loadInline(
            "import QtQuick\nimport Zarvo.KeepTabs\nKeepTabsView { width: 988; height: 900; model: paneModel }", &error);
        EXPECT_TRUE(ok) << error.toStdString();
        harness.view().resize(988, 900);
        harness.show();
        return ok;
    }
    QQuickItem *item(const QString &name) const { return findIn(harness.root(), name); }
    ArcadeAsteroidsModel *game() const { return harness.root()->property("game").value<ArcadeAsteroidsModel *>(); }
};

TEST(KeepTabsView, AnEmptyDidovShowsTheEmptyCardAndPlaceholderMarkers)
{
    PaneFixture f;
    ASSERT_TRUE(f.load());
    EXPECT_TRUE(f.item("emptyWatchlistCard")->isVisible());
    EXPECT_EQ(f.pane->heroMarkers().size(), 3);
    EXPECT_EQ(f.controller->recommendFailure(), "The recommendation engine isn't bundled in this build yet.");
    EXPECT_TRUE(f.item("recommendationsFailure")->isVisible());
    ASSERT_NE(f.game(), nullptr);
    EXPECT_TRUE(f.game()->isRunning()) << "the game runs while the play field is shown";
    EXPECT_EQ(f.game()->friends().size(), 3);
}

TEST(KeepTabsView, TheDueCounterTurnsCoralAndRowsOpenTheirConversation)
{
    PaneFixture f;
    f.store.add("Maya", "+15550102030", Platform::IMessage, 7, f.scheduler.now());
    ASSERT_TRUE(f.load());
    QQuickItem *due = f.item("dueCounter");
    ASSERT_TRUE(due);
    EXPECT_EQ(due->property("tint").value<QColor>(), QColor(93, 224, 204)) << "nobody due: teal";
    // The person has no overdue information yet: in touch, behind the closed disclosure.
    EXPECT_EQ(f.item("openButton"), nullptr);
    EXPECT_TRUE(f.item("allCaughtUp")->isVisible());
    f.pane->setShowInTouch(true);
    ASSERT_TRUE(eventually([&] { return f.item("openButton") && f.item("openButton")->isVisible(); }));
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.item("openButton")));
    EXPECT_EQ(f.opened, QStringList({ "+15550102030" }));
}

TEST(KeepTabsView, ThePlayFieldTakesFocusAndIgnoresAutoRepeat)
{
    PaneFixture f;
    ASSERT_TRUE(f.load());
    QQuickItem *field = f.item("arcadePlayField");
    ASSERT_TRUE(field);
    ArcadeAsteroidsModel *game = f.game();
    EXPECT_FALSE(field->hasActiveFocus());
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(field));
    ASSERT_TRUE(field->hasActiveFocus());
    EXPECT_TRUE(f.item("arcadeOrbitField")->property("focused").toBool());

    QWindow *w = &f.harness.view();
    QTest::keyPress(w, Qt::Key_Left);
    EXPECT_TRUE(game->held().contains(ArcadeAsteroidsModel::Control::left));
    // A held key repeats as release and press pairs marked auto-repeat: the control stays held.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(w, &repeatRelease);
    EXPECT_TRUE(game->held().contains(ArcadeAsteroidsModel::Control::left));
    QTest::keyRelease(w, Qt::Key_Left);
    EXPECT_FALSE(game->held().contains(ArcadeAsteroidsModel::Control::left));

    QTest::keyPress(w, Qt::Key_Up);
    EXPECT_TRUE(game->held().contains(ArcadeAsteroidsModel::Control::thrust));
    QTest::keyRelease(w, Qt::Key_Up);

    const qsizetype shots = game->shots().size();
    QTest::keyPress(w, Qt::Key_Space);
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(" "), true);
    QCoreApplication::sendEvent(w, &repeatPress);
    QTest::keyRelease(w, Qt::Key_Space);
    EXPECT_EQ(game->shots().size(), shots + 1) << "one shot per press";
}

TEST(KeepTabsView, LeavingTheScreenPausesTheGame)
{
    PaneFixture f;
    ASSERT_TRUE(f.load());
    ArcadeAsteroidsModel *game = f.game();
    ASSERT_TRUE(game->isRunning());
    f.item("arcadePlayField")->setVisible(false);
    EXPECT_FALSE(game->isRunning());
}

TEST(KeepTabsIntro, ReturnContinuesAndNotNowCancels)
{
    TempHome home;
    ViewHarness harness;
    QString error;
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.KeepTabs\n"
                                   "KeepTabsIntroView { width: 640; height: 520\n"
                                   "  property int continued: 0; property int cancelled: 0\n"
                                   "  actions: ({ onContinue: () => continued++, onCancel: () => cancelled++ }) }",
        &error))
        << error.toStdString();
    harness.show();
    QQuickItem *root = harness.root();
    root->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(root->property("continued").toInt(), 1);
    EXPECT_EQ(root->property("cancelled").toInt(), 0);
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(harness.find("introCancel")));
    EXPECT_EQ(root->property("cancelled").toInt(), 1);
    EXPECT_EQ(root->property("continued").toInt(), 1);
}

} // namespace
} // namespace zarvo
