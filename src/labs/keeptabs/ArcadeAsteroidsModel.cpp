/*
 * Runs the asteroids game one fixed tick at a time and keeps its score. The timer armed by start
 * calls step, which moves everything, tests the ship against the rocks, then the shots against
 * rocks and friends, tops the rocks up and signals once. Hit rocks go from resolveShots to
 * shatter, and points go through adjustScore, which also stores them. Nothing is reset by stop, so
 * a later start resumes the same game.
 */
#include "labs/keeptabs/ArcadeAsteroidsModel.h"

#include "platform/Defaults.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {

// Minus a quarter turn: y grows downwards here, so this angle gives the direction (0, -1), nose
// up.
constexpr double kUp = -1.5707963267948966;
constexpr double kTurnPerTick = 0.056666666666666664;
constexpr double kPopRisePerTick = 0.43333333333333335;

int storedInt(const Defaults &defaults, const QString &key)
{
    const std::optional<QVariant> value = defaults.value(key);
    if (!value)
        return 0;
    bool ok = false;
    const int n = value->toInt(&ok);
    return ok ? n : 0;
}

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// Lists grow at the end, so the excess is cut from the front, where the oldest entries sit: 26
// entries with a bound of 24 lose the first two.
template <typename T> void keepNewest(QList<T> &list, int bound)
{
    if (list.size() > bound)
        list.remove(0, list.size() - bound);
}

} // namespace

QString toString(ArcadeOrbitStatus status)
{
    switch (status) {
    case ArcadeOrbitStatus::due:
        return QStringLiteral("due");
    case ArcadeOrbitStatus::inTouch:
        return QStringLiteral("inTouch");
    case ArcadeOrbitStatus::snoozed:
        return QStringLiteral("snoozed");
    case ArcadeOrbitStatus::candidate:
        return QStringLiteral("candidate");
    case ArcadeOrbitStatus::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

ArcadeAsteroidsModel::ArcadeAsteroidsModel(
    Defaults &defaults, Scheduler &scheduler, std::unique_ptr<ArcadeRandom> random, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_scheduler(scheduler)
    , m_random(random ? std::move(random) : std::make_unique<SystemArcadeRandom>())
{
    m_highScore = storedInt(m_defaults, kHighScoreKey);
    m_score = storedInt(m_defaults, kScoreKey);
}

ArcadeAsteroidsModel::~ArcadeAsteroidsModel()
{
    stop();
}

void ArcadeAsteroidsModel::centreShip()
{
    m_shipPos = QPointF(m_size.width() / 2, m_size.height() / 2);
    m_shipVel = QPointF(0, 0);
    m_shipAngle = kUp;
}

void ArcadeAsteroidsModel::placeShip(QPointF pos, QPointF vel, double angle)
{
    m_shipPos = pos;
    m_shipVel = vel;
    m_shipAngle = angle;
}

// Only a rock made while the field is empty may appear inside it; the rest start beyond an edge.
// Fragments count towards the target, so nothing is added while they hold the number up.
void ArcadeAsteroidsModel::refill()
{
    while (m_rocks.size() < m_targetRocks)
        m_rocks << spawnRock(!m_rocks.isEmpty());
}

void ArcadeAsteroidsModel::start(double width, double height)
{
    if (width > 0 && height > 0)
        m_size = QSizeF(width, height);
    // The origin stands for a ship not yet placed; one that has moved stays where it was on a
    // restart.
    if (m_shipPos == QPointF(0, 0))
        centreShip();
    refill();
    // A second start while running keeps the one timer; two would make the game run at double
    // pace.
    if (!m_timer) {
        m_timer = m_scheduler.scheduleRepeating(kTickMs, this, [this] { step(); });
        emit runningChanged();
    }
    emit changed();
}

void ArcadeAsteroidsModel::resize(double width, double height)
{
    if (!(width > 0) || !(height > 0))
        return;
    m_size = QSizeF(width, height);
    // Recentres only an idle ship, so a resize does not snatch it from a player in flight.
    if (m_shipVel == QPointF(0, 0) && m_held.isEmpty())
        centreShip();
    emit changed();
}

void ArcadeAsteroidsModel::stop()
{
    if (!m_timer)
        return;
    m_scheduler.cancel(*m_timer);
    m_timer.reset();
    emit runningChanged();
}

void ArcadeAsteroidsModel::setFriends(QList<ArcadeOrbitMarker> friends)
{
    if (m_friends == friends)
        return;
    m_friends = std::move(friends);
    emit changed();
}

void ArcadeAsteroidsModel::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    emit changed();
}

void ArcadeAsteroidsModel::press(int control)
{
    if (control >= 0 && control <= 2)
        m_held.insert(Control(control));
}

void ArcadeAsteroidsModel::release(int control)
{
    if (control >= 0 && control <= 2)
        m_held.remove(Control(control));
}

void ArcadeAsteroidsModel::wrap(QPointF &p) const
{
    const double w = m_size.width();
    const double h = m_size.height();
    if (p.x() < 0)
        p.rx() += w;
    else if (p.x() > w)
        p.rx() -= w;
    if (p.y() < 0)
        p.ry() += h;
    else if (p.y() > h)
        p.ry() -= h;
}

void ArcadeAsteroidsModel::step()
{
    const double dt = kDt;
    m_clock += dt;
    m_spawnClock += dt;
    // About every 10 game seconds the field gets harder: the target climbs from 4 to 16 in 12
    // rises, the speed scale from 1.0 to 2.6 in 14. Rocks already drifting keep their speed.
    if (m_spawnClock >= 10) {
        m_spawnClock = 0;
        m_targetRocks = std::min(m_targetRocks + 1, 16);
        m_speedScale = std::min(m_speedScale + 0.12, 2.6);
    }
    if (m_held.contains(Control::left))
        m_shipAngle -= kTurnPerTick;
    if (m_held.contains(Control::right))
        m_shipAngle += kTurnPerTick;
    m_thrusting = m_held.contains(Control::thrust);
    if (m_thrusting)
        m_shipVel += QPointF(std::cos(m_shipAngle), std::sin(m_shipAngle)) * 320 * dt;
    // Drag alone would let steady thrust settle near 528 units a second, so the cap at 260 is what
    // limits a long burn; scaling both parts keeps the heading.
    m_shipVel *= 0.99;
    if (const double speed = length(m_shipVel); speed > 260)
        m_shipVel *= 260 / speed;
    m_shipPos += m_shipVel * dt;
    wrap(m_shipPos);
    // Taken from the clock on each tick, so the shelter ends by itself; a crash further down shows
    // in this flag from the next tick.
    m_invulnerable = m_clock < m_invulnUntil;

    for (Rock &rock : m_rocks) {
        rock.pos += rock.vel * dt;
        rock.rotation += rock.spin * dt;
        wrap(rock.pos);
    }
    // Shots are not wrapped, so one that leaves the field flies on until its life runs out.
    for (Shot &shot : m_shots) {
        shot.pos += shot.vel * dt;
        shot.life -= dt;
    }
    m_shots.removeIf([](const Shot &s) { return s.life <= 0; });
    for (Particle &p : m_debris) {
        p.pos += p.vel * dt;
        p.vel *= 0.95;
        p.life -= dt;
    }
    m_debris.removeIf([](const Particle &p) { return p.life <= 0; });
    for (ScorePop &pop : m_pops) {
        pop.pos.ry() -= kPopRisePerTick;
        pop.life -= dt;
    }
    m_pops.removeIf([](const ScorePop &p) { return p.life <= 0; });

    if (!m_invulnerable) {
        for (const Rock &rock : m_rocks) {
            // The ship counts as a circle of radius 8: a rock of radius 20 hits it at a distance
            // below 28.
            if (length(rock.pos - m_shipPos) < rock.radius + 8) {
                explode(m_shipPos, 22);
                if (m_score != 0) {
                    m_score = 0;
                    m_defaults.setValue(kScoreKey, 0);
                }
                centreShip();
                // About 96 ticks in which rocks pass through the ship; without them a rock near
                // the centre would hit it again on the next tick.
                m_invulnUntil = m_clock + 1.6;
                break;
            }
        }
    }
    resolveShots();
    refill();
    emit changed();
}

void ArcadeAsteroidsModel::fire()
{
    const double a = m_shipAngle;
    const QPointF dir(std::cos(a), std::sin(a));
    // Starts 16 units ahead of the ship's centre and ignores the ship's own velocity: 360 units a
    // second for 0.9 s covers about 324.
    m_shots << Shot { QUuid::createUuid(), m_shipPos + dir * 16, dir * 360, 0.9 };
    keepNewest(m_shots, kMaxShots);
    emit changed();
}

ArcadeAsteroidsModel::Rock ArcadeAsteroidsModel::spawnRock(bool fromEdge, std::optional<double> radius, std::optional<QPointF> at)
{
    Rock rock;
    rock.radius = radius ? *radius : m_random->uniform(16, 28);
    const double w = std::max(m_size.width(), 1.0);
    const double h = std::max(m_size.height(), 1.0);
    if (at) {
        rock.pos = *at;
    } else if (!fromEdge) {
        // Drawn in its own statement because C++ leaves the order of argument evaluation open;
        // this way x always takes its random value before y.
        const double x = m_random->uniform(0, w);
        rock.pos = QPointF(x, m_random->uniform(0, h));
    } else if (m_random->coin()) {
        const double x = m_random->uniform(0, w);
        rock.pos = QPointF(x, m_random->coin() ? m_size.height() + rock.radius : -rock.radius);
    } else {
        const double x = m_random->coin() ? m_size.width() + rock.radius : -rock.radius;
        rock.pos = QPointF(x, m_random->uniform(0, h));
    }
    const double speed = m_random->uniform(16, 44) * m_speedScale;
    const double direction = m_random->uniformOpen(0, 2 * M_PI);
    rock.vel = QPointF(std::cos(direction), std::sin(direction)) * speed;
    rock.seed = m_random->integer(0, 6);
    rock.rotation = m_random->uniformOpen(0, 2 * M_PI);
    rock.spin = m_random->uniform(-0.9, 0.9);
    rock.id = QUuid::createUuid();
    return rock;
}

void ArcadeAsteroidsModel::explode(QPointF at, double radius)
{
    const int count = 8 + m_random->integer(0, 5);
    for (int i = 0; i < count; ++i) {
        const double direction = m_random->uniformOpen(0, 2 * M_PI);
        double speed = m_random->uniform(50, 150);
        if (radius > 18)
            speed *= 1.2;
        const double life = m_random->uniform(0.3, 0.6);
        m_debris << Particle { QUuid::createUuid(), at, QPointF(std::cos(direction), std::sin(direction)) * speed, life,
            life };
    }
    keepNewest(m_debris, kMaxDebris);
}

void ArcadeAsteroidsModel::resolveShots()
{
    if (m_shots.isEmpty())
        return;
    // Ids, not indexes: shatter removes and appends rocks, which shifts positions. Two shots in
    // one rock in the same tick are both spent, but the second id is no longer found, so the rock
    // scores once.
    QList<QUuid> hitRocks;
    QSet<QUuid> spent;
    for (const Shot &shot : std::as_const(m_shots)) {
        bool hit = false;
        for (const Rock &rock : std::as_const(m_rocks)) {
            if (length(rock.pos - shot.pos) < rock.radius) {
                hitRocks << rock.id;
                spent.insert(shot.id);
                hit = true;
                break;
            }
        }
        // One shot counts for one target, rocks first, so a rock shields a friend behind it.
        if (hit)
            continue;
        const int n = int(m_friends.size());
        for (int k = 0; k < n; ++k) {
            const QPointF centre = friendPosition(k, n, m_size.width(), m_size.height());
            if (length(centre - shot.pos) < 11) {
                spent.insert(shot.id);
                adjustScore(-1, centre);
                break;
            }
        }
    }
    m_shots.removeIf([&](const Shot &s) { return spent.contains(s.id); });
    for (const QUuid &id : std::as_const(hitRocks)) {
        const auto it = std::find_if(m_rocks.cbegin(), m_rocks.cend(), [&](const Rock &r) { return r.id == id; });
        if (it != m_rocks.cend())
            shatter(int(it - m_rocks.cbegin()));
    }
}

void ArcadeAsteroidsModel::shatter(int index)
{
    const Rock rock = m_rocks.at(index);
    adjustScore(1, rock.pos);
    explode(rock.pos, rock.radius);
    m_rocks.removeAt(index);
    // A radius of 28 gives two of 16.24, each of which gives two of 9.42 that vanish when hit: 1 +
    // 2 + 4 = 7 points in all.
    if (rock.radius > 13) {
        for (int i = 0; i < 2; ++i) {
            Rock fragment;
            fragment.pos = rock.pos;
            fragment.radius = rock.radius * 0.58;
            const double speed = m_random->uniform(16, 44) * m_speedScale;
            const double direction = m_random->uniformOpen(0, 2 * M_PI);
            fragment.vel = QPointF(std::cos(direction), std::sin(direction)) * speed;
            fragment.seed = m_random->integer(0, 6);
            fragment.rotation = m_random->uniformOpen(0, 2 * M_PI);
            fragment.spin = m_random->uniform(-0.9, 0.9);
            fragment.id = QUuid::createUuid();
            m_rocks << fragment;
        }
    }
    keepNewest(m_rocks, kMaxRocks);
}

// A hit on a friend passes -1, so the score may fall below zero; the best score only rises.
void ArcadeAsteroidsModel::adjustScore(int delta, QPointF at)
{
    m_score += delta;
    m_defaults.setValue(kScoreKey, m_score);
    if (m_highScore < m_score) {
        m_highScore = m_score;
        m_defaults.setValue(kHighScoreKey, m_highScore);
    }
    const QString text = delta > 0 ? QStringLiteral("+") + QString::number(delta) : QString::number(delta);
    m_pops << ScorePop { QUuid::createUuid(), at, text, delta > 0, 0.75, 0.75 };
    keepNewest(m_pops, kMaxPops);
}

// The hit test calls this with the model's own size and friend count; a view must pass the same
// values to draw friends where shots meet them.
QPointF ArcadeAsteroidsModel::friendPosition(int i, int n, double w, double h) const
{
    struct Ring {
        double rx, ry, speed;
    };
    static constexpr Ring rings[3] = { { 0.24, 0.28, 0.18 }, { 0.33, 0.36, -0.13 }, { 0.42, 0.43, 0.10 } };
    const int r = ((i % 3) + 3) % 3;
    const int s = i / 3;
    // Slots on ring r, which is (n - r) / 3 rounded up: 7 friends give 3, 2 and 2. Without the
    // guard below, an empty ring could give 0 and the angle would divide by it.
    int m = (n - r + 2) / 3;
    if (n - r <= 0)
        m = 1;
    const double offset = i >= 0 && i < m_friends.size() ? m_friends.at(i).seed * 0.12 : 0;
    const double spin = m_reduceMotion ? 0 : rings[r].speed * m_clock;
    const double theta = 2 * M_PI * s / m + spin + offset;
    return QPointF(0.47 * w + rings[r].rx * w * std::cos(theta), 0.51 * h + rings[r].ry * h * std::sin(theta));
}

} // namespace zarvo
