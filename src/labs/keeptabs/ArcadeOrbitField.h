#pragma once

#include "labs/keeptabs/ArcadeAsteroidsModel.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The drawing surface of the hero's play field, in one pass per frame: the three orbit rings, the
// rocks, the shots, the debris and the score pops faded by life / maxLife, the ship, and "ADD
// SIGNAL" while no marker circles. It redraws on every change of the model. The score, the hints
// and the focus ring are the QML around it, which also hands the keys to the game.
class ArcadeOrbitField : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zarvo::ArcadeAsteroidsModel *game READ game WRITE setGame NOTIFY gameChanged)
    Q_PROPERTY(int markerCount READ markerCount WRITE setMarkerCount NOTIFY markerCountChanged)
public:
    explicit ArcadeOrbitField(QQuickItem *parent = nullptr);

    [[nodiscard]] ArcadeAsteroidsModel *game() const { return m_game; }
    void setGame(ArcadeAsteroidsModel *game);
    [[nodiscard]] int markerCount() const { return m_markerCount; }
    void setMarkerCount(int count);

    void paint(QPainter *painter) override;
    // The same drawing for a painter of any kind (the benchmark paints into an image).
    static void paintScene(QPainter &painter, const ArcadeAsteroidsModel &game, QSizeF size, int markerCount);

    static inline const QString kEmptyOrbit = QStringLiteral("ADD SIGNAL");

signals:
    void gameChanged();
    void markerCountChanged();

private:
    QPointer<ArcadeAsteroidsModel> m_game;
    QMetaObject::Connection m_connection;
    int m_markerCount = 0;
};

} // namespace zarvo
