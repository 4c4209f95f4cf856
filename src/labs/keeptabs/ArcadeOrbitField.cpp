#include "labs/keeptabs/ArcadeOrbitField.h"

#include "labs/keeptabs/ArcadeAsteroidsModel.h"
#include "labs/keeptabs/ArcadePalette.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {

// Each seed gives its own ragged outline: 9 corners whose distances vary with the seed.
QPolygonF rockOutline(double radius, int seed, double rotation)
{
    QPolygonF polygon;
    constexpr int corners = 9;
    for (int k = 0; k < corners; ++k) {
        const double factor = 0.74 + 0.09 * ((k * 7 + seed * 3) % 4);
        const double angle = rotation + k * 2 * M_PI / corners;
        polygon << QPointF(std::cos(angle), std::sin(angle)) * radius * factor;
    }
    return polygon;
}

QColor faded(QColor color, double fraction)
{
    color.setAlphaF(float(std::clamp(color.alphaF() * fraction, 0.0, 1.0)));
    return color;
}

} // namespace

ArcadeOrbitField::ArcadeOrbitField(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

void ArcadeOrbitField::setGame(ArcadeAsteroidsModel *game)
{
    if (m_game == game)
        return;
    disconnect(m_connection);
    m_game = game;
    if (m_game)
        m_connection = connect(m_game, &ArcadeAsteroidsModel::changed, this, [this] { update(); });
    emit gameChanged();
    update();
}

void ArcadeOrbitField::setMarkerCount(int count)
{
    if (m_markerCount == count)
        return;
    m_markerCount = count;
    emit markerCountChanged();
    update();
}

void ArcadeOrbitField::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    emit focusedChanged();
    update();
}

void ArcadeOrbitField::paint(QPainter *painter)
{
    if (m_game)
        paintScene(*painter, *m_game, size(), m_focused);
}

void ArcadeOrbitField::paintScene(QPainter &p, const ArcadeAsteroidsModel &game, QSizeF size, bool focused)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor vector = ArcadePalette::vector();
    const QColor dim = ArcadePalette::vectorDim();
    const QColor faint = ArcadePalette::vectorFaint();

    // The orbit rings the friends follow.
    {
        QPen ring(faint, 1, Qt::DashLine);
        ring.setDashPattern({ 3, 6 });
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        const QPointF centre(0.47 * size.width(), 0.51 * size.height());
        for (const auto &[rx, ry] : { std::pair { 0.24, 0.28 }, std::pair { 0.33, 0.36 }, std::pair { 0.42, 0.43 } })
            p.drawEllipse(centre, rx * size.width(), ry * size.height());
    }

    // Rocks.
    p.setPen(QPen(dim, 1.1));
    for (const auto &rock : game.rocks())
        p.drawPolygon(rockOutline(rock.radius, rock.seed, rock.rotation).translated(rock.pos));

    // Shots.
    p.setPen(Qt::NoPen);
    p.setBrush(vector);
    for (const auto &shot : game.shots())
        p.drawEllipse(shot.pos, 1.6, 1.6);

    // Debris.
    for (const auto &particle : game.debris()) {
        const double fraction = particle.maxLife > 0 ? particle.life / particle.maxLife : 0;
        p.setBrush(faded(vector, fraction));
        p.drawRect(QRectF(particle.pos - QPointF(1, 1), QSizeF(2, 2)));
    }

    // The ship: an arrowhead with its nose along the heading and a notch at the back.
    {
        p.save();
        p.translate(game.shipPos());
        p.rotate(game.shipAngle() * 180 / M_PI);
        QPainterPath ship;
        ship.moveTo(12, 0);
        ship.lineTo(-8, -7.5);
        ship.lineTo(-4, 0);
        ship.lineTo(-8, 7.5);
        ship.closeSubpath();
        QColor shipColor = game.invulnerable() ? dim : vector;
        p.setPen(QPen(shipColor, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ship);
        if (game.thrusting()) {
            p.setPen(QPen(ArcadePalette::amber(), 1.2));
            p.drawLine(QPointF(-6, -3), QPointF(-13, 0));
            p.drawLine(QPointF(-13, 0), QPointF(-6, 3));
        }
        p.restore();
    }

    QFont small(QStringLiteral("DejaVu Sans Mono"));
    small.setPixelSize(10);
    small.setWeight(QFont::DemiBold);
    p.setFont(small);

    // Score pops.
    for (const auto &pop : game.pops()) {
        const double fraction = pop.maxLife > 0 ? pop.life / pop.maxLife : 0;
        p.setPen(faded(pop.positive ? ArcadePalette::teal() : ArcadePalette::coral(), fraction));
        p.drawText(pop.pos + QPointF(-6, 0), pop.text);
    }

    // Score, best score and the hint.
    p.setPen(dim);
    p.drawText(QRectF(10, 8, size.width() - 20, 14), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("SCORE ") + QString::number(game.score()));
    p.drawText(QRectF(10, 8, size.width() - 20, 14), Qt::AlignRight | Qt::AlignVCenter,
        QStringLiteral("HI ") + QString::number(game.highScore()));
    p.drawText(QRectF(10, size.height() - 22, size.width() - 20, 14), Qt::AlignHCenter | Qt::AlignVCenter,
        focused ? kHintFocused : kHintUnfocused);
}

} // namespace zarvo
