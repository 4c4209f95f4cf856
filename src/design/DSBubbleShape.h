#pragma once

#include "design/BubbleShape.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// A chat bubble's outline, filled with a colour or a top-to-bottom gradient (unless both of its
// ends are clear) and optionally edged inside its outline. Changes of tail and radius are drawn at once, never interpolated.
//
//   DSBubbleShape { tail: "outgoing"; radius: 18; gradientTop: DS.imsgBlueTop; gradientBottom:
//   DS.imsgBlueBottom }
class DSBubbleShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(DSBubbleShape)
    Q_PROPERTY(QString tail READ tailName WRITE setTailName NOTIFY shapeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(QColor gradientTop READ gradientTop WRITE setGradientTop NOTIFY shapeChanged)
    Q_PROPERTY(QColor gradientBottom READ gradientBottom WRITE setGradientBottom NOTIFY shapeChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY shapeChanged)

public:
    explicit DSBubbleShape(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;
    // Hits only inside the outline.
    bool contains(const QPointF &point) const override;

    [[nodiscard]] QString tailName() const { return toString(m_tail); }
    void setTailName(const QString &name);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &c);
    [[nodiscard]] QColor gradientTop() const { return m_gradientTop; }
    void setGradientTop(const QColor &c);
    [[nodiscard]] QColor gradientBottom() const { return m_gradientBottom; }
    void setGradientBottom(const QColor &c);
    [[nodiscard]] QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor &c);
    [[nodiscard]] qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal w);

signals:
    void shapeChanged();

private:
    void changed();

    BubbleTail m_tail = BubbleTail::none;
    qreal m_radius = 18;
    QColor m_color = Qt::transparent;
    QColor m_gradientTop;
    QColor m_gradientBottom;
    QColor m_strokeColor = Qt::transparent;
    qreal m_strokeWidth = 0;
};

} // namespace zarvo
