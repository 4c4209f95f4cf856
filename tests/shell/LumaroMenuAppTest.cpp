/*
 * Drives the whole menu application: its launch, windows, tray menu, single-instance hand-over and
 * ways of quitting. Most tests run it inside the test process and read its state through the
 * window registry and the delegate; two start the built executable, for the second launch and for
 * termination signals. Work that finishes on a later turn of the event loop is awaited with
 * test::waitUntil, which keeps the loop running. The last tests cover the launch in steps and the
 * start-up probe, where the order of queued work is what matters.
 */
#include "RecordingAppComponents.h"
#include "ShellTestApp.h"

#include "shell/AppDelegate.h"
#include "shell/ConsoleNavigation.h"
#include "shell/MenuBarStatusController.h"
#include "shell/SingleInstance.h"
#include "shell/StartupProbe.h"
#include "shell/WindowRegistry.h"

#include <QApplication>
#include <QLocalSocket>
#include <QMenu>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace zarvo;

namespace {

// Asks Qt for its top-level windows instead of the application's registry, so a duplicate the
// registry had lost track of would still be counted.
QList<QWindow *> windowsNamed(const QString &id)
{
    QList<QWindow *> found;
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w->objectName() == id)
            found.append(w);
    }
    return found;
}

// A minimised window still reports itself visible, so the window state has to be checked too. A
// console that hasn't been built counts as not shown.
bool consoleShown(LumaroMenuApp &app)
{
    QQuickWindow *w = app.windows().window(QStringLiteral("main"));
    return w && w->isVisible() && !(w->windowStates() & Qt::WindowMinimized);
}

} // namespace

TEST(LumaroMenuApp, LaunchShowsThePlaceholderConsole)
{
    test::ShellTestApp t;
    ASSERT_EQ(t.app->launch(), LumaroMenuApp::Launch::running);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    QQuickWindow *main = t.app->windows().window(QStringLiteral("main"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    // The QML side must hold the very objects the application owns, so pointers are compared, not
    // contents.
    EXPECT_EQ(main->property("delegate").value<QObject *>(), &t.app->delegate());
    EXPECT_EQ(main->property("windows").value<QObject *>(), &t.app->windows());
    auto *console = main->findChild<QQuickItem *>(QStringLiteral("placeholderConsole"));
    ASSERT_NE(console, nullptr);
    auto *heading = console->findChild<QQuickItem *>(QStringLiteral("placeholderHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->property("text").toString(), QStringLiteral("This is the Zarvo console"));
}

TEST(LumaroMenuApp, EveryWindowOpensOnceWithItsTitleAndSize)
{
    struct Case {
        const char *id;
        const char *title;
        QSize size;
    };
    const Case cases[] = {
        { "main", "Zarvo", { 1240, 820 } },
        { "onboarding", "Welcome to Zarvo", { 560, 640 } },
        { "settings", "Zarvo Settings", { 480, 600 } },
        { "whatsapp-pairing", "Connect WhatsApp", { 380, 480 } },
        { "setup-walkthrough", "Setup Walkthrough", { 560, 640 } },
    };
    test::ShellTestApp t;
    ASSERT_EQ(t.app->launch(), LumaroMenuApp::Launch::running);
    // The table must list each registered scene; adding a window without a row here fails the
    // test.
    ASSERT_EQ(t.app->windows().scenes().size(), std::size(cases));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        QQuickWindow *first = t.app->windows().openWindow(QString::fromLatin1(c.id));
        ASSERT_NE(first, nullptr) << qPrintable(t.app->windows().lastError());
        // Hiding in between shows that the second opening brings back the same window instead of
        // building another.
        first->hide();
        QQuickWindow *second = t.app->windows().openWindow(QString::fromLatin1(c.id));
        EXPECT_EQ(first, second);
        EXPECT_TRUE(second->isVisible());
        const auto named = windowsNamed(QString::fromLatin1(c.id));
        ASSERT_EQ(named.size(), 1);
        EXPECT_EQ(named.first()->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(named.first()->size(), c.size);
    }
    // An unknown id gives a null window and leaves an explanation in lastError().
    EXPECT_EQ(t.app->windows().openWindow(QStringLiteral("nope")), nullptr);
    EXPECT_FALSE(t.app->windows().lastError().isEmpty());
}

TEST(LumaroMenuApp, WindowSizeLimits)
{
    test::ShellTestApp t;
    ASSERT_EQ(t.app->launch(), LumaroMenuApp::Launch::running);
    QQuickWindow *console = t.app->windows().openWindow(QStringLiteral("main"));
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->minimumSize(), QSize(1040, 680));
    QQuickWindow *onboarding = t.app->windows().openWindow(QStringLiteral("onboarding"));
    ASSERT_NE(onboarding, nullptr);
    EXPECT_EQ(onboarding->minimumSize(), onboarding->maximumSize()); // fixed size
    QQuickWindow *settings = t.app->windows().openWindow(QStringLiteral("settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->minimumHeight(), 360);
    QQuickWindow *walkthrough = t.app->windows().openWindow(QStringLiteral("setup-walkthrough"));
    ASSERT_NE(walkthrough, nullptr);
    EXPECT_EQ(walkthrough->minimumSize(), QSize(520, 540));
}

// Closing the console, hidden (with a tray) or minimised (without one), keeps the window for
// the next opening and leaves the application running; Qt only quits on the last window when
// quitOnLastWindowClosed is set, which the launch test checks (an in-process loop cannot show it).
TEST(LumaroMenuApp, ClosingTheConsoleKeepsItAndTheApplication)
{
    for (bool minimise : { false, true }) {
        SCOPED_TRACE(minimise ? "minimises" : "hides");
        test::ShellTestApp t;
        ASSERT_EQ(t.app->launch(), LumaroMenuApp::Launch::running);
        // Overrides what the launch chose from the presence of a tray, so both ways of closing are
        // tested on any machine.
        t.app->windows().setCloseMinimises(QStringLiteral("main"), minimise);
        QQuickWindow *main = t.app->windows().window(QStringLiteral("main"));
        main->close();
        // Lets events posted by the close run before the state is read.
        QTest::qWait(0);
        EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
        EXPECT_EQ(t.app->windows().window(QStringLiteral("main")), main);
        // The registry counts a minimised window as not visible, although Qt's isVisible() stays
        // true for it, as the next check on the window shows.
        EXPECT_FALSE(t.app->windows().hasVisibleWindows());
        EXPECT_EQ(main->isVisible(), minimise);
        EXPECT_FALSE(t.app->delegate().hasTerminated());
        // Opening must return the same window and also undo the minimising, not just the hiding.
        EXPECT_EQ(t.app->windows().openWindow(QStringLiteral("main")), main);
        EXPECT_TRUE(consoleShown(*t.app));
    }
}

// The expected value comes from the machine running the test: with no system tray the console must
// minimise, as there would be no icon to bring a hidden one back.
TEST(LumaroMenuApp, ConsoleClosesToMinimisedWithoutATray)
{
    test::ShellTestApp t;
    ASSERT_EQ(t.app->launch(), LumaroMenuApp::Launch::running);
    EXPECT_EQ(
        t.app->windows().closeMinimises(QStringLiteral("main")), !QSystemTrayIcon::isSystemTrayAvailable());
}

// A second launch of the executable hands over to the running instance, which shows its
// console again whether it was hidden or minimised, and then exits with 0.
TEST(LumaroMenuApp, SecondLaunchShowsTheConsole)
{
    for (bool minimise : { false, true }) {
        SCOPED_TRACE(minimise ? "minimised" : "hidden");
        test::ShellTestApp t;
        ASSERT_EQ(t.app->launch(), LumaroMenuApp::Launch::running);
        t.app->windows().setCloseMinimises(QStringLiteral("main"), minimise);
        t.app->windows().window(QStringLiteral("main"))->close();
        // Makes sure the console is really away, so that showing it later can only be the second
        // launch's doing.
        ASSERT_FALSE(consoleShown(*t.app));

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The second process finds the running instance through the same runtime folder and
        // instance name. With either one different it would start as an instance of its own and
        // not exit.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), t.runtime.path());
        env.insert(QStringLiteral("ZARVO_INSTANCE"), QStringLiteral("test"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(ZARVO_APP_PATH), {});
        ASSERT_TRUE(second.waitForStarted());
        // The first instance lives in this process, so its event loop must keep turning to answer
        // the second. QProcess::waitForFinished() would block that loop.
        ASSERT_TRUE(test::waitUntil([&] { return second.state() == QProcess::NotRunning; }));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        // The second process may exit before the console has been brought back, so this is awaited
        // as well.
        ASSERT_TRUE(test::waitUntil([&] { return consoleShown(*t.app); }));
        EXPECT_EQ(windowsNamed(QStringLiteral("main")).size(), 1);
    }
}

// Reopening shows the console without touching the selection: history stays selected. Only when
// nothing is selected does it fall back to messages.
TEST(LumaroMenuApp, ReopenShowsTheLastSelectedPane)
{
    test::ShellTestApp t;
    ASSERT_EQ(t.app->launch(), LumaroMenuApp::Launch::running);
    t.app->windows().window(QStringLiteral("main"))->hide();
    t.app->delegate().nav()->setSelection(ConsoleItem::of(ConsoleItem::Kind::history));
    EXPECT_TRUE(t.app->delegate().applicationShouldHandleReopen(t.app->windows().hasVisibleWindows()));
    EXPECT_TRUE(consoleShown(*t.app));
    EXPECT_EQ(t.app->delegate().nav()->selection(), ConsoleItem::of(ConsoleItem::Kind::history));

    t.app->windows().window(QStringLiteral("main"))->hide();
    t.app->delegate().nav()->setSelection(std::nullopt);
    EXPECT_TRUE(t.app->delegate().applicationShouldHandleReopen(false));
    EXPECT_EQ(t.app->delegate().nav()->selection(), ConsoleItem::messages());
}

TEST(LumaroMenuApp, TrayMenuActions)
{
    test::ShellTestApp t;
    ASSERT_EQ(t.app->launch(), LumaroMenuApp::Launch::running);
    MenuBarStatusController *status = t.app->delegate().statusController();
    ASSERT_NE(status->statusItem(), nullptr);
    EXPECT_EQ(status->statusItem()->toolTip(), QStringLiteral("Zarvo"));
    EXPECT_FALSE(status->statusItem()->icon().isNull());
    ASSERT_NE(status->menu(), nullptr);
    // Separators are recorded as "-", so one comparison covers the entries, their order and the
    // grouping. The three actions used below are picked out by their text on the way.
    QStringList titles;
    QAction *open = nullptr, *settings = nullptr, *quit = nullptr;
    for (QAction *a : status->menu()->actions()) {
        titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->text() == QStringLiteral("Open Zarvo"))
            open = a;
        if (a->text() == QStringLiteral("Settings…"))
            settings = a;
        if (a->text() == QStringLiteral("Quit Zarvo"))
            quit = a;
    }
    EXPECT_EQ(titles, (QStringList { "Open Zarvo", "Settings…", "Check for Updates…", "-", "Quit Zarvo" }));
    // Stops here if an entry is missing, since the pointers are used from here on.
    ASSERT_TRUE(open && settings && quit);
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));

    // The console is hidden before each action, so finding it shown proves that the action did it.
    t.app->windows().window(QStringLiteral("main"))->hide();
    settings->trigger();
    EXPECT_TRUE(consoleShown(*t.app));
    EXPECT_EQ(t.app->delegate().nav()->selection(), ConsoleItem::settings());

    t.app->windows().window(QStringLiteral("main"))->hide();
    open->trigger();
    EXPECT_TRUE(consoleShown(*t.app));
    // Unlike a reopen, this entry moves the selection: it was settings after the previous action
    // and is messages now.
    EXPECT_EQ(t.app->delegate().nav()->selection(), ConsoleItem::messages());

    EXPECT_FALSE(t.app->delegate().hasTerminated());
    quit->trigger();
    EXPECT_TRUE(t.app->delegate().hasTerminated());
}

// The built executable quits cleanly, with exit code 0, on SIGTERM and SIGINT.
TEST(LumaroMenuApp, ExecutableQuitsOnTerminationSignals)
{
    for (int sig : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(sig);
        // Each pass gets a fresh runtime folder, so a socket left by the first signal's run can't
        // be mistaken for the second's.
        QTemporaryDir runtime;
        QTemporaryDir home; // the application's stores stay out of the user's own folder
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("HOME"), home.path());
        // A launch on its own storage home starts no service and reaches no server.
        env.insert(QStringLiteral("LUMARO_HOME"), home.path());
        // With this variable unset, the configuration folder falls back to one under HOME, which
        // is the temporary folder. An inherited value would lead back to the user's own settings.
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.insert(QStringLiteral("ZARVO_INSTANCE"), QStringLiteral("signals"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(ZARVO_APP_PATH), {});
        ASSERT_TRUE(app.waitForStarted());
        // Once the socket exists the instance is running (signals are watched before that).
        SingleInstance probe(QStringLiteral("signals"), runtime.path());
        // Sending the signal earlier could hit the process before it handles signals, and the
        // default action would then kill it.
        ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(probe.socketPath()); }));
        ::kill(static_cast<pid_t>(app.processId()), sig);
        ASSERT_TRUE(test::waitUntil([&] { return app.state() == QProcess::NotRunning; }));
        // Qt reports a process killed by a signal as CrashExit, so NormalExit shows that the
        // signal was turned into an ordinary quit.
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
        // A clean quit also removes the socket file.
        EXPECT_FALSE(QFileInfo::exists(probe.socketPath()));
    }
}

// Without a tray, the console's own Quit shortcut is the way to quit from the desktop.
TEST(LumaroMenuApp, QuitShortcutInTheConsole)
{
    test::ShellTestApp t;
    ASSERT_EQ(t.app->launch(), LumaroMenuApp::Launch::running);
    QQuickWindow *main = t.app->windows().window(QStringLiteral("main"));
    QObject *shortcut = main->findChild<QObject *>(QStringLiteral("quitShortcut"));
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->property("sequence").toString(), QStringLiteral("Ctrl+Q"));
    // A window shortcut fires only in the active window, and activation is asynchronous, so the
    // key is sent once the window reports itself active.
    main->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return main->isActive(); }));
    QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return t.app->delegate().hasTerminated(); }));
}

namespace {

// Runs the event loop until `turns` queued calls, each posted by the one before, have run.
void runTurns(int turns)
{
    // The step lambda refers to this counter and to itself by reference, so both must outlive the
    // queued calls. Waiting for zero ensures that, since the call that reaches zero posts no
    // other. With turns at 3 the counter goes 2, 1, 0 and exactly three calls run.
    int left = turns;
    std::function<void()> step;
    step = [&] {
        if (--left > 0)
            QMetaObject::invokeMethod(qApp, step, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(qApp, step, Qt::QueuedConnection);
    ASSERT_TRUE(test::waitUntil([&] { return left <= 0; }));
}

} // namespace

// The application's own launch builds the console over several turns of the event loop, with
// other queued work running between its steps, and says when it is shown.
TEST(LumaroMenuApp, SteppedLaunchLetsTheLoopRunBetweenItsSteps)
{
    test::ShellTestApp t;
    std::optional<LumaroMenuApp::Launch> outcome;
    t.app->launchInSteps([&](LumaroMenuApp::Launch launch) { outcome = launch; });
    // The call returns before any console exists and before the callback has been heard; the rest
    // happens once the loop runs.
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(windowsNamed(QStringLiteral("main")).isEmpty());

    std::optional<bool> consoleAtTheNextTurn;
    // Queued behind the launch's first step, this looks for the console on the next turn. Had the
    // launch done all its work in one go, the window would already be there.
    QMetaObject::invokeMethod(
        qApp, [&] { consoleAtTheNextTurn = !windowsNamed(QStringLiteral("main")).isEmpty(); },
        Qt::QueuedConnection);
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, LumaroMenuApp::Launch::running);
    // The optional tells "ran and saw no console" from "never ran"; an empty value also fails this
    // check.
    EXPECT_EQ(consoleAtTheNextTurn, false);
    EXPECT_TRUE(consoleShown(*t.app));
    EXPECT_EQ(windowsNamed(QStringLiteral("main")).size(), 1);
}

// A quit asked for while the launch is under way ends it: no console, and no outcome heard.
TEST(LumaroMenuApp, QuitDuringTheSteppedLaunchEndsIt)
{
    test::ShellTestApp t;
    bool heard = false;
    t.app->launchInSteps([&](LumaroMenuApp::Launch) { heard = true; });
    // Comes before the event loop has turned, so the steps already queued must notice the quit
    // when they run.
    t.app->quit();
    // Gives leftover steps several turns in which to show themselves; without this the checks
    // below would pass simply because nothing had run.
    runTurns(8);
    EXPECT_FALSE(heard);
    EXPECT_TRUE(t.app->delegate().hasTerminated());
    EXPECT_TRUE(windowsNamed(QStringLiteral("main")).isEmpty());
}

// Under the start-up probe, a launch that settles when quiet is not measured before its drafts
// have been read in the background; the report says when they were.
TEST(LumaroMenuApp, TheStartupProbeSettlesOnlyOnceTheDraftsAreRead)
{
    TempHome home;
    QTemporaryDir runtime;
    QTemporaryDir reports;
    auto components = std::make_shared<test::RecordingAppComponents>();
    // Holds the drafts back until the test calls finishLoading(), which keeps the launch unsettled
    // for as long as the test needs.
    components->draftsLoaded = false;
    StartupProbe probe(reports.filePath(QStringLiteral("report.json")), 0, StartupProbe::monotonicNow());
    probe.settleWhenQuiet(100, 60000);
    // Connected before the launch, so an early report would be counted too.
    QSignalSpy reported(&probe, &StartupProbe::reported);
    LumaroMenuApp::Options options;
    options.instanceName = QStringLiteral("probe");
    options.runtimeDir = runtime.path();
    // The application runs inside the test process, so it is told to leave that process's signals
    // and event loop alone.
    options.watchSignals = false;
    options.exitsEventLoop = false;
    options.components = components;
    options.startupProbe = &probe;
    // The options carry a plain pointer to the probe. The probe is declared first and so destroyed
    // after the application that uses it.
    LumaroMenuApp app(options);
    ASSERT_EQ(app.launch(), LumaroMenuApp::Launch::running);
    // The time of the first frame is negative until one has been drawn.
    ASSERT_TRUE(test::waitUntil([&] { return probe.report().firstFrameAtMs >= 0; }));
    // With the frame drawn, the drafts are the only thing still waited for, and no report may have
    // gone out yet.
    EXPECT_EQ(probe.waitingFor(), std::vector<QString> { QStringLiteral("drafts read") });
    EXPECT_EQ(reported.count(), 0);

    components->drafts->finishLoading();
    ASSERT_TRUE(test::waitUntil([&] { return reported.count() == 1; }));
    // The launch settled because it went quiet, and the report holds a mark for the moment the
    // drafts were read.
    EXPECT_TRUE(probe.report().settledQuietly);
    const auto &marks = probe.report().marks;
    EXPECT_TRUE(std::any_of(
        marks.begin(), marks.end(), [](const auto &m) { return m.first == QLatin1String("drafts read"); }));
    // Once the report is out, the application under the probe has terminated by itself; the test
    // never asks it to quit.
    EXPECT_TRUE(app.delegate().hasTerminated());
}
