#include "shell/AppDelegate.h"

#include "shell/ConsoleNavigation.h"
#include "shell/MenuBarStatusController.h"
#include "shell/WindowFocus.h"

#include <QPointer>

namespace zarvo {

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_nav(new ConsoleNavigation(this))
    , m_statusController(new MenuBarStatusController(this))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;
    QPointer<AppDelegate> self(this);
    m_statusController->onActivate = [self](const ConsoleItem &item) {
        if (self)
            self->showConsole(item);
    };
    m_statusController->onQuit = [self] {
        if (self)
            self->requestQuit();
    };
    m_statusController->install();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        return true;
    showConsole(m_nav->selection().value_or(ConsoleItem::messages()));
    return true;
}

void AppDelegate::showConsole(const ConsoleItem &item)
{
    m_nav->setSelection(item);
    if (openWindowAction)
        openWindowAction(QStringLiteral("main"));
    WindowFocus::bringToFront(QStringLiteral("main"), QStringLiteral("Zarvo"));
}

void AppDelegate::requestQuit()
{
    if (terminateApplication)
        terminateApplication();
}

} // namespace zarvo
