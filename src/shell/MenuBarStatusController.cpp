/*
 * Puts an icon with a menu in the system tray and paints a count onto it. Clicks and menu entries
 * end in the callbacks the owner sets, and an unset callback makes the action do nothing. Counts
 * flow from the observed store through a duplicate check into renderBadge(), which picks the plain
 * or the badged picture. install() belongs before observe(), because it draws an empty badge
 * whatever count was delivered earlier.
 */
#include "shell/MenuBarStatusController.h"

#include "shell/AppCollaborators.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTransform>
#include <algorithm>

namespace zarvo {

MenuBarStatusController::MenuBarStatusController(QObject *parent)
    : QObject(parent)
{
}

// Defined here, where QMenu is a complete type, because the header only forward-declares it and
// unique_ptr needs the full type to delete it.
MenuBarStatusController::~MenuBarStatusController() = default;

const QPixmap &MenuBarStatusController::glyph()
{
    // Painted on the first call, which must come after the QGuiApplication exists, since a QPixmap
    // needs one.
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
        // The tail starts inside the bubble (y 40 against a lower edge at 46), so uniting them
        // leaves one outline with no pen line across the join.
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

QRectF MenuBarStatusController::badgePlate(int pending)
{
    // One figure on a round plate in the lower right, more on a pill across the whole width.
    return pending < 10 ? QRectF(18, 16, 46, 46) : QRectF(2, 16, 60, 46);
}

QPixmap MenuBarStatusController::badgedGlyph(int pending)
{
    // Painting goes to a copy, so the shared glyph stays without a badge.
    QPixmap pm = glyph().copy();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF plate = badgePlate(pending);
    // The white ring keeps the plate apart from the dark glyph under it and from a dark panel.
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 3));
    p.setBrush(QColor(0xb3, 0x1b, 0x1b));
    // The inset is half the pen width, which keeps the ring inside the plate. A 46-wide plate
    // becomes 43, and the radius of 21.5 makes it a circle.
    p.drawRoundedRect(plate.adjusted(1.5, 1.5, -1.5, -1.5), 21.5, 21.5);
    // The figures as outlines, scaled to one height whatever their count and narrowed (down to
    // 70 % of their width) when they would not fit across, so "99+" reads as well as "7".
    const QString text = pending > 99 ? QStringLiteral("99+") : QString::number(pending);
    QFont font = p.font();
    font.setPixelSize(64);
    font.setWeight(QFont::Black);
    QPainterPath figures;
    figures.addText(0, 0, font, text);
    const QRectF box = figures.boundingRect();
    if (!box.isEmpty()) {
        constexpr double kFigureHeight = 28;
        constexpr double kNarrowest = 0.7;
        // On the 60-wide pill 50 units are free. An outline 200 by 50 gets wide = 0.25, and tall
        // drops from 0.56 to 0.25 / 0.7 = 0.357, so the figures shrink in height rather than
        // narrow further.
        double tall = kFigureHeight / box.height();
        const double wide = std::min(tall, (plate.width() - 10) / box.width());
        tall = std::min(tall, wide / kNarrowest);
        // The calls act on the points in reverse: the outline's centre moves to the origin, is
        // scaled there, then lands on the plate's centre.
        QTransform place;
        place.translate(plate.center().x(), plate.center().y());
        place.scale(wide, tall);
        place.translate(-box.center().x(), -box.center().y());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xff, 0xff));
        p.drawPath(place.map(figures));
    }
    p.end();
    return pm;
}

void MenuBarStatusController::install()
{
    if (m_statusItem)
        return;
    m_statusItem = std::make_unique<QSystemTrayIcon>(QIcon(glyph()));
    m_statusItem->setToolTip(QStringLiteral("Zarvo"));
    buildMenu();
    // The tray icon does not take ownership of the menu; m_menu keeps it alive.
    m_statusItem->setContextMenu(m_menu.get());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) {
            // The signal carries no modifiers, so the keyboard is asked for its present state.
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
    // Forgetting the old count makes the new store's first delivery draw even when both counts are
    // equal.
    m_observedCount.reset();
    QPointer<DraftCountSource> source(&store);
    const auto deliver = [this, source] {
        if (!source)
            return;
        const int count = source->unsentDraftCount();
        // An empty optional equals no number, so a first count of 0 is drawn too.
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
    // The counter and title change even before install(), when there is no icon to update.
    ++m_badgeRenders;
    m_badgeTitle = pending > 0 ? QStringLiteral(" %1").arg(pending) : QString();
    if (!m_statusItem)
        return;
    if (pending <= 0) {
        m_statusItem->setIcon(QIcon(glyph()));
        m_statusItem->setToolTip(QStringLiteral("Zarvo"));
        return;
    }
    const QPixmap pm = badgedGlyph(pending);
    m_statusItem->setIcon(QIcon(pm));
    // The title brings its own leading space: 3 gives "Zarvo — 3 waiting". The tooltip shows the
    // full number where the icon stops at "99+".
    m_statusItem->setToolTip(QStringLiteral("Zarvo —%1 waiting").arg(m_badgeTitle));
}

} // namespace zarvo
