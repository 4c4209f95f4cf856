/*
 * Works out light or dark once per window and hands it on to the items shown there. A window's
 * scope combines its mode with the desktop's setting, and an item's object copies the scope's
 * answer. Each object caches its result in m_dark, so refresh() can be called freely and emits
 * only on a real change.
 */
#include "design/Appearance.h"

#include "design/DesignSystem.h"
#include "design/Theme.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace zarvo {

AppearanceAttached::AppearanceAttached(QObject *attachee)
    : QObject(attachee)
{
    // An item in a window gets this too, perhaps before its window's scope has refreshed; the
    // scope's darkChanged then brings it up to date.
    connect(Theme::instance(), &Theme::systemDarkChanged, this, &AppearanceAttached::refresh);
    connect(Theme::instance(), &Theme::reduceMotionChanged, this, &AppearanceAttached::reduceMotionChanged);
    if (qobject_cast<QQuickWindow *>(attachee)) {
        m_isWindowScope = true;
    } else if (auto *item = qobject_cast<QQuickItem *>(attachee)) {
        connect(item, &QQuickItem::windowChanged, this, &AppearanceAttached::attachToWindow);
        attachToWindow(item->window());
    }
    m_dark = Theme::instance()->systemDark();
    refresh();
}

AppearanceAttached *AppearanceAttached::forWindow(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    // The scope is a direct child of the window, so it is found again here and is destroyed with
    // the window.
    if (auto *existing = window->findChild<AppearanceAttached *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new AppearanceAttached(window);
}

void AppearanceAttached::setMode(const QString &mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged();
    refresh();
}

DSPalette *AppearanceAttached::palette() const
{
    return DesignSystem::paletteFor(scheme());
}

bool AppearanceAttached::reduceMotion() const
{
    return Theme::instance()->reduceMotion();
}

void AppearanceAttached::attachToWindow(QQuickWindow *window)
{
    // Dropped first, so that changes in the old window no longer reach an item that has moved.
    disconnect(m_windowScopeConnection);
    m_windowScope = forWindow(window);
    if (m_windowScope)
        m_windowScopeConnection = connect(
            m_windowScope.data(), &AppearanceAttached::darkChanged, this, &AppearanceAttached::refresh);
    refresh();
}

void AppearanceAttached::refresh()
{
    bool dark = false;
    if (m_isWindowScope)
        dark = Theme::resolveAppearance(m_mode, Theme::instance()->systemDark()) == ColorScheme::dark;
    else if (m_windowScope)
        dark = m_windowScope->dark();
    else
        dark = Theme::instance()->systemDark();
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

AppearanceAttached *Appearance::qmlAttachedProperties(QObject *object)
{
    // Must be the same object that items find through forWindow(), or they would not see the mode
    // set on the window.
    if (auto *window = qobject_cast<QQuickWindow *>(object))
        return AppearanceAttached::forWindow(window);
    return new AppearanceAttached(object);
}

} // namespace zarvo
