/*
 * Finds one open window by name and brings it forward. bringToFront() queues the work on a zero
 * timer, then passes each top-level window's objectName and title to matches() and stops at the
 * first hit.
 */
#include "shell/WindowFocus.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace zarvo::WindowFocus {

bool matches(const QString &windowId, const QString &windowTitle, const QString &id, const QString &title)
{
    // The dash keeps longer names apart: for the id "main", "main-2" matches and "mainframe" does
    // not.
    if (!windowId.isEmpty() && (windowId == id || windowId.startsWith(id + QLatin1Char('-'))))
        return true;
    return !windowTitle.isEmpty() && windowTitle == title;
}

void bringToFront(const QString &id, const QString &title)
{
    // Captures copies, because the caller's strings may be gone when the timer fires.
    QTimer::singleShot(0, qApp, [id, title] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!matches(window->objectName(), window->title(), id, title))
                continue;
            // Clears the minimised bit alone, so a maximised window stays maximised.
            if (window->windowStates() & Qt::WindowMinimized)
                window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->requestActivate();
            return;
        }
    });
}

} // namespace zarvo::WindowFocus
