#include "shell/MenuBarStatusController.h"

#include "shell/AppCollaborators.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace zarvo {

MenuBarStatusController::MenuBarStatusController(QObject *parent)
    : QObject(parent)
{
}

MenuBarStatusController::~MenuBarStatusController() = default;

const QPixmap &MenuBarStatusController::glyph()
{
    static const QPixmap pixmap = [] {
        QPixmap pm(64, 64);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(6, 8, 52, 38), 14, 14);
        QPainterPath tail;
        tail.moveTo(16, 40);
        tail.lineTo(12, 58);
        tail.lineTo(32, 44);
        tail.closeSubpath();
        const QPainterPath shape = bubble.united(tail);
        p.setPen(QPen(QColor(0xf2, 0xf2, 0xf2), 3));
        p.setBrush(QColor(0x2b, 0x2b, 0x2b));
        p.drawPath(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf2, 0xf2, 0xf2));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(20 + i * 12, 27), 3.5, 3.5);
        return pm;
    }();
    return pixmap;
}

void MenuBarStatusController::install()
{
    if (m_statusItem)
        return;
    m_statusItem = std::make_unique<QSystemTrayIcon>(QIcon(glyph()));
    m_statusItem->setToolTip(QStringLiteral("Zarvo"));
    buildMenu();
    m_statusItem->setContextMenu(m_menu.get());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) {
            handleClick(reason, QGuiApplication::queryKeyboardModifiers());
        });
    renderBadge(0);
    m_statusItem->show();
}

void MenuBarStatusController::buildMenu()
{
    m_menu = std::make_unique<QMenu>();
    m_menu->addAction(QStringLiteral("Open Zarvo"), this, &MenuBarStatusController::menuOpen);
    QAction *settings
        = m_menu->addAction(QStringLiteral("Settings…"), this, &MenuBarStatusController::menuSettings);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_menu->addAction(
        QStringLiteral("Check for Updates…"), this, &MenuBarStatusController::menuCheckForUpdates);
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("Quit Zarvo"), this, &MenuBarStatusController::menuQuit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MenuBarStatusController::handleClick(
    QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        if (modifiers & Qt::ControlModifier)
            showMenu();
        else if (onActivate)
            onActivate(ConsoleItem::messages());
        break;
    case QSystemTrayIcon::Context: // the tray shows the context menu itself
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void MenuBarStatusController::showMenu()
{
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

void MenuBarStatusController::menuOpen()
{
    if (onActivate)
        onActivate(ConsoleItem::messages());
}

void MenuBarStatusController::menuSettings()
{
    if (onActivate)
        onActivate(ConsoleItem::settings());
}

void MenuBarStatusController::menuCheckForUpdates()
{
    if (onCheckForUpdates)
        onCheckForUpdates();
}

void MenuBarStatusController::menuQuit()
{
    if (onQuit)
        onQuit();
}

void MenuBarStatusController::observe(DraftCountSource &store)
{
    disconnect(m_badgeConnection);
    m_observedCount.reset();
    QPointer<DraftCountSource> source(&store);
    const auto deliver = [this, source] {
        if (!source)
            return;
        const int count = source->unsentDraftCount();
        if (m_observedCount == count)
            return;
        m_observedCount = count;
        renderBadge(count);
    };
    deliver();
    m_badgeConnection = connect(&store, &DraftCountSource::draftsChanged, this, deliver);
}

void MenuBarStatusController::renderBadge(int pending)
{
    ++m_badgeRenders;
    m_badgeTitle = pending > 0 ? QStringLiteral(" %1").arg(pending) : QString();
    if (!m_statusItem)
        return;
    if (pending <= 0) {
        m_statusItem->setIcon(QIcon(glyph()));
        m_statusItem->setToolTip(QStringLiteral("Zarvo"));
        return;
    }
    QPixmap pm = glyph().copy();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(30, 0, 34, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd9, 0x30, 0x25));
    p.drawRoundedRect(badge, 15, 15);
    QFont font = p.font();
    font.setPixelSize(pending > 99 ? 14 : 20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, pending > 99 ? QStringLiteral("99+") : QString::number(pending));
    p.end();
    m_statusItem->setIcon(QIcon(pm));
    m_statusItem->setToolTip(QStringLiteral("Zarvo —%1 waiting").arg(m_badgeTitle));
}

} // namespace zarvo
