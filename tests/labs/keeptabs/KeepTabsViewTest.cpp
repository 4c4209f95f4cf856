/*
 * Runs the Keep Tabs screen and its pane model end to end, with real stores in a temporary home, a
 * virtual clock and a stubbed engine and address book. The fixture wires the stores into a
 * controller, the controller into the pane model, and the model into QML loaded in a test window.
 * Tests click and type in that window and then look at the model, the store or the items on
 * screen. Time moves only when a test advances the scheduler, and many answers arrive as posted
 * events, so a check often has to deliver those first.
 */
#include "core/RelativeTimeTicker.h"
#include "labs/keeptabs/ArcadeAsteroidsModel.h"
#include "labs/keeptabs/KeepTabsController.h"
#include "labs/keeptabs/KeepTabsPaneModel.h"
#include "labs/keeptabs/KeepTabsStore.h"
#include "services/DebouncedContactSearch.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "permissions/FullDiskAccessGate.h"
#include "platform/InMemoryDefaults.h"
#include "priorities/ThreadPriorityStore.h"

#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <cerrno>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Searches the visual tree depth first and returns the first item with the name, or null. A null
// start is allowed and gives null, so lookups can be chained on an item that may not exist.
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

// The Didov pane over real stores in a temporary home, with an engine that is never found unless
// the test gives one.
struct PaneFixture {
    TempHome home;
    VirtualScheduler scheduler { QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC) };
    RelativeTimeTicker ticker { scheduler };
    InMemoryDefaults defaults;
    KeepTabsStore store;
    // The options are built in a lambda called on the spot, because one field has to change before
    // the store is constructed. Without file watching, the store does not react to the disk on its
    // own during a test.
    ThreadPriorityStore priorities { scheduler, [] {
                                        ThreadPriorityStoreOptions o;
                                        o.startWatching = false;
                                        return o;
                                    }() };
    // The controller refers to the stores and the scheduler, and the pane to the controller, so
    // they are declared after what they use. The harness follows them and is destroyed earlier,
    // which takes the QML down while its models still exist.
    std::unique_ptr<KeepTabsController> controller;
    std::unique_ptr<KeepTabsPaneModel> pane;
    QStringList opened;
    ViewHarness harness;

    // What the address book answers, and each query it was asked.
    QList<ContactMatch> contacts;
    QStringList asked;

    // The setup function runs after the default that finds no engine and before the engine is
    // moved into the controller, so a test can replace any part of it but cannot change it later.
    // Anything its lambdas capture by reference must outlive the fixture.
    explicit PaneFixture(const std::function<void(KeepTabsController::Engine &)> &engineSetup = {})
    {
        // The theme is a process-wide instance, so this setting is not undone when the fixture
        // goes.
        Theme::instance()->setReduceMotion(true);
        KeepTabsController::Engine engine;
        engine.resolveBinary = [] { return std::optional<QString>(); };
        if (engineSetup)
            engineSetup(engine);
        controller = std::make_unique<KeepTabsController>(store, priorities, scheduler, std::move(engine));
        // Opening a conversation just records its handles. The address book stub notes the query
        // and returns the prepared contacts whatever was asked, so a test controls the matches
        // through that list and not through the search text. Jobs run at once on the calling
        // thread, which leaves no real background work to wait for.
        KeepTabsPaneModel::Dependencies deps { controller.get(), &store, &defaults, &scheduler,
            [this](const QStringList &handles) { opened << handles; },
            [this](const QString &query, int) {
                asked << query;
                return contacts;
            },
            [](std::function<void()> job) { job(); }, &ticker };
        pane = std::make_unique<KeepTabsPaneModel>(std::move(deps));
        harness.view().rootContext()->setContextProperty("paneModel", pane.get());
    }
    // Builds a new screen over the existing pane model; calling it again on one fixture stands for
    // a second visit. A failure is recorded here with the QML error text, and the result lets the
    // caller stop before it uses a missing root.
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
    // Also the open menus, which live in the window's overlay.
    QQuickItem *anywhere(const QString &name) { return findIn(harness.view().contentItem(), name); }
    void click(QQuickItem *target) { QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(target)); }
    // Types into the search field and lets the pause and the search pass.
    void search(const QString &text)
    {
        // The order matters: the query starts the pause, advancing the clock ends it and runs the
        // lookup, and the answer is then a posted event that has to be delivered before the
        // matches change.
        pane->contactSearch().setQuery(text);
        scheduler.advance(DebouncedContactSearch::kDefaultPauseMs);
        QCoreApplication::sendPostedEvents();
    }
    // An item that does not exist counts as not shown, so this works for parts that are created on
    // demand. In Qt Quick isVisible also takes hidden parents into account.
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // The view creates the game itself, so it is reached through the root item and changes with
    // every load.
    ArcadeAsteroidsModel *game() const { return harness.root()->property("game").value<ArcadeAsteroidsModel *>(); }
};

TEST(KeepTabsView, AnEmptyDidovShowsTheEmptyCardAndPlaceholderMarkers)
{
    PaneFixture f;
    ASSERT_TRUE(f.load());
    EXPECT_TRUE(f.item("emptyWatchlistCard")->isVisible());
    // The same three placeholders come back below as the friends in the game, so the markers do
    // travel from the pane into the play field.
    EXPECT_EQ(f.pane->heroMarkers().size(), 3);
    // The fixture finds no engine binary, and that has to appear as a message instead of an empty
    // list of recommendations.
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
    // The row appears some time after the disclosure opens, so the test waits for it to exist and
    // to be visible before it asks for the centre.
    ASSERT_TRUE(eventually([&] { return f.item("openButton") && f.item("openButton")->isVisible(); }));
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(f.item("openButton")));
    // The conversation is opened with the stored handle, including the country code, and not with
    // the shortened key.
    EXPECT_EQ(f.opened, QStringList({ "+15550102030" }));
}

TEST(KeepTabsView, ThePlayFieldTakesFocusAndIgnoresAutoRepeat)
{
    PaneFixture f;
    ASSERT_TRUE(f.load());
    QQuickItem *field = f.item("arcadePlayField");
    ASSERT_TRUE(field);
    ArcadeAsteroidsModel *game = f.game();
    // The field must not take the focus by itself when the screen loads, or keys would steer the
    // game before the user has asked for it.
    EXPECT_FALSE(field->hasActiveFocus());
    QTest::mouseClick(&f.harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(field));
    ASSERT_TRUE(field->hasActiveFocus());
    // Focus swaps "tap to play" for the control hints and puts the ring round the field.
    EXPECT_TRUE(eventually([&] { return !f.shown("tapToPlayHint") && f.item("focusRing")->opacity() == 1; }));
    EXPECT_TRUE(f.shown("controlsHint"));
    EXPECT_EQ(f.item("controlsHint")->property("text").toString(), "◀ ▶ steer   ▲ thrust   SPACE fire");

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

    // Shots are counted relative to this value. The press adds one, the repeated press that
    // follows must add none, and the release changes nothing.
    const qsizetype shots = game->shots().size();
    QTest::keyPress(w, Qt::Key_Space);
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(" "), true);
    QCoreApplication::sendEvent(w, &repeatPress);
    QTest::keyRelease(w, Qt::Key_Space);
    EXPECT_EQ(game->shots().size(), shots + 1) << "one shot per press";
}

TEST(KeepTabsView, TheSwitchIsTealOnTheDarkScreenInALightDesktop)
{
    PaneFixture f;
    // The appearance is set before loading, so the screen is built in a light desktop from the
    // start.
    f.harness.setAppearance("light");
    ASSERT_TRUE(f.load());
    QQuickItem *track = f.item("switchTrack");
    ASSERT_TRUE(track);
    ASSERT_TRUE(f.store.autoPrioritize());
    EXPECT_EQ(track->property("color").value<QColor>(), QColor(93, 224, 204));
    // The switch carries its own palette object. The test reads the expected off colour from it,
    // so the dark shade is checked without repeating its value here.
    auto *palette = f.item("autoPrioritizeSwitch")->property("pal").value<QObject *>();
    ASSERT_TRUE(palette);
    EXPECT_TRUE(palette->property("dark").toBool()) << "always the dark look";
    f.click(f.item("autoPrioritizeSwitch"));
    // The click has to travel through the view and the model to the store, so the stored setting
    // is awaited before the track colour is compared.
    ASSERT_TRUE(eventually([&] { return !f.store.autoPrioritize(); }));
    EXPECT_EQ(track->property("color").value<QColor>(), palette->property("g200").value<QColor>());
}

TEST(KeepTabsView, LeavingTheScreenPausesTheGame)
{
    PaneFixture f;
    ASSERT_TRUE(f.load());
    ArcadeAsteroidsModel *game = f.game();
    ASSERT_TRUE(game->isRunning());
    // Hiding the field stands in for leaving the screen. The game must stop as a direct result,
    // since no events are processed before the check.
    f.item("arcadePlayField")->setVisible(false);
    EXPECT_FALSE(game->isRunning());
}

TEST(KeepTabsIntro, ReturnContinuesAndNotNowCancels)
{
    TempHome home;
    ViewHarness harness;
    QString error;
    // The two counters live in the QML itself and the callbacks raise them, so the test can tell
    // which action ran and how often without a model behind the view.
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.KeepTabs\n"
                                   "KeepTabsIntroView { width: 640; height: 520\n"
                                   "  property int continued: 0; property int cancelled: 0\n"
                                   "  actions: ({ onContinue: () => continued++, onCancel: () => cancelled++ }) }",
        &error))
        << error.toStdString();
    harness.show();
    QQuickItem *root = harness.root();
    // The key goes to whatever has the focus inside the window, so the root needs it before Return
    // can reach the view.
    root->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(root->property("continued").toInt(), 1);
    EXPECT_EQ(root->property("cancelled").toInt(), 0);
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(harness.find("introCancel")));
    EXPECT_EQ(root->property("cancelled").toInt(), 1);
    // Checking the other counter as well shows that cancelling does not also continue.
    EXPECT_EQ(root->property("continued").toInt(), 1);
}

// Without a handle the optional field stays unset instead of holding an empty string, so "no
// handle" remains distinguishable.
ContactMatch contact(const QString &name, const QString &handle = {})
{
    ContactMatch m;
    m.name = name;
    if (!handle.isEmpty())
        m.bestHandle = handle;
    return m;
}

TEST(KeepTabsManualAdd, AShortQueryShowsNothingAndANoMatchQueryShowsTheNote)
{
    PaneFixture f;
    ASSERT_TRUE(f.load());
    // The spaces do not count: one letter is left, too few for a search, so the note must stay
    // away. The two letters that follow are enough.
    f.pane->contactSearch().setQuery(" z ");
    EXPECT_FALSE(f.shown("noMatchingContacts"));
    f.pane->contactSearch().setQuery("zq");
    // The clock has not moved yet, so no lookup has run; the note appears from the query alone and
    // must still be there after the answer.
    ASSERT_TRUE(eventually([&] { return f.shown("noMatchingContacts"); })) << "already during the pause";
    f.search("zq");
    EXPECT_TRUE(f.shown("noMatchingContacts"));
}

TEST(KeepTabsManualAdd, ChoosingOpensThePanelBackKeepsTheResultsAndAddClearsThem)
{
    PaneFixture f;
    f.contacts = { contact("Ana Lima", "+15550100001") };
    ASSERT_TRUE(f.load());
    f.search("ana");
    QQuickItem *row = nullptr;
    // Assigning inside the condition keeps the item found by the last attempt, so the click below
    // uses the row that was seen to be visible. Rows are named by handle and name, joined by a
    // bar.
    ASSERT_TRUE(eventually([&] { return (row = f.item("manualMatch_+15550100001|Ana Lima")) && row->isVisible(); }));
    f.click(row);
    ASSERT_TRUE(f.pane->selectedMatch());
    // No engine: no lookup starts, so the controls come straight away with the default choice.
    ASSERT_TRUE(eventually([&] { return f.shown("manualSelectedPanel") && f.shown("contextLine"); }));
    EXPECT_FALSE(f.shown("manualSearchField"));
    EXPECT_FALSE(f.shown("selectedLoading"));
    EXPECT_EQ(f.item("contextLine")->property("text").toString(), "Not enough history to suggest a cadence. Pick one below.");
    EXPECT_EQ(f.item("manualCadence")->property("text").toString(), "Weekly");

    f.click(f.item("backToResults"));
    ASSERT_TRUE(eventually([&] { return f.shown("manualSearchField"); }));
    EXPECT_EQ(f.pane->contactSearch().query(), "ana");
    EXPECT_EQ(f.pane->contactSearch().matches().size(), 1);
    // Going back keeps the query and the old matches and starts the pause again. Advancing past it
    // lets the repeated lookup run, which is why the query is recorded twice.
    f.scheduler.advance(DebouncedContactSearch::kDefaultPauseMs);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(f.asked, QStringList({ "ana", "ana" })) << "the kept query is searched once more";

    ASSERT_TRUE(eventually([&] { return (row = f.item("manualMatch_+15550100001|Ana Lima")) && row->isVisible(); }));
    f.click(row);
    ASSERT_TRUE(eventually([&] { return f.shown("manualCadence"); }));
    f.click(f.item("manualCadence"));
    QQuickItem *monthly = nullptr;
    // The menu's entries are searched from the window's content item, because a popup is not a
    // child of the screen's root.
    ASSERT_TRUE(eventually([&] { return (monthly = f.anywhere("cadence_30")) && monthly->isVisible(); }));
    f.click(monthly);
    EXPECT_EQ(f.item("manualCadence")->property("text").toString(), "Monthly");
    f.click(f.item("manualAdd"));
    // Nothing is waited for here: the add and the clearing of the choice, the query and the
    // matches are complete when the click returns.
    ASSERT_EQ(f.store.watchlist().size(), 1);
    EXPECT_EQ(f.store.watchlist()[0].displayName, "Ana Lima");
    EXPECT_EQ(f.store.watchlist()[0].targetFrequencyDays, 30);
    EXPECT_FALSE(f.pane->selectedMatch());
    EXPECT_TRUE(f.pane->contactSearch().query().isEmpty());
    EXPECT_TRUE(f.pane->contactSearch().matches().isEmpty());
}

TEST(KeepTabsManualAdd, ARefusedAddKeepsThePanelOpen)
{
    PaneFixture f;
    f.contacts = { contact("Ana Lima", "+15550100001") };
    // No screen is loaded in this test. The search and the choice belong to the pane model and
    // work without a view.
    f.search("ana");
    f.pane->selectMatch("+15550100001|Ana Lima");
    ASSERT_TRUE(f.pane->selectedMatch());
    // Someone else adds the same person first: the store refuses a second entry.
    f.store.add("Ana", "+15550100001", Platform::IMessage, 7, f.scheduler.now());
    EXPECT_FALSE(f.pane->addSelected(14));
    EXPECT_TRUE(f.pane->selectedMatch());
    EXPECT_EQ(f.pane->contactSearch().query(), "ana");
}

// The disclosure, its sort and the manual add last as long as one build of the screen: a new build
// starts closed, A–Z and on an empty search with no one chosen, and an answer still on its way for
// the old search is dropped. The watchlist and the stored cadence lookups stay.
// The engine counts the days since the last text from the day it runs: a screen left open past
// midnight has them counted again, so "Texted today" becomes "Texted yesterday"; within a day the
// beat asks for nothing.
// A cadence picked on one recommendation stays picked when the list changes around it (another
// row dismissed), although the rows are made again.
TEST(KeepTabsView, ACadencePickedOnARowSurvivesAChangeOfTheList)
{
    // The engine stub refers to this list on each call, so it is declared before the fixture and
    // outlives it.
    const QList<KeepTabsRecommendation> people { { "Rafa", QString("+15550108888"), 3, 1, 2, {}, 14, "why" },
        { "Ines", QString("+15550107777"), 3, 1, 2, {}, 7, "why" },
        { "Omar", QString("+15550106666"), 3, 1, 2, {}, 7, "why" } };
    PaneFixture f([&](KeepTabsController::Engine &engine) {
        engine.resolveBinary = [] { return std::optional<QString>("/engine"); };
        // The stub gives the same three people at every call and takes no account of dismissals,
        // so Rafa's row can only go because of what is remembered on this side.
        engine.recommend = [&](const QString &, const QStringList &, int) {
            return EngineOutcome<KeepTabsRecommendResult> {
                KeepTabsRecommendResult { true, true, int(people.size()), people }, std::nullopt };
        };
        engine.runInBackground = [](std::function<void()> job) { job(); };
    });
    ASSERT_TRUE(f.load());
    f.controller->loadRecommendations(false, false);
    QCoreApplication::processEvents();
    const QString ines = QStringLiteral("+15550107777|Ines");
    // Looks the row up afresh on each call. The rows are made again when the list changes, so a
    // pointer kept across a change may no longer be valid.
    const auto cadenceOf = [&](const QString &id) -> QQuickItem * {
        QQuickItem *row = f.item("recommendationRow_" + id);
        return row ? findIn(row, "recommendationCadence") : nullptr;
    };
    QTRY_VERIFY(cadenceOf(ines) != nullptr);
    QQuickItem *row = f.item("recommendationRow_" + ines);
    // Invokes chosen directly with 30 days instead of opening the menu. The row's own value starts
    // at the engine's 7, so 30 can come from nowhere else.
    ASSERT_TRUE(QMetaObject::invokeMethod(cadenceOf(ines), "chosen", Q_ARG(int, 30)));
    EXPECT_EQ(row->property("frequencyDays").toInt(), 30);

    f.controller->dismissRecommendationById(QStringLiteral("+15550108888|Rafa"));
    QCoreApplication::processEvents();
    QTRY_VERIFY(f.item("recommendationRow_+15550108888|Rafa") == nullptr);
    // This is a new lookup on purpose: if the pick lived only in the old row item, it would be
    // lost here and the value would be back at 7.
    QQuickItem *again = f.item("recommendationRow_" + ines);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->property("frequencyDays").toInt(), 30) << "the pick stays";
    QQuickItem *omar = f.item("recommendationRow_+15550106666|Omar");
    ASSERT_TRUE(omar);
    EXPECT_EQ(omar->property("frequencyDays").toInt(), 7) << "the others keep the engine's start";
}

TEST(KeepTabsPaneModel, TheWatchlistsDaysAreCountedAgainFromTheNewDay)
{
    const QDateTime lastText(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC);
    int statusRuns = 0;
    // The status stub needs the fixture's clock, but it is set up while the fixture is still being
    // constructed. The pointer is therefore captured by reference and filled in right afterwards,
    // before the first recompute makes the stub use it.
    VirtualScheduler *clock = nullptr;
    PaneFixture f([&](KeepTabsController::Engine &engine) {
        engine.resolveBinary = [] { return std::optional<QString>("/engine"); };
        engine.status = [&](const QString &, const QStringList &canon) {
            ++statusRuns;
            KeepTabsStatusResult reply;
            reply.signalsAvailable = true;
            reply.count = canon.size();
            // The days are counted between calendar dates on the virtual clock: 10 March gives 0
            // and 11 March gives 1, whatever the hour. The other figures stay unset, so the text
            // message alone decides the label.
            for (const QString &one : canon)
                reply.statuses.append(
                    { one, std::nullopt, lastText.date().daysTo(clock->now().date()), std::nullopt });
            return EngineOutcome<KeepTabsStatusResult> { reply, std::nullopt };
        };
        engine.runInBackground = [](std::function<void()> job) { job(); };
    });
    clock = &f.scheduler;
    f.store.add("Maya", "+15550102030", Platform::IMessage, 7, f.scheduler.now());
    f.controller->recompute();
    QCoreApplication::processEvents();
    // Reads the label the way a row would get it, from the model's list through terseAgo, and
    // gives an empty text while there are no rows.
    const auto lastTouch = [&] {
        const QVariantList rows = f.pane->inTouch();
        return rows.isEmpty() ? QString() : f.pane->terseAgo(rows[0].toMap().value("lastTextedDays").toInt());
    };
    ASSERT_EQ(lastTouch(), "today");
    ASSERT_EQ(statusRuns, 1);

    f.scheduler.advance(11 * 3600 * 1000 + 59 * 60 * 1000); // 23:59
    EXPECT_EQ(statusRuns, 1) << "the same day: nothing is counted again";
    // The spy starts after the quiet part of the day, so what it records belongs to the step over
    // midnight.
    QSignalSpy changed(f.pane.get(), &KeepTabsPaneModel::changed);
    // From 23:59 this minute reaches 00:00 on 11 March. The next minute stays within the new day
    // and must not start another count.
    f.scheduler.advance(60 * 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(statusRuns, 2);
    EXPECT_EQ(lastTouch(), "yesterday");
    EXPECT_FALSE(changed.isEmpty());
    f.scheduler.advance(60 * 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(statusRuns, 2) << "once a day";
}

TEST(KeepTabsPaneModel, ANewBuildOfTheScreenStartsItsOwnStateAfresh)
{
    PaneFixture f;
    f.store.add("Ana", "+15550100009", Platform::IMessage, 7, f.scheduler.now());
    f.contacts = { contact("Ana Lima", "+15550100001"), contact("Bo Reyes", "+15550100002") };
    f.pane->screenBuilt();
    f.pane->setShowInTouch(true);
    f.pane->setInTouchSort("frequency");
    f.search("ana");
    // Both contacts match because the stub does not filter by the query.
    ASSERT_EQ(f.pane->contactSearch().matches().size(), 2);
    f.pane->selectMatch("+15550100001|Ana Lima");
    ASSERT_TRUE(f.pane->selectedMatch());
    // While someone is chosen, the search is switched off; the new build has to switch it on again
    // as well as clear it.
    ASSERT_FALSE(f.pane->contactSearch().isActive());

    // Both spies are created after the setup, so the signals they hold come from the second build.
    // There are two because the lists and the manual add are announced separately.
    QSignalSpy changed(f.pane.get(), &KeepTabsPaneModel::changed);
    QSignalSpy manual(f.pane.get(), &KeepTabsPaneModel::manualChanged);
    f.pane->screenBuilt();
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_FALSE(manual.isEmpty());
    EXPECT_FALSE(f.pane->showInTouch());
    EXPECT_EQ(f.pane->inTouchSort(), "alphabetical");
    EXPECT_FALSE(f.pane->selectedMatch());
    EXPECT_TRUE(f.pane->contactSearch().isActive());
    EXPECT_TRUE(f.pane->contactSearch().query().isEmpty());
    EXPECT_TRUE(f.pane->contactSearch().matches().isEmpty());
    // The reset stops at the screen's own state: the person on the watchlist is stored data and
    // stays.
    EXPECT_EQ(f.store.watchlist().size(), 1);

    // A search whose answer is posted but not yet delivered when the screen is built again.
    f.pane->contactSearch().setQuery("bo");
    // This runs the lookup, as the recorded query shows, but the answer is still waiting in the
    // event queue. The new build comes in between, and the late delivery must not fill the fresh
    // search with old matches.
    f.scheduler.advance(DebouncedContactSearch::kDefaultPauseMs);
    ASSERT_EQ(f.asked.last(), "bo");
    f.pane->screenBuilt();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(f.pane->contactSearch().matches().isEmpty());
    EXPECT_FALSE(f.pane->contactSearch().isPending());

    // A build over state already fresh announces nothing.
    changed.clear();
    manual.clear();
    f.pane->screenBuilt();
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_TRUE(manual.isEmpty());
}

// The console builds the pane anew at each visit: the second screen over the same model opens
// with the disclosure closed, sorted A–Z and an empty search field.
TEST(KeepTabsView, ANewScreenOverTheSameModelStartsClosedSortedAToZAndUnsearched)
{
    PaneFixture f;
    f.store.add("Zoe", "+15550100008", Platform::IMessage, 3, f.scheduler.now());
    f.store.add("Ana", "+15550100009", Platform::IMessage, 7, f.scheduler.now());
    f.contacts = { contact("Ana Lima", "+15550100001") };
    ASSERT_TRUE(f.load());
    QQuickItem *disclosure = f.item("inTouchDisclosure");
    ASSERT_TRUE(disclosure && disclosure->isVisible());
    f.click(disclosure);
    ASSERT_TRUE(eventually([&] { return f.shown("inTouchSortRow"); }));
    f.click(f.item("sortChip_frequency"));
    EXPECT_EQ(f.pane->inTouchSort(), "frequency");
    f.search("ana");
    ASSERT_TRUE(eventually([&] { return f.shown("manualMatch_+15550100001|Ana Lima"); }));
    EXPECT_EQ(f.item("manualSearchInput")->property("text").toString(), "ana");

    // The second load makes a new view over the same pane model. The state set above would carry
    // over if the view did not announce its build to the model.
    ASSERT_TRUE(f.load());
    EXPECT_FALSE(f.pane->showInTouch());
    EXPECT_EQ(f.pane->inTouchSort(), "alphabetical");
    EXPECT_FALSE(f.shown("inTouchSortRow"));
    EXPECT_TRUE(f.shown("inTouchDisclosure"));
    // The text field is checked as well as the model, since it holds a text of its own that could
    // differ from the query.
    EXPECT_EQ(f.item("manualSearchInput")->property("text").toString(), "");
    EXPECT_FALSE(f.shown("manualMatch_+15550100001|Ana Lima"));

    // The sort chips show only under the open disclosure, so it has to be opened again to see
    // which one is selected.
    f.click(f.item("inTouchDisclosure"));
    ASSERT_TRUE(eventually([&] { return f.shown("sortChip_alphabetical"); }));
    EXPECT_TRUE(f.item("sortChip_alphabetical")->property("selected").toBool());
    EXPECT_FALSE(f.item("sortChip_frequency")->property("selected").toBool());
}

TEST(KeepTabsView, TheRowCadenceMenuAndSnoozeFollowTheRowState)
{
    PaneFixture f;
    f.store.add("Maya", "+15550102030", Platform::IMessage, 7, f.scheduler.now());
    ASSERT_TRUE(f.load());
    f.pane->setShowInTouch(true);
    QQuickItem *row = nullptr;
    // The row is named by the canonical key, so the country code in the stored handle is missing
    // from it.
    ASSERT_TRUE(eventually([&] { return (row = f.item("watchRow_5550102030")) && row->isVisible(); }));
    EXPECT_EQ(findIn(row, "rowDetail")->property("text").toString(), "No texts or calls yet");
    EXPECT_FALSE(findIn(row, "statusPill")->isVisible()) << "no information: no pill";
    // The row's buttons appear under the pointer, so the mouse has to be moved there before the
    // cadence button can be seen and clicked.
    QTest::mouseMove(&f.harness.view(), ViewHarness::centreOf(row));
    QQuickItem *cadence = findIn(row, "cadenceButton");
    ASSERT_TRUE(eventually([&] { return cadence->isVisible(); }));
    EXPECT_EQ(cadence->property("text").toString(), "1w");
    EXPECT_FALSE(findIn(row, "snoozeButton")->isVisible()) << "no overdue information: no snooze";
    f.click(cadence);
    QQuickItem *quarterly = nullptr;
    ASSERT_TRUE(eventually([&] { return (quarterly = f.anywhere("cadence_90")) && quarterly->isVisible(); }));
    f.click(quarterly);
    ASSERT_TRUE(eventually([&] { return f.store.watchlist()[0].targetFrequencyDays == 90; }));
    // The row is made again with its new cadence; its menu opens as the first one did.
    ASSERT_TRUE(eventually([&] {
        row = f.item("watchRow_5550102030");
        cadence = row ? findIn(row, "cadenceButton") : nullptr;
        return cadence && cadence->property("text").toString() == "3mo";
    })) << (cadence ? cadence->property("text").toString().toStdString() : "no row");
    // The new row needs the pointer over it in its own right before its button shows.
    QTest::mouseMove(&f.harness.view(), ViewHarness::centreOf(row));
    ASSERT_TRUE(eventually([&] { return cadence->isVisible(); }));
    f.click(cadence);
    QQuickItem *monthly = nullptr;
    ASSERT_TRUE(eventually([&] { return (monthly = f.anywhere("cadence_30")) && monthly->isVisible(); }));
    f.click(monthly);
    EXPECT_TRUE(eventually([&] { return f.store.watchlist()[0].targetFrequencyDays == 30; }));
}

TEST(KeepTabsView, TheAccessCardShowsOnlyForADatabaseThisAccountCannotRead)
{
    // An error number of zero means the database can be read, and ENOENT that there is none;
    // neither is a matter of permission, so the card stays away. EACCES and EPERM are the two that
    // call for it.
    const struct {
        int error;
        bool shown;
    } cases[] = { { 0, false }, { ENOENT, false }, { EACCES, true }, { EPERM, true } };
    for (const auto &c : cases) {
        PaneFixture f;
        // The probe returns the case's error number instead of opening a file, so the result does
        // not depend on the machine.
        FullDiskAccessGate gate(
            "Didov", ChatDbProbe { "/nowhere/chat.db", [&c](const QByteArray &) { return c.error; } }, 14);
        f.harness.view().rootContext()->setContextProperty("didovGate", &gate);
        QString error;
        // The fixture's own load does not pass a gate to the view, so the screen is built here
        // with one. The gate is registered in the context beforehand because the QML refers to it
        // by name.
        ASSERT_TRUE(f.harness.loadInline("import QtQuick\nimport Zarvo.KeepTabs\nKeepTabsView { width: 988; height: 900; "
                                         "model: paneModel; accessGate: didovGate }",
            &error))
            << error.toStdString();
        f.harness.show();
        EXPECT_EQ(gate.cardShown(), c.shown) << "the view probes when first shown: " << c.error;
        if (c.shown) {
            EXPECT_TRUE(eventually([&] { return f.shown("arcadeAccessCard"); })) << c.error;
            EXPECT_EQ(f.item("accessTitle")->property("text").toString(), "ALLOW MESSAGE ACCESS");
            EXPECT_EQ(f.item("accessExplanation")->property("text").toString(), gate.explanation());
            EXPECT_FALSE(f.shown("accessSettingsButton")) << "no settings page grants the access here";
        } else {
            // A card that should not appear cannot be waited for, so pending events are handled
            // once before its absence is checked.
            QCoreApplication::processEvents();
            EXPECT_FALSE(f.shown("arcadeAccessCard")) << c.error;
        }
    }
}

// The store's troubles reach the screen: a file set aside, people left out of it, a save that
// did not happen. The notice goes once a save succeeds.
TEST(KeepTabsView, TheWatchlistFilesTroublesShowUntilASaveSucceeds)
{
    const QString name = QStringLiteral(".orrin-mcp/keep-tabs.json");
    // Makes the folder if needed and replaces the content. A failed assertion leaves this lambda
    // but not the test, so the error checks further down would then report the case.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // Each case brings about one kind of trouble, names a piece of the message it must produce,
    // and removes whatever would make the next save fail. The first two need no mending, since the
    // store can write again by itself.
    const struct {
        const char *trouble;
        std::function<void(PaneFixture &)> cause;
        const char *says;
        std::function<void(PaneFixture &)> mend;
    } cases[] = {
        { "an unreadable file",
            [&](PaneFixture &f) {
                write(f.home.file(name), "not json");
                f.store.load();
            },
            "The old file was saved as keep-tabs.json.corrupt-", [](PaneFixture &) {} },
        { "a person the file cannot name",
            [&](PaneFixture &f) {
                write(f.home.file(name), R"({"watchlist": {"nohandle": {"canon_handle": "nohandle"}}})");
                f.store.load();
            },
            "couldn't be read and were left out (nohandle)", [](PaneFixture &) {} },
        { "a save with nowhere to go",
            [&](PaneFixture &f) {
                // The data folder is a plain file: nothing can be written below it.
                QDir(f.home.file(QStringLiteral(".orrin-mcp"))).removeRecursively();
                write(f.home.file(QStringLiteral(".orrin-mcp")), "in the way");
                f.store.add(QStringLiteral("Maya"), QStringLiteral("+15550102030"), Platform::IMessage, 7,
                    f.scheduler.now());
            },
            "", [&](PaneFixture &f) { QFile::remove(f.home.file(QStringLiteral(".orrin-mcp"))); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trouble);
        PaneFixture f;
        // The screen is loaded before the trouble starts, so the notice has to appear in a view
        // that is already open.
        ASSERT_TRUE(f.load());
        EXPECT_FALSE(f.shown("storeErrorNotice"));
        c.cause(f);
        // Lets queued updates reach the view before the notice is checked; the same is done again
        // after the successful save.
        QCoreApplication::processEvents();
        ASSERT_TRUE(f.store.lastError());
        EXPECT_TRUE(f.store.lastError()->contains(QString::fromUtf8(c.says))) << f.store.lastError()->toStdString();
        EXPECT_TRUE(f.shown("storeErrorNotice"));
        QQuickItem *text = f.item("storeErrorText");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("text").toString(), *f.store.lastError());

        c.mend(f);
        // A different person is added for the closing save, so it cannot be refused as a duplicate
        // of the one from the failed save.
        f.store.add(QStringLiteral("Ravi"), QStringLiteral("+15550109999"), Platform::IMessage, 7, f.scheduler.now());
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.store.lastError());
        EXPECT_FALSE(f.shown("storeErrorNotice"));
    }
}

} // namespace
} // namespace zarvo
