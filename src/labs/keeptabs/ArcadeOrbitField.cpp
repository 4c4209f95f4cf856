/*
 * Draws the play field from the state of an ArcadeAsteroidsModel. The item holds the game and a
 * marker count, and a change of either, or a changed signal from the game, schedules a repaint.
 * paint() hands over to the static paintScene(), which takes its shapes from ArcadeSceneGeometry
 * and its colours from ArcadePalette. The drawing order is the stacking order: rings lie at the
 * back, the ship and the empty-field text in front.
 */
#include "labs/keeptabs/ArcadeOrbitField.h"

#include "design/FontTokens.h"
#include "labs/keeptabs/ArcadeAsteroidsModel.h"
#include "labs/keeptabs/ArcadePalette.h"
#include "labs/keeptabs/ArcadeSceneGeometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {

// A colour at `fraction` of its own opacity.
QColor faded(QColor color, double fraction)
{
    // The fraction multiplies the alpha the colour already has: vectorDim at 0.34, faded by 0.72,
    // ends near 0.245.
    color.setAlphaF(float(std::clamp(color.alphaF() * fraction, 0.0, 1.0)));
    return color;
}

QFont monoFont(double points, QFont::Weight weight)
{
    return FontTokens::systemFont(points, weight, FontDesign::monospaced);
}

// The box a one-line text is centred in around `centre`.
QRectF centredText(const QFontMetricsF &metrics, const QString &text, QPointF centre)
{
    const QSizeF box(metrics.horizontalAdvance(text) + 2, metrics.height());
    return { centre - QPointF(box.width() / 2, box.height() / 2), box };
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
    // The previous game must be disconnected first, or its changes would go on repainting this
    // field after the switch.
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

void ArcadeOrbitField::paint(QPainter *painter)
{
    // The guarded pointer turns null when the game is destroyed, and the item then paints nothing.
    if (m_game)
        paintScene(*painter, *m_game, size(), m_markerCount);
}

void ArcadeOrbitField::paintScene(QPainter &p, const ArcadeAsteroidsModel &game, QSizeF size, int markerCount)
{
    namespace geometry = ArcadeSceneGeometry;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);

    // The rings the markers circle on: two solid, the outer one dashed 5 on, 9 off.
    p.setPen(QPen(faded(ArcadePalette::vectorDim(), 0.72), 1));
    p.drawEllipse(geometry::ringRect(0, size));
    p.drawEllipse(geometry::ringRect(1, size));
    p.setPen(geometry::outlinePen(ArcadePalette::vectorFaint(), 1, 5, 9));
    p.drawEllipse(geometry::ringRect(2, size));

    p.setPen(QPen(ArcadePalette::vectorDim(), 1.1));
    for (const auto &rock : game.rocks())
        p.drawPolygon(geometry::rockOutline(rock.pos, rock.radius, rock.seed, rock.rotation));

    p.setPen(Qt::NoPen);
    p.setBrush(ArcadePalette::coral());
    // Half the dot's 3.4 diameter is taken off the position, which centres the dot on the shot.
    for (const auto &shot : game.shots())
        p.drawEllipse(QRectF(shot.pos - QPointF(1.7, 1.7), QSizeF(3.4, 3.4)));
    // The coral fill must be dropped again, or the polygon of the ship's hull further down would
    // be filled too.
    p.setBrush(Qt::NoBrush);

    for (const auto &particle : game.debris()) {
        const double t = geometry::lifeFraction(particle.life, particle.maxLife);
        p.setPen(QPen(faded(ArcadePalette::coral(), t), 1.3));
        p.drawLine(geometry::particleSegment(particle.pos, particle.vel, particle.life, particle.maxLife));
    }

    // The font and its metrics are set up once for the whole list, and not at all in frames
    // without pops.
    if (!game.pops().isEmpty()) {
        p.setFont(monoFont(12, QFont::Bold));
        const QFontMetricsF metrics(p.font());
        for (const auto &pop : game.pops()) {
            const double t = geometry::lifeFraction(pop.life, pop.maxLife);
            p.setPen(faded(pop.positive ? ArcadePalette::teal() : ArcadePalette::coral(), t));
            p.drawText(centredText(metrics, pop.text, pop.pos), Qt::AlignCenter, pop.text);
        }
    }

    // Hull and flame share this opacity, so they blink together while the ship is invulnerable.
    const double o = geometry::shipOpacity(game.invulnerable(), game.clock());
    p.setPen(QPen(faded(ArcadePalette::vector(), o), 1.5));
    p.drawPolygon(geometry::shipHull(game.shipPos(), game.shipAngle()));
    if (game.thrusting()) {
        p.setPen(geometry::outlinePen(faded(ArcadePalette::coral(), o), 1.5, 3, 3));
        p.drawLine(geometry::shipFlame(game.shipPos(), game.shipAngle()));
    }

    if (markerCount == 0) {
        p.setFont(monoFont(12, QFont::DemiBold));
        p.setPen(ArcadePalette::vectorDim());
        const QFontMetricsF metrics(p.font());
        p.drawText(centredText(metrics, kEmptyOrbit, geometry::orbitCentre(size)), Qt::AlignCenter, kEmptyOrbit);
    }
}

} // namespace zarvo
