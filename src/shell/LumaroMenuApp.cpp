#include "shell/LumaroMenuApp.h"

#include "preferences/SettingsStore.h"

#include "shell/AppComponents.h"
#include "shell/AppDelegate.h"
#include "shell/SingleInstance.h"
#include "shell/StartupProbe.h"
#include "shell/StartupWarmUp.h"
#include "shell/UnixSignalWatcher.h"
#include "shell/WindowRegistry.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <utility>

namespace zarvo {

namespace {
QString qml(const char *file)
{
    return QStringLiteral("qrc:/qt/qml/Zarvo/Shell/qml/") + QLatin1String(file);
}

// Whether the console window has its content: the console is built between frames, so the
// window's first frames may show only its background.
bool consoleBuilt(const QQuickWindow *window)
{
    constexpr int loading = 2; // Loader.Loading
    const QObject *loader = window ? window->findChild<QObject *>(QStringLiteral("consoleLoader")) : nullptr;
    return !loader || loader->property("status").toInt() != loading;
}

// The console's first pane has drawn its content: its loader is done and the pane, where it
// says when it has its content (contentReady), has it.
bool firstPaneDrawn(const QQuickWindow *window)
{
    constexpr int ready = 1; // Loader.Ready
    if (!consoleBuilt(window))
        return false;
    const QObject *pane = window ? window->findChild<QObject *>(QStringLiteral("consoleDetail")) : nullptr;
    if (!pane || pane->property("status").toInt() != ready)
        return false;
    const auto *item = pane->property("item").value<QObject *>();
    if (!item)
        return false;
    const QVariant contentReady = item->property("contentReady");
    return !contentReady.isValid() || contentReady.toBool();
}
} // namespace

LumaroMenuApp::Options LumaroMenuApp::Options::fromEnvironment()
{
    Options options;
    if (const QString name = qEnvironmentVariable("ZARVO_INSTANCE"); !name.trimmed().isEmpty())
        options.instanceName = name.trimmed();
    options.screenshotPath = qEnvironmentVariable("ZARVO_SCREENSHOT");
    return options;
}

std::vector<WindowScene> LumaroMenuApp::scenes()
{
    return {
        // The console cannot be made smaller than 1040 by 680.
        { QStringLiteral("main"), QStringLiteral("Zarvo"), qml("MainWindow.qml"), { 1240, 820 },
            { 1040, 680 } },
        { QStringLiteral("onboarding"), QStringLiteral("Welcome to Zarvo"), qml("OnboardingWindow.qml"),
            { 560, 640 }, { 560, 640 }, { 560, 640 } },
        { QStringLiteral("settings"), QStringLiteral("Zarvo Settings"), qml("SettingsWindow.qml"),
            { 480, 600 }, { 480, 360 } },
        { QStringLiteral("whatsapp-pairing"), QStringLiteral("Connect WhatsApp"),
            qml("WhatsAppPairingWindow.qml"), { 380, 480 }, { 380, 480 } },
        { QStringLiteral("setup-walkthrough"), QStringLiteral("Setup Walkthrough"),
            qml("SetupWalkthroughWindow.qml"), { 560, 640 }, { 520, 540 } },
    };
}

LumaroMenuApp::LumaroMenuApp(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_components(m_options.components ? m_options.components : std::make_shared<AppComponents>())
    , m_delegate(std::make_unique<AppDelegate>(*m_components))
    , m_instance(std::make_unique<SingleInstance>(m_options.instanceName, m_options.runtimeDir))
{
}

LumaroMenuApp::~LumaroMenuApp()
{
    // Windows go before the engine that built them, and both before the delegate they refer to.
    m_windows.reset();
    m_engine.reset();
    m_console.reset();
    m_pairing.reset();
    m_onboarding.reset();
    m_walkthrough.reset();
}

LumaroMenuApp::Launch LumaroMenuApp::launch()
{
    if (const std::optional<Launch> early = claimInstance())
        return *early;
    makeEngine();
    makeWindowState();
    finishLaunching();
    return showConsole();
}

void LumaroMenuApp::launchInSteps(std::function<void(Launch)> done)
{
    if (const std::optional<Launch> early = claimInstance()) {
        done(*early);
        return;
    }
    m_launched = std::move(done);
    m_stepsDone = 0;
    QMetaObject::invokeMethod(this, &LumaroMenuApp::runNextLaunchStep, Qt::QueuedConnection);
}

void LumaroMenuApp::runNextLaunchStep()
{
    // Each step is queued by the one before, so the loop takes its timers, input and frames
    // between them. A step that finds the application quitting ends the launch there.
    if (m_quitRequested)
        return;
    switch (m_stepsDone++) {
    case 0:
        makeEngine();
        // The console's scene loads on the engine's loader thread while the next steps run.
        m_windows->preload(QStringLiteral("main"), [this] {
            m_consoleLoaded = true;
            if (std::exchange(m_waitingForConsole, false))
                QMetaObject::invokeMethod(this, &LumaroMenuApp::runNextLaunchStep, Qt::QueuedConnection);
        });
        break;
    case 1:
        makeWindowState();
        break;
    case 2:
        finishLaunching();
        if (!m_consoleLoaded) {
            m_waitingForConsole = true;
            return;
        }
        break;
    default: {
        const Launch outcome = showConsole();
        // The welcome window of a first run opens once the console has appeared; its scene
        // loads meanwhile.
        const SettingsStore *settings = m_delegate->settings();
        if (outcome == Launch::running && settings && settings->shouldPresentOnboarding())
            m_windows->preload(QStringLiteral("onboarding"), [] {});
        if (const auto done = std::exchange(m_launched, nullptr))
            done(outcome);
        return;
    }
    }
    QMetaObject::invokeMethod(this, &LumaroMenuApp::runNextLaunchStep, Qt::QueuedConnection);
}

std::optional<LumaroMenuApp::Launch> LumaroMenuApp::claimInstance()
{
    // Watched before anything else, so a termination request at any moment quits cleanly.
    if (m_options.watchSignals) {
        m_signals = std::make_unique<UnixSignalWatcher>(std::initializer_list<int> { SIGTERM, SIGINT });
        connect(m_signals.get(), &UnixSignalWatcher::signalReceived, this, &LumaroMenuApp::quit);
    }
    switch (m_instance->claim()) {
    case SingleInstance::Claim::alreadyRunning:
        if (m_instance->requestReopen())
            return Launch::handedOff;
        std::fprintf(stderr, "%s\n", qPrintable(m_instance->lastError()));
        return Launch::failed;
    case SingleInstance::Claim::unavailable:
        qWarning("Running without single-instance activation: %s", qPrintable(m_instance->lastError()));
        break;
    case SingleInstance::Claim::primary:
        break;
    }

    StartupWarmUp::startInBackground();
    QApplication::setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_delegate->applicationWillTerminate(); });
    // A second launch before the windows exist needs nothing: the console is about to show.
    connect(m_instance.get(), &SingleInstance::reopenRequested, this, [this] {
        if (m_windows)
            m_delegate->applicationShouldHandleReopen(m_windows->hasVisibleWindows());
    });
    return std::nullopt;
}

void LumaroMenuApp::makeEngine()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_windows = std::make_unique<WindowRegistry>(*m_engine, scenes());
    mark("engine");
}

void LumaroMenuApp::makeWindowState()
{
    m_console = m_components->makeConsole(*m_delegate, *m_engine);
    m_pairing = m_components->makeWhatsAppPairing(*m_delegate);
    m_onboarding = m_components->makeOnboarding(*m_delegate);
    m_walkthrough = m_components->makeSetupWalkthrough(*m_delegate);
    mark("console state");
    m_windows->setInitialProperties({ { QStringLiteral("delegate"), QVariant::fromValue(m_delegate.get()) },
        { QStringLiteral("windows"), QVariant::fromValue(m_windows.get()) },
        { QStringLiteral("console"), QVariant::fromValue(m_console.get()) },
        { QStringLiteral("pairing"), QVariant::fromValue(m_pairing.get()) },
        { QStringLiteral("onboarding"), QVariant::fromValue(m_onboarding.get()) },
        { QStringLiteral("walkthrough"), QVariant::fromValue(m_walkthrough.get()) } });
    // Without a tray the console is the only way back into the application: closing it
    // minimises it, so it stays in the task bar (a later launch also restores it).
    m_windows->setCloseMinimises(QStringLiteral("main"), !QSystemTrayIcon::isSystemTrayAvailable());

    // The console can be reopened by identifier once it has been shown in this run.
    connect(m_windows.get(), &WindowRegistry::windowCreated, this, [this](const QString &id, QQuickWindow *window) {
        if (id == QLatin1String("main"))
            m_delegate->openWindowAction = [this](const QString &window) { m_windows->openWindow(window); };
        // Every other window (onboarding, Settings, the walkthrough, pairing) takes the
        // appearance the user chose for the console, as the console's own window does.
        else if (m_console && window
            && m_console->metaObject()->indexOfMethod("bindWindowAppearance(QQuickWindow*)") >= 0)
            QMetaObject::invokeMethod(m_console.get(), "bindWindowAppearance", Q_ARG(QQuickWindow *, window));
    });
    m_delegate->terminateApplication = [this] { quit(); };
}

void LumaroMenuApp::finishLaunching()
{
    m_delegate->applicationDidFinishLaunching();
    mark("launch tasks");
}

LumaroMenuApp::Launch LumaroMenuApp::showConsole()
{
    if (!m_windows->openWindow(QStringLiteral("main")))
        return Launch::failed;
    mark("console window");
    if (!m_options.screenshotPath.isEmpty())
        scheduleScreenshot();
    if (StartupProbe *probe = m_options.startupProbe) {
        QQuickWindow *main = m_windows->window(QStringLiteral("main"));
        probe->watchFirstFrame(main, [main] { return consoleBuilt(main); });
        // The drafts are read in the background; a launch that settles when quiet has not
        // settled before they are.
        const DraftCountSource &drafts = m_delegate->store();
        if (!drafts.loaded()) {
            const QString read = QStringLiteral("drafts read");
            probe->waitFor(read);
            connect(
                &drafts, &DraftCountSource::loadedChanged, probe, [probe, read] { probe->finished(read); });
        }
        connect(probe, &StartupProbe::reported, this, &LumaroMenuApp::quit);
    }
    return Launch::running;
}

int LumaroMenuApp::run()
{
    // Until the loop runs, the outcome is kept here: a launch that hands over or fails at once
    // never enters it.
    std::optional<Launch> beforeTheLoop;
    bool looping = false;
    launchInSteps([&beforeTheLoop, &looping](Launch outcome) {
        if (!looping)
            beforeTheLoop = outcome;
        else if (outcome == Launch::failed)
            QCoreApplication::exit(1);
    });
    if (beforeTheLoop == Launch::handedOff)
        return 0;
    if (beforeTheLoop == Launch::failed)
        return 1;
    looping = true;
    return QApplication::exec();
}

void LumaroMenuApp::mark(const char *step)
{
    if (m_options.startupProbe)
        m_options.startupProbe->mark(QString::fromLatin1(step));
}

void LumaroMenuApp::quit()
{
    m_quitRequested = true;
    m_delegate->applicationWillTerminate();
    if (m_options.exitsEventLoop)
        QCoreApplication::quit();
}

void LumaroMenuApp::scheduleScreenshot()
{
    QQuickWindow *window = m_windows->window(QStringLiteral("main"));
    // Taken once the first pane has its content, and a moment later, so that its rows, made
    // between frames, are drawn; at the latest after the limit, saying so.
    constexpr int rowsDrawnMs = 500;
    constexpr int limitMs = 20000;
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto taken = std::make_shared<bool>(false);
    const auto take = [this, window, connection, taken](bool whole) {
        if (*taken)
            return;
        *taken = true;
        disconnect(*connection);
        const QString path = m_options.screenshotPath;
        if (!whole)
            std::fprintf(
                stderr, "The console's first pane had not drawn its content after %d s\n", limitMs / 1000);
        if (window->grabWindow().save(path))
            std::fprintf(stderr, "Saved a screenshot of the console to %s\n", qPrintable(path));
        else
            std::fprintf(stderr, "Could not save a screenshot to %s\n", qPrintable(path));
    };
    *connection = connect(window, &QQuickWindow::frameSwapped, this, [this, window, connection, take] {
        if (!firstPaneDrawn(window))
            return;
        disconnect(*connection);
        QTimer::singleShot(rowsDrawnMs, this, [take] { take(true); });
    });
    QTimer::singleShot(limitMs, this, [take] { take(false); });
}

} // namespace zarvo
