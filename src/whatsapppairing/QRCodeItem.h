#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// Draws a pairing code scaled to fit, without smoothing, so every module stays a sharp square:
// `image` when one is set, else the code rendered from `payload`. `renderable` is false when
// neither gives a code.
class QRCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QString payload READ payload WRITE setPayload NOTIFY payloadChanged)
    Q_PROPERTY(bool renderable READ renderable NOTIFY renderableChanged)
public:
    explicit QRCodeItem(QQuickItem *parent = nullptr);

    [[nodiscard]] QImage image() const { return m_image; }
    void setImage(const QImage &image);
    [[nodiscard]] QString payload() const { return m_payload; }
    void setPayload(const QString &payload);
    [[nodiscard]] bool renderable() const { return !shown().isNull(); }

    void paint(QPainter *painter) override;

signals:
    void imageChanged();
    void payloadChanged();
    void renderableChanged();

private:
    [[nodiscard]] QImage shown() const { return m_image.isNull() ? m_fromPayload : m_image; }

    QImage m_image;
    QString m_payload;
    QImage m_fromPayload;
};

} // namespace zarvo
