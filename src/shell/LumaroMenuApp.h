#pragma once

#include "shell/WindowScene.h"

#include <QObject>
#include <QString>
#include <memory>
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
    // launch() and then the event loop; the process exit code.
    int run();

    // Runs the shutdown sequence once and leaves the event loop.
    void quit();

    AppDelegate &delegate() const { return *m_delegate; }
    WindowRegistry &windows() const { return *m_windows; }
    QQmlApplicationEngine &engine() const { return *m_engine; }
    SingleInstance &instance() const { return *m_instance; }

private:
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
};

} // namespace zarvo
