#pragma once

#include "shell/ConsoleItem.h"

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class QMenu;

namespace zarvo {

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

    // The monochrome speech-bubble glyph, drawn once per process.
    static const QPixmap &glyph();

private:
    void buildMenu();

    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_menu;
    QString m_badgeTitle;
};

} // namespace zarvo
