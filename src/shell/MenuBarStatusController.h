#pragma once

#include "shell/ConsoleItem.h"

#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace zarvo {

class DraftCountSource;

// The status item: a tray icon with the application's glyph and the pending-draft count,
// a left click that opens the console and a menu (right click, or Control with a left click).
class MenuBarStatusController : public QObject {
    Q_OBJECT

public:
    explicit MenuBarStatusController(QObject *parent = nullptr);
    ~MenuBarStatusController() override;

    std::function<void(const ConsoleItem &)> onActivate;
    std::function<void()> onQuit;
    std::function<void()> onCheckForUpdates;

    // Creates and shows the tray icon and its menu (once); the badge starts at 0.
    void install();
    QSystemTrayIcon *statusItem() const { return m_statusItem.get(); }
    QMenu *menu() const { return m_menu.get(); }

    void handleClick(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers);
    void showMenu();
    void menuOpen();
    void menuSettings();
    void menuCheckForUpdates();
    void menuQuit();

    // Redraws the icon; the count shows beside the glyph when greater than 0.
    void renderBadge(int pending);
    QString badgeTitle() const { return m_badgeTitle; }
    // How often the badge has been drawn; a change that keeps the count draws nothing.
    int badgeRenderCount() const { return m_badgeRenders; }

    // Draws the store's current unsent count, then every change of it; replaces an earlier
    // observation.
    void observe(DraftCountSource &store);

    // The monochrome speech-bubble glyph, drawn once per process.
    static const QPixmap &glyph();
    // The glyph with the count on a plate over most of it, large enough to read at tray size
    // (16 to 24 px): white figures on a deep red plate ringed in white; above 99, "99+".
    static QPixmap badgedGlyph(int pending);
    // Where the plate lies in the 64 × 64 icon for a count.
    static QRectF badgePlate(int pending);

private:
    void buildMenu();

    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_menu;
    QString m_badgeTitle;
    int m_badgeRenders = 0;
    std::optional<int> m_observedCount;
    QMetaObject::Connection m_badgeConnection;
};

} // namespace zarvo
