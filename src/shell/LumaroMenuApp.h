#pragma once

#include "shell/WindowScene.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlApplicationEngine;

namespace zarvo {

class StartupProbe;

class AppComponents;
class AppDelegate;
class SingleInstance;
class UnixSignalWatcher;
class WindowRegistry;

// The application: its delegate, one QML engine, the five windows declared by identifier,
// single-instance activation and clean quitting on SIGTERM/SIGINT. Needs a QApplication.
class LumaroMenuApp : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString instanceName = QStringLiteral("default"); // separates test or demo instances
        QString runtimeDir; // empty: the user's runtime folder
        QString screenshotPath; // non-empty: save the console once drawn
        bool watchSignals = true;
        bool exitsEventLoop = true; // false in tests that share one QApplication
        // The delegate's stores and services; none: the application's own.
        std::shared_ptr<AppComponents> components;
        // When set, watches the console's first frame and quits once it has reported.
        StartupProbe *startupProbe = nullptr;

        // ZARVO_INSTANCE and ZARVO_SCREENSHOT from the environment.
        static Options fromEnvironment();
    };

    enum class Launch { running, handedOff, failed };

    explicit LumaroMenuApp(Options options, QObject *parent = nullptr);
    ~LumaroMenuApp() override;

    static std::vector<WindowScene> scenes();

    // Becomes the running instance and shows the console, or hands over to the running one.
    [[nodiscard]] Launch launch();
    // The same launch in steps, each on its own turn of the event loop once the instance is
    // claimed, so no one long stretch of start-up keeps the loop from its timers, input and
    // frames. `done` hears the outcome: at once when the launch hands over or fails before its
    // first step, else once the console is shown (or could not be). A quit requested meanwhile
    // ends the launch without a word.
    void launchInSteps(std::function<void(Launch)> done);
    // launchInSteps() and the event loop; the process exit code.
    int run();

    // Runs the shutdown sequence once and leaves the event loop.
    void quit();

    AppDelegate &delegate() const { return *m_delegate; }
    WindowRegistry &windows() const { return *m_windows; }
    QQmlApplicationEngine &engine() const { return *m_engine; }
    SingleInstance &instance() const { return *m_instance; }

private:
    // The steps of a launch, in order. The first returns the outcome when the launch ends there.
    std::optional<Launch> claimInstance();
    void makeEngine();
    void makeWindowState();
    void finishLaunching();
    Launch showConsole();
    void runNextLaunchStep();

    void scheduleScreenshot();
    // Notes the end of a launch step for the start-up probe, when there is one.
    void mark(const char *step);

    Options m_options;
    std::shared_ptr<AppComponents> m_components;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<QObject> m_console;
    std::unique_ptr<QObject> m_pairing;
    std::unique_ptr<QObject> m_onboarding;
    std::unique_ptr<QObject> m_walkthrough;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<WindowRegistry> m_windows;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<UnixSignalWatcher> m_signals;
    bool m_quitRequested = false;
    // The stepped launch: how many steps have run, and who hears its outcome.
    int m_stepsDone = 0;
    bool m_consoleLoaded = false;
    bool m_waitingForConsole = false;
    std::function<void(Launch)> m_launched;
};

} // namespace zarvo
