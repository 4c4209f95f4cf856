/*
 * Holds the state of the game as plain lists and numbers that a view reads through getters and
 * refreshes on the changed signal. A caller sets the friends, calls start with the field size,
 * feeds in presses, releases and shots, and calls stop to pause. Positions are in field units with
 * y growing downwards, and lifetimes are in game seconds.
 */
#pragma once

#include "core/Scheduler.h"
#include "labs/keeptabs/ArcadeOrbitMarker.h"
#include "labs/keeptabs/ArcadeRandom.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace zarvo {

class Defaults;

// The asteroids game of the Didov hero: a vector ship among drifting rocks, shots, explosion
// debris and floating score texts, with the watchlist people circling as friends. The rules
// advance in fixed steps of 1/60 s of game time on the scheduler while the hero's play field is
// shown; the score and the best score live in the user defaults. Main thread only.
class ArcadeAsteroidsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Didov pane makes the game.")
    Q_PROPERTY(int score READ score NOTIFY changed)
    Q_PROPERTY(int highScore READ highScore NOTIFY changed)
    Q_PROPERTY(double clock READ clock NOTIFY changed)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
public:
    // The order is a contract: press and release take 0, 1 and 2 for left, right and thrust.
    enum class Control { left, right, thrust };

    // The radius sets both the hit distance and the splitting: above 13, a hit rock breaks in two.
    struct Rock {
        QUuid id;
        QPointF pos;
        QPointF vel;
        double radius = 0;
        int seed = 0;
        double rotation = 0;
        double spin = 0;
        bool operator==(const Rock &) const = default;
    };
    struct Shot {
        QUuid id;
        QPointF pos;
        QPointF vel;
        double life = 0;
        bool operator==(const Shot &) const = default;
    };
    // life counts down from maxLife, so life / maxLife is the share left, starting at 1.
    struct Particle {
        QUuid id;
        QPointF pos;
        QPointF vel;
        double life = 0;
        double maxLife = 0;
        bool operator==(const Particle &) const = default;
    };
    struct ScorePop {
        QUuid id;
        QPointF pos;
        QString text;
        bool positive = false;
        double life = 0;
        double maxLife = 0;
        bool operator==(const ScorePop &) const = default;
    };

    // The rules count this time, not wall time, so a late tick slows the game rather than making
    // things jump.
    static constexpr double kDt = 1.0 / 60.0;
    static constexpr qint64 kTickMs = 16; // the scheduler's whole milliseconds; each tick is kDt of game time
    static constexpr int kMaxShots = 24;
    static constexpr int kMaxDebris = 220;
    static constexpr int kMaxPops = 16;
    static constexpr int kMaxRocks = 30;
    static inline const QString kHighScoreKey = QStringLiteral("orbit.asteroids.highScore");
    static inline const QString kScoreKey = QStringLiteral("orbit.asteroids.score");

    // random: none means the system source.
    ArcadeAsteroidsModel(Defaults &defaults, Scheduler &scheduler, std::unique_ptr<ArcadeRandom> random = {},
        QObject *parent = nullptr);
    ~ArcadeAsteroidsModel() override;

    // May be called again while running: it takes the new size, if both sides are above zero, and
    // keeps the timer.
    Q_INVOKABLE void start(double width, double height);
    void start(QSizeF size) { start(size.width(), size.height()); }
    Q_INVOKABLE void resize(double width, double height);
    // The hero's play field left the screen: the tick stops (the game pauses).
    Q_INVOKABLE void stop();
    void step();
    Q_INVOKABLE void fire();
    Q_INVOKABLE void press(int control);
    Q_INVOKABLE void release(int control);
    Q_INVOKABLE QPointF friendPosition(int at, int total, double width, double height) const;

    // Gives the live set: a change here steers the next step, with no signal and no range check.
    QSet<Control> &held() { return m_held; }
    void setFriends(QList<ArcadeOrbitMarker> friends);
    [[nodiscard]] const QList<ArcadeOrbitMarker> &friends() const { return m_friends; }
    void setReduceMotion(bool on);
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }

    [[nodiscard]] QPointF shipPos() const { return m_shipPos; }
    [[nodiscard]] QPointF shipVel() const { return m_shipVel; }
    [[nodiscard]] double shipAngle() const { return m_shipAngle; }
    [[nodiscard]] bool thrusting() const { return m_thrusting; }
    [[nodiscard]] bool invulnerable() const { return m_invulnerable; }
    [[nodiscard]] const QList<Rock> &rocks() const { return m_rocks; }
    [[nodiscard]] const QList<Shot> &shots() const { return m_shots; }
    [[nodiscard]] const QList<Particle> &debris() const { return m_debris; }
    [[nodiscard]] const QList<ScorePop> &pops() const { return m_pops; }
    [[nodiscard]] double clock() const { return m_clock; }
    [[nodiscard]] int score() const { return m_score; }
    [[nodiscard]] int highScore() const { return m_highScore; }
    [[nodiscard]] QSizeF size() const { return m_size; }
    [[nodiscard]] int targetRocks() const { return m_targetRocks; }
    [[nodiscard]] double speedScale() const { return m_speedScale; }
    [[nodiscard]] bool isRunning() const { return m_timer.has_value(); }

    // For tests and the benchmark: state put in place directly.
    QList<Rock> &mutableRocks() { return m_rocks; }
    QList<Shot> &mutableShots() { return m_shots; }
    QList<Particle> &mutableDebris() { return m_debris; }
    void placeShip(QPointF pos, QPointF vel, double angle);

signals:
    // One signal for the whole state: step sends it once, after the moves and hits of the tick.
    void changed();
    void runningChanged();

private:
    // A given place wins over fromEdge; without a radius, one is drawn between 16 and 28.
    Rock spawnRock(bool fromEdge, std::optional<double> radius = {}, std::optional<QPointF> at = {});
    void wrap(QPointF &point) const;
    void explode(QPointF at, double radius);
    void resolveShots();
    void adjustScore(int delta, QPointF at);
    void shatter(int index);
    void refill();
    void centreShip();

    // Both are kept by reference and must outlive the model, whose destructor cancels a running
    // timer on the scheduler.
    Defaults &m_defaults;
    Scheduler &m_scheduler;
    std::unique_ptr<ArcadeRandom> m_random;

    QPointF m_shipPos;
    double m_shipAngle = -1.5707963267948966;
    bool m_thrusting = false;
    bool m_invulnerable = false;
    QList<Rock> m_rocks;
    QList<Shot> m_shots;
    QList<Particle> m_debris;
    QList<ScorePop> m_pops;
    double m_clock = 0;
    int m_score = 0;
    int m_highScore = 0;
    QList<ArcadeOrbitMarker> m_friends;
    bool m_reduceMotion = false;
    QPointF m_shipVel;
    QSet<Control> m_held;
    // Used until start or resize brings a size with both sides above zero.
    QSizeF m_size { 360, 286 };
    std::optional<TimerId> m_timer;
    double m_spawnClock = 0;
    // A moment on m_clock, not a duration; at 0 the ship has no shelter, since the first tick is
    // already past it.
    double m_invulnUntil = 0;
    // A floor that refill tops up to; fragments may take the count past it, up to kMaxRocks.
    int m_targetRocks = 4;
    double m_speedScale = 1.0;
};

// Lets QSet hold Control. The leading :: is needed because this overload hides the global one
// inside zarvo.
inline size_t qHash(ArcadeAsteroidsModel::Control c, size_t seed = 0) noexcept
{
    return ::qHash(int(c), seed);
}

} // namespace zarvo
