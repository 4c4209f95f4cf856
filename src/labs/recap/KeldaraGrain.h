#pragma once

#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace zarvo {

// The recap's grain texture: over whatever space it is given, a dot 1.2 points across every 15
// points in both directions (rows and columns from 0 up to and including the height and width),
// each dot's square offset 2 points left and 2 down, in black at opacity 0.055.
class KeldaraGrain : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr qreal kStep = 15;
    static constexpr qreal kDotSize = 1.2;
    static constexpr qreal kOpacity = 0.055;

    explicit KeldaraGrain(QQuickItem *parent = nullptr);

    // The squares of the dots for an area of this size (a 0-by-0 area still gets the dot of the
    // origin).
    [[nodiscard]] static std::vector<QRectF> dots(QSizeF size);

    void paint(QPainter *painter) override;
};

} // namespace zarvo
