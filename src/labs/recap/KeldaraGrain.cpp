/*
 * Paints a regular grid of faint dots over the item; paint() asks the static dots() for the
 * squares at the current size each time, so no layout is stored between paints.
 */
#include "labs/recap/KeldaraGrain.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zarvo {

KeldaraGrain::KeldaraGrain(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(false);
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

std::vector<QRectF> KeldaraGrain::dots(QSizeF size)
{
    std::vector<QRectF> squares;
    // NaN and infinity count as 0, and the upper limit keeps the casts below within int: 1000000 /
    // 15 gives 66666 steps.
    const auto extent = [](qreal value) { return std::isfinite(value) ? std::clamp<qreal>(value, 0, 1e6) : 0; };
    const qreal width = extent(size.width());
    const qreal height = extent(size.height());
    // Whole-number steps, so that no rounding drifts across a tall page.
    const int rows = static_cast<int>(height / kStep) + 1;
    // The extra one is the dot at the origin: a width of 30 gives 3 columns, with left edges at
    // -2, 13 and 28.
    const int columns = static_cast<int>(width / kStep) + 1;
    // Multiplied as size_t, since two counts at the limit exceed an int.
    squares.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            squares.emplace_back(column * kStep - 2, row * kStep + 2, kDotSize, kDotSize);
    }
    return squares;
}

void KeldaraGrain::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(0, 0, 0, kOpacity));
    for (const QRectF &square : dots(size()))
        painter->drawEllipse(square);
}

} // namespace zarvo
