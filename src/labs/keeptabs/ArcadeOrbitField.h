#pragma once

#include "labs/keeptabs/ArcadeAsteroidsModel.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The drawing surface of the asteroids game: the ship, the rocks (an outline from each rock's
// seed, turned by its rotation), the shots, the debris and the score pops faded by life / maxLife,
// the score, the best score and the control hint. It redraws on every change of the model. Keys
// reach the game through the QML around it.
class ArcadeOrbitField : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zarvo::ArcadeAsteroidsModel *game READ game WRITE setGame NOTIFY gameChanged)
    Q_PROPERTY(int markerCount READ markerCount WRITE setMarkerCount NOTIFY markerCountChanged)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
public:
    explicit ArcadeOrbitField(QQuickItem *parent = nullptr);

    [[nodiscard]] ArcadeAsteroidsModel *game() const { return m_game; }
    void setGame(ArcadeAsteroidsModel *game);
    [[nodiscard]] int markerCount() const { return m_markerCount; }
    void setMarkerCount(int count);
    [[nodiscard]] bool focused() const { return m_focused; }
    void setFocused(bool focused);

    void paint(QPainter *painter) override;
    // The same drawing for a painter of any kind (the benchmark paints into an image).
    static void paintScene(QPainter &painter, const ArcadeAsteroidsModel &game, QSizeF size, bool focused);

    static inline const QString kHintUnfocused = QStringLiteral("tap to play");
    static inline const QString kHintFocused = QStringLiteral("◀ ▶ steer   ▲ thrust   SPACE fire");

signals:
    void gameChanged();
    void markerCountChanged();
    void focusedChanged();

private:
    QPointer<ArcadeAsteroidsModel> m_game;
    QMetaObject::Connection m_connection;
    int m_markerCount = 0;
    bool m_focused = false;
};

} // namespace zarvo
