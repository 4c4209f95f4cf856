// The Didov play field's full scene (30 rocks, 24 shots, 220 particles) painted at
// 940 by 286, beside the bare floor: the same number of plain shapes with no game behind them.
#include "labs/keeptabs/ArcadeAsteroidsModel.h"
#include "labs/keeptabs/ArcadeOrbitField.h"
#include "platform/InMemoryDefaults.h"

#include "support/VirtualScheduler.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

namespace zarvo {
namespace {

// The size of both the image and the game's field. The positions below are written for it: the
// last rock sits at x = 15 + 29 * 30 = 885, and the debris wraps at a literal 940 and 286, so a
// new size needs those changed too.
constexpr QSize kField(940, 286);

// Replaces whatever the model holds with a scene whose positions depend on the index alone, so
// each run paints the same layout; the ids alone are random. Rock 20, for example, lands at x =
// 615, y = 40 + 740 % 200 = 180.
void fillScene(ArcadeAsteroidsModel &game)
{
    game.resize(kField.width(), kField.height());
    auto &rocks = game.mutableRocks();
    rocks.clear();
    for (int i = 0; i < 30; ++i)
        rocks << ArcadeAsteroidsModel::Rock { QUuid::createUuid(), QPointF(15 + i * 30, 40 + (i * 37) % 200),
            QPointF(10, 5), 10.0 + i % 18, i % 7, i * 0.3, 0.5 };
    auto &shots = game.mutableShots();
    shots.clear();
    for (int i = 0; i < 24; ++i)
        shots << ArcadeAsteroidsModel::Shot { QUuid::createUuid(), QPointF(30 + i * 36, 150), QPointF(360, 0), 0.5 };
    auto &debris = game.mutableDebris();
    debris.clear();
    for (int i = 0; i < 220; ++i)
        debris << ArcadeAsteroidsModel::Particle { QUuid::createUuid(), QPointF((i * 41) % 940, (i * 17) % 286),
            QPointF(1, 1), 0.3, 0.6 };
}

// The scene is filled once and nothing in the loop advances the game, so each iteration paints the
// same frame.
void FullScene(benchmark::State &state)
{
    InMemoryDefaults defaults;
    VirtualScheduler scheduler;
    ArcadeAsteroidsModel game(defaults, scheduler);
    fillScene(game);
    QImage image(kField, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Without this, each frame would blend over the last. BareShapes clears inside its loop
        // too, so the cost falls on both sides.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ArcadeOrbitField::paintScene(painter, game, QSizeF(kField), 0);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(FullScene)->Unit(benchmark::kMillisecond);

// The floor: 30 polygons, 24 dots and 220 squares with antialiasing and nothing else.
void BareShapes(benchmark::State &state)
{
    QImage image(kField, QImage::Format_ARGB32_Premultiplied);
    QPolygonF polygon;
    // Nine points on a circle of radius 18, 0.7 radians apart. The last is at 5.6, short of a full
    // turn, and drawPolygon closes the gap. Built before the loop, so the trigonometry is not
    // timed.
    for (int k = 0; k < 9; ++k)
        polygon << QPointF(std::cos(k * 0.7), std::sin(k * 0.7)) * 18;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(255, 255, 255, 87), 1.1));
        // The rocks, dots and squares reuse the position formulas of fillScene, so both benchmarks
        // cover the same places.
        for (int i = 0; i < 30; ++i)
            p.drawPolygon(polygon.translated(15 + i * 30, 40 + (i * 37) % 200));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int i = 0; i < 24; ++i)
            p.drawEllipse(QPointF(30 + i * 36, 150), 1.6, 1.6);
        for (int i = 0; i < 220; ++i)
            p.drawRect(QRectF((i * 41) % 940, (i * 17) % 286, 2, 2));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BareShapes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zarvo

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication, which picks its platform when constructed. It
    // overrides a value already in the environment, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
