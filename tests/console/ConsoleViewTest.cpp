/*
 * Drives the console's QML view with synthetic mouse and key events and checks what the items show
 * and what reaches the navigation, the settings and the draft store. A fixture wires a real
 * controller to fakes and loads the view around it; tests then look items up by objectName and
 * read their properties. Time has two sources: the virtual scheduler, which moves only when a test
 * advances it, and the real event loop, turned by processEvents or by polling with eventually. A
 * test therefore advances the scheduler first and then lets events run, so that timers fire before
 * bindings and deferred deletions are checked. The Theme is shared by all tests, so a scheme set
 * by one is put back at its end.
 */
#include "console/ConsoleController.h"

#include "console/RailHoverMachine.h"
#include "core/RelativeTimeTicker.h"
#include "design/ColorTokens.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "platform/InMemoryDefaults.h"
#include "preferences/SettingsStore.h"
#include "shell/ConsoleNavigation.h"

#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include "ConsoleFakes.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QStyleHints>
#include <QTest>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::draft;

// The console view over a real controller with fake stores; motion off so sizes settle at once.
struct ConsoleViewFixture {
    // Members are destroyed in reverse order, so the declaration order is part of the design: the
    // view goes first, then the controller it is bound to, and only then the stores and the
    // scheduler that the controller was given as raw pointers.
    TempHome home;
    SettingsStore settings { home.path() };
    ConsoleNavigation nav;
    InMemoryDefaults defaults;
    VirtualScheduler scheduler;
    RelativeTimeTicker relativeTimes { scheduler };
    test::FakeConsoleDrafts drafts;
    QStringList sent; // every draft handed to the sender, which succeeds at once
    bool failSends = false; // unless it is told to fail
    std::unique_ptr<ConsoleController> controller;
    ViewHarness harness;

    // The extra text is pasted inside the braces of the ConsoleView element, so it may set
    // properties or declare child components, and its last statement must be complete before the
    // closing brace. The customise callback sees the options with all defaults filled in and may
    // replace any of them.
    explicit ConsoleViewFixture(
        const QByteArray &extra = {}, const std::function<void(ConsoleController::Options &)> &customise = {})
    {
        Theme::instance()->setReduceMotion(true);
        // Draft "a" has no time and "b" has one, so the schedule pane starts with a card for "b"
        // while "a" is an unscheduled draft.
        drafts.list = { draft("a"), draft("b", std::nullopt, QString("2026-03-05T15:07:00Z")) };
        ConsoleController::Options options;
        options.nav = &nav;
        options.settings = &settings;
        options.drafts = &drafts;
        options.defaults = &defaults;
        options.scheduler = &scheduler;
        // The id is recorded before the outcome is chosen, so a failed send is listed in sent as
        // well. The flag is read at each call, which lets a test set it after the fixture is
        // built.
        options.send = [this](const Draft &d) {
            sent << d.id;
            if (failSends)
                return QtFuture::makeReadyFuture(SendResult::failure(QStringLiteral("No network."), 5));
            return QtFuture::makeReadyFuture(SendResult::success(QStringLiteral("iMessage"), 5));
        };
        options.historyLoader = [](const DraftList &) { return QList<HistoryFeedItem>(); };
        options.relativeTimes = &relativeTimes;
        // Runs after the defaults and before the options are moved into the controller, the last
        // point at which they can be changed.
        if (customise)
            customise(options);
        controller = std::make_unique<ConsoleController>(std::move(options));
        // The name must be in the root context before the QML is loaded, because the inline source
        // binds controller to testController as it is created.
        harness.view().rootContext()->setContextProperty("testController", controller.get());
        QString error;
        const bool loaded = harness.loadInline("import QtQuick\nimport Zarvo.Console\nConsoleView { width: "
                                               "1240; height: 820; controller: testController\n"
                + extra + "}",
            &error);
        // A fatal ASSERT cannot be used in a constructor, since it returns from the function, so a
        // load error is reported here and the test body still runs.
        EXPECT_TRUE(loaded) << error.toStdString();
        // The window gets the same size as the root item, so that the fixed window coordinates
        // used by the tests fall where the layout puts things.
        harness.view().resize(1240, 820);
        harness.show();
    }

    // Searches the visual tree: items made by repeaters have no QObject parent to be found by.
    static QQuickItem *findIn(QQuickItem *item, const QString &name)
    {
        // The search is depth first and returns the first match in child order, which for a
        // repeated name is one row out of many. Hidden items are found too, so a non-null result
        // proves that an item exists, not that it can be seen; tests check isVisible separately.
        if (!item || item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findIn(child, name))
                return found;
        }
        return nullptr;
    }
    // Searches afresh from the root on each call, so it gives the current item even after a pane
    // or row was rebuilt, whereas a pointer kept from an earlier call may by then be dangling.
    QQuickItem *item(const QString &name) const { return findIn(harness.root(), name); }
    QWindow *window() { return &harness.view(); }
};

// A pane of the test's own, written as NAME.qml into the folder; an empty URL when it cannot be.
QUrl writePane(const TempHome &files, const QString &name, const QByteArray &qml)
{
    const QString path = files.path() + "/" + name + ".qml";
    QFile file(path);
    // A short write counts as a failure too. On success the file is closed, and its buffer
    // flushed, when the QFile leaves scope, which is before the caller can load the URL.
    if (!file.open(QIODevice::WriteOnly) || file.write(qml) != qml.size())
        return {};
    return QUrl::fromLocalFile(path);
}

// Pins the rail's two states: 60 wide with a 56 wide mark at rest, 230 wide with a 112 wide mark
// when expanded, and the moment of the change between them.
TEST(ConsoleView, RailExpandsAfterThePointerRestsAndCollapsesOnLeave)
{
    ConsoleViewFixture f;
    QQuickItem *rail = f.item("iconRail");
    ASSERT_NE(rail, nullptr);
    EXPECT_DOUBLE_EQ(rail->width(), 60);
    QQuickItem *count = ConsoleViewFixture::findIn(f.item("railRow:drafts"), "railRowCount");
    ASSERT_NE(count, nullptr);
    EXPECT_FALSE(count->isVisible()) << "counts show only while expanded";

    QTest::mouseMove(f.window(), QPoint(30, 400));
    QTest::mouseMove(f.window(), QPoint(31, 401));
    ASSERT_TRUE(f.controller->rail()->isWaiting());
    // The rest delay is 350 ms. At 349 ms the rail must still be narrow, and the one further
    // millisecond opens it; the virtual clock makes this edge exact.
    f.scheduler.advance(349);
    EXPECT_DOUBLE_EQ(rail->width(), 60);
    f.scheduler.advance(1);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(rail->width(), 230);
    QQuickItem *mark = f.item("railBrandMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_DOUBLE_EQ(mark->width(), 112);
    EXPECT_DOUBLE_EQ(f.item("railBrandHeader")->height(), 154) << "the header keeps its height";

    // At x 800 the pointer is well clear of even the expanded rail. The scheduler is not advanced
    // here, so the collapse must come from the leave event itself and not from a timer.
    QTest::mouseMove(f.window(), QPoint(800, 400));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(rail->width(), 60);
    EXPECT_DOUBLE_EQ(mark->width(), 56);
}

// The About box is drawn by the console in the design system's colours of either scheme (not a
// stock box that stays white in the dark one), names the version with its build, and closes by
// its button or by Escape.
TEST(ConsoleView, TheAboutBoxFollowsTheSchemeAndCloses)
{
    ConsoleViewFixture f({}, [](ConsoleController::Options &options) {
        options.appVersion = QStringLiteral("1.4.2");
        options.appBuild = QStringLiteral("318");
    });
    // Both schemes run through one fixture, so the box has to be created, closed and created
    // again. The light pass closes it by the button and the dark pass by Escape.
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Theme::instance()->setSystemDark(dark);
        const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;
        EXPECT_EQ(f.item("aboutBox"), nullptr);
        f.controller->showAbout();
        QCoreApplication::processEvents();
        QQuickItem *card = f.item("aboutCard");
        ASSERT_NE(card, nullptr);
        // The colours are compared with the tokens for the scheme, not with literals, so a change
        // of palette does not break the test but a colour that ignores the scheme does.
        EXPECT_EQ(card->property("fill").value<QColor>(),
            ColorTokens::color(ColorToken::zarvoShellCardStrong, scheme));
        QQuickItem *name = f.item("aboutName");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->property("text").toString(), "Zarvo");
        EXPECT_EQ(name->property("color").value<QColor>(), ColorTokens::color(ColorToken::ink, scheme));
        EXPECT_EQ(f.item("aboutVersion")->property("text").toString(), "Version 1.4.2 (318)");

        if (dark) {
            QTest::keyClick(f.window(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(f.window(), Qt::LeftButton, {}, ViewHarness::centreOf(f.item("aboutOK")));
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.controller->aboutShown());
        EXPECT_EQ(f.item("aboutBox"), nullptr);
    }
    // The Theme outlives this fixture, so the light scheme is restored for the tests that follow.
    Theme::instance()->setSystemDark(false);

    // A click beside the card closes it too, and reaches nothing under it.
    f.controller->showAbout();
    QCoreApplication::processEvents();
    // The navigation may hold no selection yet. The same fallback is used before and after the
    // click, so an unset selection compares equal to itself.
    const ConsoleItem before = f.nav.selection().value_or(ConsoleItem::messages());
    // Aims at the History row beneath the box: if the click fell through, the selection would
    // become history and the last check would fail.
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, ViewHarness::centreOf(f.item("railRow:history")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.controller->aboutShown());
    EXPECT_EQ(f.nav.selection().value_or(ConsoleItem::messages()), before);
}

TEST(ConsoleView, ClickingARailRowSwitchesThePane)
{
    ConsoleViewFixture f;
    QQuickItem *detail = f.item("consoleDetail");
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(f.item("toolPlaceholderPane"), nullptr) << "Messages is a placeholder until its pane lands";
    EXPECT_EQ(f.item("toolPlaceholderTitle")->property("text").toString(), "Messages");

    QQuickItem *row = f.item("railRow:scheduled");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, ViewHarness::centreOf(row));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.nav.selection(), ConsoleItem::of(ConsoleItem::Kind::scheduled));
    EXPECT_TRUE(row->property("selected").toBool());
    ASSERT_NE(f.item("scheduledPane"), nullptr);
    QQuickItem *recipient = f.item("scheduleRecipient");
    ASSERT_NE(recipient, nullptr);
    EXPECT_EQ(recipient->property("text").toString(), "Robin b");

    QTest::mouseClick(f.window(), Qt::LeftButton, {}, ViewHarness::centreOf(f.item("railRow:history")));
    QCoreApplication::processEvents();
    ASSERT_NE(f.item("historyPane"), nullptr);
    // The search covers hidden items, so null here means that the schedule pane was removed from
    // the tree and not merely hidden.
    EXPECT_EQ(f.item("scheduledPane"), nullptr) << "the old pane is gone";
    EXPECT_TRUE(f.item("historyEmptyState")->isVisible());
}

// A History row says how long ago it happened, and says it anew while the pane stays open.
TEST(ConsoleView, AHistoryRowTellsItsAgeAnewWhileThePaneStaysOpen)
{
    ConsoleViewFixture f({}, [](ConsoleController::Options &options) {
        options.historyLoader = [](const DraftList &) {
            HistoryFeedItem item;
            item.id = QStringLiteral("sent-draft-a");
            item.title = QStringLiteral("Sent to Robin a");
            // 23:57 UTC on the last day of 2025 is three minutes before midnight, so the expected
            // "3 min. ago" relies on the virtual clock starting at the new year. One more minute
            // on that clock makes it four.
            item.date = QDateTime(QDate(2025, 12, 31), QTime(23, 57), QTimeZone::utc());
            return QList<HistoryFeedItem> { item };
        };
    });
    f.nav.setSelection(ConsoleItem::of(ConsoleItem::Kind::history));
    ASSERT_TRUE(eventually([&] { return f.item("historyRowWhen") != nullptr; }));
    QQuickItem *when = f.item("historyRowWhen");
    EXPECT_EQ(when->property("text").toString(), "3 min. ago");
    // No event loop turn follows: the ticker runs on the same scheduler, so the text must have
    // changed by the time advance returns.
    f.scheduler.advance(60 * 1000);
    EXPECT_EQ(when->property("text").toString(), "4 min. ago");
    EXPECT_EQ(f.item("historyRowWhen"), when) << "the row itself stays";
}

// A long history builds only the rows in sight (and the few the list keeps ready around them).
TEST(ConsoleView, ALongHistoryBuildsOnlyTheRowsInSight)
{
    ConsoleViewFixture f({}, [](ConsoleController::Options &options) {
        options.historyLoader = [](const DraftList &) {
            QList<HistoryFeedItem> items;
            for (int i = 0; i < 400; ++i) {
                HistoryFeedItem item;
                item.id = QStringLiteral("sent-draft-%1").arg(i);
                item.title = QStringLiteral("Sent to Robin %1").arg(i);
                // Each item is a minute older than the one before: item 0 is at 23:57 and item 399
                // is 399 minutes earlier, at 17:18. The dates are distinct, so the order of the
                // rows is not left to ties.
                item.date = QDateTime(QDate(2025, 12, 31), QTime(23, 57), QTimeZone::utc()).addSecs(-60 * i);
                items.append(item);
            }
            return items;
        };
    });
    f.nav.setSelection(ConsoleItem::of(ConsoleItem::Kind::history));
    ASSERT_TRUE(eventually([&] { return f.item("historyRowTitle") != nullptr; }));
    int built = 0;
    // A std::function is needed because the lambda calls itself through the captured name. It
    // counts one title per built row, visible or not.
    std::function<void(QQuickItem *)> count = [&](QQuickItem *item) {
        built += item->objectName() == QStringLiteral("historyRowTitle") ? 1 : 0;
        for (QQuickItem *child : item->childItems())
            count(child);
    };
    count(f.item("historyPane"));
    // The lower bound keeps the upper one honest: a pane with no rows at all would also have fewer
    // than 60.
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 60) << "of 400 rows";
    EXPECT_EQ(f.item("historyRowTitle")->property("text").toString(), "Sent to Robin 0") << "newest first";
}

// Pointers are compared on purpose: rows rebuilt with the same names and texts would look alike,
// but would lose their laid out positions until the next polish, and a click made at once could
// miss.
TEST(ConsoleView, ACountChangeKeepsTheRailRowsAndAClickRightAfterLandsOnItsRow)
{
    ConsoleViewFixture f;
    const QStringList names { "railRow:messages", "railRow:drafts", "railRow:scheduled", "railRow:history" };
    QList<QQuickItem *> before;
    for (const QString &name : names) {
        before << f.item(name);
        ASSERT_NE(before.last(), nullptr) << name.toStdString();
    }
    const int badge = before[1]->property("badge").toInt();

    // Appending to the fake's list tells nobody; the signal emitted by hand is what makes the
    // controller read it again.
    f.drafts.list.append(draft("c"));
    emit f.drafts.draftsChanged();
    // No event loop turn in between: the rows are the ones laid out, in their places.
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(f.item(names[i]), before[i]) << names[i].toStdString() << " was built anew";
    EXPECT_EQ(before[1]->property("badge").toInt(), badge + 1);
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, ViewHarness::centreOf(before[1]));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.nav.selection(), ConsoleItem::of(ConsoleItem::Kind::drafts));
}

TEST(ConsoleView, EditModeShowsEditRowsThatToggleTools)
{
    ConsoleViewFixture f;
    // Edit mode is set directly on the rail, so the full width of 230 must follow from editing
    // alone, without the pointer resting on it.
    f.controller->rail()->setEditing(true);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(f.item("iconRail")->width(), 230);
    EXPECT_EQ(f.item("railRow:history"), nullptr);
    QQuickItem *eq = f.item("labEditRow:eq");
    ASSERT_NE(eq, nullptr);
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, ViewHarness::centreOf(eq));
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.settings.isToolEnabled("eq"));
    // The row is looked up again because the toggle may have rebuilt it, and the old pointer would
    // then be invalid.
    eq = f.item("labEditRow:eq");
    ASSERT_NE(eq, nullptr);
    EXPECT_DOUBLE_EQ(eq->opacity(), 0.5);
}

TEST(ConsoleView, DraggingAnEditRowReordersTheToolsAsThePointerPasses)
{
    ConsoleViewFixture f;
    f.controller->rail()->setEditing(true);
    QCoreApplication::processEvents();
    QQuickItem *dragged = f.item("labEditRow:dontGhost");
    QQuickItem *target = f.item("labEditRow:birthdays");
    ASSERT_NE(dragged, nullptr);
    ASSERT_NE(target, nullptr);
    const QPoint from = ViewHarness::centreOf(dragged);
    const QPoint to = ViewHarness::centreOf(target);
    QTest::mousePress(f.window(), Qt::LeftButton, {}, from);
    // The move is split into eight equal steps so that the drag is recognised and passes the rows
    // on its way. Over 80 pixels, for example, the pointer goes 10 at a time, and step 8 lands
    // exactly on the target.
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(f.window(), from + (to - from) * step / 8);
    EXPECT_EQ(f.controller->draggingToolID(), "dontGhost");
    EXPECT_TRUE(f.defaults.value("labToolOrder").has_value()) << "the order changes before the drop";
    QTest::mouseRelease(f.window(), Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.controller->draggingToolID().isEmpty());
    // The order is stored as one comma separated string. Only its first three ids are compared,
    // which is enough to show that the dragged tool now follows the one it was dropped on and
    // leaves later tools free to change.
    const QStringList order = f.defaults.value("labToolOrder")->toString().split(',');
    ASSERT_GE(order.size(), 3);
    EXPECT_EQ(order.mid(0, 3), QStringList({ "eq", "birthdays", "dontGhost" }));
    EXPECT_TRUE(f.settings.isToolEnabled("dontGhost")) << "a drag is no click";
}

// The pane takes no part beyond declaring detailBackground; the console and the rail pick the
// colour up from it and must drop it once the pane is gone.
TEST(ConsoleView, APaneCanRepaintTheWholeConsole)
{
    ConsoleViewFixture f("paneComponents: ({ \"history\": tinted })\n"
                         "Component { id: tinted; Rectangle { objectName: \"tintedPane\"; "
                         "property color detailBackground: \"#336699\" } }\n");
    QQuickItem *console = f.harness.root();
    // The console's own colour is kept before the switch, so the end of the test can show that it
    // comes back, whatever the scheme makes it.
    const QColor shell = console->property("color").value<QColor>();
    f.nav.setSelection(ConsoleItem::of(ConsoleItem::Kind::history));
    ASSERT_TRUE(eventually([&] { return f.item("tintedPane") != nullptr; }));
    EXPECT_EQ(console->property("color").value<QColor>(), QColor("#336699"));
    EXPECT_EQ(f.item("iconRail")->property("background").value<QColor>(), QColor("#336699"));
    f.nav.setSelection(ConsoleItem::messages());
    ASSERT_TRUE(eventually([&] { return f.item("tintedPane") == nullptr; }));
    EXPECT_EQ(console->property("color").value<QColor>(), shell);
}

TEST(ConsoleView, ASuppliedPaneLoadsFromItsFileWithItsModel)
{
    // The folder and the model are declared before the fixture so that they outlive the view that
    // loads the file and points at the model.
    TempHome files;
    // The modelName binding allows for a null model, so it gives an empty string until the model
    // is set and is evaluated again when it arrives.
    const QUrl paneFile = writePane(files, "SuppliedPane",
        "import QtQuick\nRectangle { objectName: \"suppliedPane\"; property QtObject model\n"
        "    property string modelName: model ? model.objectName : \"\" }\n");
    ASSERT_FALSE(paneFile.isEmpty());
    QObject model;
    model.setObjectName("messagesModel");
    ConsoleViewFixture f({}, [&](ConsoleController::Options &options) {
        // An entry holds the pane's file, its model and a map of further initial properties, empty
        // here. The key is the pane name that the Messages selection resolves to.
        options.panes.insert("messages", { paneFile, &model, {} });
    });
    f.nav.setSelection(ConsoleItem::messages());
    ASSERT_TRUE(eventually([&] { return f.item("suppliedPane") != nullptr; }));
    EXPECT_EQ(f.item("suppliedPane")->property("modelName").toString(), "messagesModel");
    // Panes nobody supplied are still the console's own.
    f.nav.setSelection(ConsoleItem::of(ConsoleItem::Kind::history));
    ASSERT_TRUE(eventually([&] { return f.item("suppliedPane") == nullptr; }));
}

// Built between frames, a pane has its items before their values (a banner's "visible"
// binding, a text's words): it stays out of sight until it is whole, at every frame drawn.
TEST(ConsoleView, AnAsynchronousPaneShowsOnlyOnceItIsWhole)
{
    TempHome files;
    // With 2000 text items the build is long enough to be spread over several frames; a small pane
    // could be finished within one, leaving nothing to observe.
    const QUrl paneFile = writePane(files, "SlicedPane",
        "import QtQuick\nColumn { objectName: \"slicedPane\"; property QtObject model\n"
        "    Repeater { model: 2000; Text { text: 'row ' + index } } }\n");
    ASSERT_FALSE(paneFile.isEmpty());
    QObject model;
    ConsoleViewFixture f("asynchronousPanes: true\n", [&](ConsoleController::Options &options) {
        options.panes.insert("messages", { paneFile, &model, {} });
    });
    QQuickItem *detail = f.item("consoleDetail");
    ASSERT_NE(detail, nullptr);
    int framesWhileBuilding = 0;
    int shownWhileBuilding = 0;
    // The afterAnimating signal comes on the GUI thread for each frame just before it is
    // synchronised for drawing, so what isVisible says there is what that frame will show.
    QObject::connect(&f.harness.view(), &QQuickWindow::afterAnimating, &f.harness.view(), [&] {
        QQuickItem *pane = ConsoleViewFixture::findIn(detail, "slicedPane");
        // Skips frames before the pane exists and those after the loader is ready, so both
        // counters cover only the half built state.
        if (!pane || detail->property("status").toInt() == 1 /* Loader.Ready */)
            return;
        ++framesWhileBuilding;
        if (pane->isVisible())
            ++shownWhileBuilding;
    });
    f.nav.setSelection(ConsoleItem::messages());
    ASSERT_TRUE(eventually([&] { return detail->property("status").toInt() == 1; }));
    // Guards the next check: with no frame seen during the build, a count of zero shown frames
    // would prove nothing.
    EXPECT_GT(framesWhileBuilding, 0) << "the pane was built in one go";
    EXPECT_EQ(shownWhileBuilding, 0);
    EXPECT_TRUE(f.item("slicedPane")->isVisible());
}

// All tools share the pane name "tool"; each tool's pane is found under its own id, so two tools
// with supplied panes each show their own and a tool without one keeps the placeholder.
TEST(ConsoleView, ToolPanesAreFoundByToolId)
{
    TempHome files;
    // The file name and the objectName are the same, so a test can find each pane by the name it
    // was written under. The lambda returns a value, which rules out a fatal ASSERT inside it.
    auto paneFile = [&](const QString &name) {
        const QUrl url = writePane(files, name,
            "import QtQuick\nRectangle { objectName: \"" + name.toUtf8()
                + "\"; property QtObject model; property string extra }\n");
        EXPECT_FALSE(url.isEmpty());
        return url;
    };
    QObject keepTabsModel;
    ConsoleViewFixture f("paneComponents: ({ \"dontGhost\": ghost })\n"
                         "Component { id: ghost; Rectangle { objectName: \"ghostPane\" } }\n",
        [&](ConsoleController::Options &options) {
            // The three tools cover three cases: keepTabs has a file with a model and an extra
            // property, dontGhost has an inline component, and birthdays has neither.
            options.panes.insert("keepTabs", { paneFile("keepTabsPane"), &keepTabsModel, { { "extra", "x" } } });
            options.intros.insert("keepTabs", QUrl("qrc:/intro.qml"));
        });
    for (const QString id : { "keepTabs", "dontGhost", "birthdays" })
        f.settings.setToolEnabled(id, true);
    EXPECT_EQ(f.controller->introSources().value("keepTabs").toUrl(), QUrl("qrc:/intro.qml"));

    f.nav.setSelection(ConsoleItem::tool("keepTabs"));
    ASSERT_TRUE(eventually([&] { return f.item("keepTabsPane") != nullptr; }));
    EXPECT_EQ(f.item("keepTabsPane")->property("extra").toString(), "x");
    f.nav.setSelection(ConsoleItem::tool("dontGhost"));
    ASSERT_TRUE(eventually([&] { return f.item("ghostPane") != nullptr; }));
    EXPECT_EQ(f.item("keepTabsPane"), nullptr);
    // If lookup went by the shared pane name, birthdays would show one of the other two panes;
    // both must be absent.
    f.nav.setSelection(ConsoleItem::tool("birthdays"));
    ASSERT_TRUE(eventually([&] { return f.item("ghostPane") == nullptr; }));
    EXPECT_EQ(f.item("keepTabsPane"), nullptr);
}

TEST(ConsoleView, ADoubleClickOnSendNowSendsOneCardOnly)
{
    ConsoleViewFixture f;
    f.drafts.list = { draft("first", std::nullopt, QString("2026-03-05T15:07:00Z")),
        draft("next", std::nullopt, QString("2026-03-05T17:37:00Z")) };
    f.drafts.approved = { "first", "next" };
    emit f.drafts.draftsChanged();
    f.nav.setSelection(ConsoleItem::of(ConsoleItem::Kind::scheduled));
    ASSERT_TRUE(eventually([&] { return f.item("scheduleSendNow") != nullptr; }));
    // The place is kept, not the item: the test is about clicking the same spot while the card
    // under it changes.
    const QPoint button = ViewHarness::centreOf(f.item("scheduleSendNow"));

    QTest::mouseClick(f.window(), Qt::LeftButton, {}, button);
    ASSERT_TRUE(eventually([&] { return f.drafts.list[0].sent_at.has_value(); }));
    // At 700 ms the sent card is still in place, so the second click hits it and must not send
    // anything again. The 300 ms added below complete one second, after which the next card has
    // moved up.
    f.scheduler.advance(700);
    QCoreApplication::processEvents();
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, button);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.sent, QStringList({ "first" }));
    EXPECT_EQ(f.item("scheduleRecipient")->property("text").toString(), "Robin first")
        << "the sent card is still under the pointer";

    // Once it has gone, the card that took its place takes no click for a moment.
    f.scheduler.advance(300);
    QCoreApplication::processEvents();
    ASSERT_EQ(f.item("scheduleRecipient")->property("text").toString(), "Robin next");
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, button);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.sent, QStringList({ "first" }));
    // Another second on the virtual clock ends the refusal of clicks. The wait after it has to be
    // real time, because the double click interval is measured by the platform and not by the
    // scheduler.
    f.scheduler.advance(1000);
    // A click of its own, not the second half of a double click on the card that stays in place.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, button);
    ASSERT_TRUE(eventually([&] { return f.sent.size() == 2; }));
    EXPECT_EQ(f.sent, QStringList({ "first", "next" }));
}

// A failed "Send now" is said once, below the list, naming the person; no card carries it.
TEST(ConsoleView, AFailedSendNowIsOneLineBelowTheList)
{
    ConsoleViewFixture f;
    f.failSends = true;
    f.drafts.list = { draft("first", std::nullopt, QString("2026-03-05T15:07:00Z")),
        draft("next", std::nullopt, QString("2026-03-05T17:37:00Z")) };
    f.drafts.approved = { "first", "next" };
    emit f.drafts.draftsChanged();
    f.nav.setSelection(ConsoleItem::of(ConsoleItem::Kind::scheduled));
    ASSERT_TRUE(eventually([&] { return f.item("scheduleSendNow") != nullptr; }));
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, ViewHarness::centreOf(f.item("scheduleSendNow")));
    QQuickItem *line = nullptr;
    // The predicate stores the item as it polls, so once it succeeds, line points at the visible
    // text. The null test comes first because the item may not exist yet.
    ASSERT_TRUE(eventually([&] {
        line = f.item("scheduleErrorText");
        return line && line->isVisible();
    }));
    // Only the name at the start is fixed; the wording of the reason after it may change freely.
    EXPECT_TRUE(line->property("text").toString().startsWith("Robin first: ")) << line->property("text").toString().toStdString();
    QQuickItem *rows = f.item("scheduleRows");
    ASSERT_NE(rows, nullptr);
    // Both points are mapped to the scene because the two items have different parents and their
    // own y values cannot be compared: the top of the line must not lie above the bottom of the
    // rows.
    EXPECT_GE(line->mapToScene(QPointF()).y(), rows->mapToScene(QPointF(0, rows->height())).y())
        << "below the list";
}

// A scheduled draft waiting for approval: a click on its button sends nothing, a press held for
// the whole second sends it; its discard shows the undo strip, whose Undo keeps the draft.
TEST(ConsoleView, ADraftNotYetApprovedIsSentByHoldingItsButton)
{
    ConsoleViewFixture f;
    f.drafts.list
        = { draft("ask", std::nullopt, QString("2026-03-05T15:07:00Z"), QString("needs_approval")) };
    emit f.drafts.draftsChanged();
    f.nav.setSelection(ConsoleItem::of(ConsoleItem::Kind::scheduled));
    ASSERT_TRUE(eventually([&] { return f.item("scheduleSendNow") != nullptr; }));
    QQuickItem *sendNow = f.item("scheduleSendNow");
    EXPECT_EQ(sendNow->property("text").toString(), "Hold to send");
    const QPoint button = ViewHarness::centreOf(sendNow);

    QTest::mouseClick(f.window(), Qt::LeftButton, {}, button);
    // Two seconds is twice the hold time, so a hold timer left running after the click would have
    // fired by now.
    f.scheduler.advance(2000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.sent.isEmpty()) << "a click is no hold";

    QTest::mousePress(f.window(), Qt::LeftButton, {}, button);
    f.scheduler.advance(600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.item("scheduleHoldFill")->isVisible()) << "the button fills while held";
    QTest::mouseRelease(f.window(), Qt::LeftButton, {}, button);
    // After 600 ms held, 2000 ms more pass with the button up. The release must cancel the hold,
    // not pause it, or the total of 2600 ms would send the draft.
    f.scheduler.advance(2000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.sent.isEmpty()) << "released before the second was up";
    EXPECT_FALSE(f.item("scheduleHoldFill")->isVisible());

    QTest::mousePress(f.window(), Qt::LeftButton, {}, button);
    // Exactly 1000 ms is enough for the hold to count, in one unbroken press; the 600 ms from the
    // attempt before do not add to it.
    f.scheduler.advance(1000);
    QCoreApplication::processEvents();
    QTest::mouseRelease(f.window(), Qt::LeftButton, {}, button);
    ASSERT_TRUE(eventually([&] { return f.sent == QStringList({ "ask" }); }));
}

// A card shows every reason the app finds beside the draft's time: a draft the file calls
// approved but whose approval does not verify waits for approval, quiet hours ahead show too, and
// the time stays in sight.
TEST(ConsoleView, AScheduleCardShowsItsTimeAndEveryReasonThatHoldsIt)
{
    ConsoleViewFixture f;
    Draft claimed = draft("claimed", std::nullopt, QString("2026-03-05T23:07:00Z"), QString("quiet_hours"));
    // The id is also left out of the fake's approved list, unlike in the tests where a plain click
    // sends, so the flag in the draft stands alone.
    claimed.schedule_approved = true; // no tag: a claim
    f.drafts.list = { claimed };
    f.drafts.reasons.insert("claimed", { "quiet_hours" });
    emit f.drafts.draftsChanged();
    f.nav.setSelection(ConsoleItem::of(ConsoleItem::Kind::scheduled));
    ASSERT_TRUE(eventually([&] { return f.item("scheduleBadge") != nullptr; }));
    QQuickItem *badge = f.item("scheduleBadge");
    QStringList pills;
    // The pills are direct children of the badge, made by a repeater, so they are listed from
    // childItems. Filtering by name skips other children, and filtering by visibility keeps a
    // hidden pill from counting.
    for (QQuickItem *child : badge->childItems()) {
        if (child->objectName() == QLatin1String("scheduleHoldPill") && child->isVisible())
            pills << child->property("modelData").toString();
    }
    // The order matters as well as the set: the missing approval comes before the quiet hours.
    EXPECT_EQ(pills, QStringList({ "Needs approval", QString::fromUtf8("Held \u00B7 quiet hours") }));
    QQuickItem *time = f.item("scheduleTime");
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->isVisible());
    // The draft's 23:07 UTC is expected as 11:07PM on the same day, so the text is checked without
    // any zone offset.
    EXPECT_EQ(time->property("text").toString(), "Scheduled for Mar 5, 11:07PM");
    EXPECT_EQ(f.item("scheduleSendNow")->property("text").toString(), "Hold to send");
}

TEST(ConsoleView, UndoOnTheScheduleKeepsTheDraft)
{
    ConsoleViewFixture f;
    f.drafts.list = { draft("keep", std::nullopt, QString("2026-03-05T15:07:00Z")) };
    emit f.drafts.draftsChanged();
    f.nav.setSelection(ConsoleItem::of(ConsoleItem::Kind::scheduled));
    ASSERT_TRUE(eventually([&] { return f.item("scheduleDiscard") != nullptr; }));
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, ViewHarness::centreOf(f.item("scheduleDiscard")));
    ASSERT_TRUE(
        eventually([&] { return f.item("scheduleUndoStrip") && f.item("scheduleUndoStrip")->isVisible(); }));
    QQuickItem *undo = f.item("scheduleUndoDiscard");
    ASSERT_TRUE(undo);
    // Undo is pressed at 2900 ms, while the strip is still up. The clock then runs on to 3900 ms,
    // so a discard left pending after the click has time to show up in the fake's calls.
    f.scheduler.advance(2900);
    QCoreApplication::processEvents();
    QTest::mouseClick(f.window(), Qt::LeftButton, {}, ViewHarness::centreOf(undo));
    f.scheduler.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.drafts.calls.isEmpty());
    EXPECT_TRUE(
        eventually([&] { return f.item("scheduleSendNow") && f.item("scheduleSendNow")->isVisible(); }));
}

TEST(ConsoleView, TheScheduleSaysItIsLoadingUntilTheDraftsHaveBeenRead)
{
    ConsoleViewFixture f;
    // The same empty list is published twice and only this flag differs, so the test separates
    // "not read yet" from "read and empty". The flag is set before each publish because the
    // publish is what makes the view look again.
    f.drafts.isLoaded = false;
    f.drafts.publish({});
    f.nav.setSelection(ConsoleItem::of(ConsoleItem::Kind::scheduled));
    ASSERT_TRUE(eventually([&] { return f.item("scheduleLoading") != nullptr; }));
    EXPECT_TRUE(f.item("scheduleLoading")->isVisible());
    EXPECT_FALSE(f.item("scheduleEmptyState")->isVisible());
    f.drafts.isLoaded = true;
    f.drafts.publish({});
    // The loading item is expected to stay in the tree and be hidden, not removed, which is why it
    // is used here without a null check.
    ASSERT_TRUE(eventually([&] { return !f.item("scheduleLoading")->isVisible(); }));
    EXPECT_TRUE(f.item("scheduleEmptyState")->isVisible());
}

} // namespace
} // namespace zarvo
