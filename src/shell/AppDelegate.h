#pragma once

#include "shell/ConsoleItem.h"
#include "shell/ConsoleNavigation.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace zarvo {

class MenuBarStatusController;

// Creates the long-lived stores and controllers once, holds them for the whole run, and runs
// the start-up, reopen and shutdown sequences.
class AppDelegate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppDelegate is created by the application")
    Q_PROPERTY(zarvo::ConsoleNavigation *nav READ nav CONSTANT)

public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    ConsoleNavigation *nav() const { return m_nav; }
    MenuBarStatusController *statusController() const { return m_statusController; }

    // Opens a window by identifier; set by the application once its windows exist.
    std::function<void(const QString &)> openWindowAction;
    // Asks the application to quit; set by the application.
    std::function<void()> terminateApplication;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    bool hasTerminated() const { return m_terminated; }
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // Shows the console on the last selected pane when no window is visible.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // Selects the pane and brings the console to the front, opening it when closed.
    void showConsole(const ConsoleItem &item);
    Q_INVOKABLE void showConsole() { showConsole(ConsoleItem::messages()); }
    Q_INVOKABLE void requestQuit();

private:
    ConsoleNavigation *m_nav;
    MenuBarStatusController *m_statusController;
    bool m_launched = false;
    bool m_terminated = false;
};

} // namespace zarvo
