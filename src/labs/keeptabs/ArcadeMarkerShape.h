#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// One of the six marker outlines stroked in a status colour, solid or 3 on, 3 off, filling the
// item: the figure of the orbit markers and of the status glyphs.
class ArcadeMarkerShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool dashed READ dashed WRITE setDashed NOTIFY dashedChanged)
public:
    static constexpr qreal kLineWidth = 1.35;

    explicit ArcadeMarkerShape(QQuickItem *parent = nullptr);

    [[nodiscard]] int kind() const { return m_kind; }
    void setKind(int kind);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] bool dashed() const { return m_dashed; }
    void setDashed(bool dashed);

    void paint(QPainter *painter) override;

signals:
    void kindChanged();
    void colorChanged();
    void dashedChanged();

private:
    int m_kind = 0;
    QColor m_color;
    bool m_dashed = false;
};

} // namespace zarvo
