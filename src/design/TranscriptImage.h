#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// A decoded picture drawn into a rounded (or round) clip: thumbnails, posters and avatars. Draws
// nothing while it has no image, so the placeholder behind it shows.
class TranscriptImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    // The same image given as any value: a QImage, or anything else (null, undefined) for none.
    Q_PROPERTY(QVariant picture READ picture WRITE setPicture NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)

public:
    explicit TranscriptImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QImage image() const { return m_image; }
    void setImage(const QImage &image);
    [[nodiscard]] QVariant picture() const { return m_image.isNull() ? QVariant() : QVariant(m_image); }
    void setPicture(const QVariant &picture);
    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }
    [[nodiscard]] double radius() const { return m_radius; }
    void setRadius(double radius);
    // Fill the item and cut the overflow (true), or fit inside it, centred (false).
    [[nodiscard]] bool crop() const { return m_crop; }
    void setCrop(bool crop);

    // Where the image lands inside a box of the given size.
    [[nodiscard]] static QRectF targetRect(const QSizeF &image, const QSizeF &box, bool crop);

    void paint(QPainter *painter) override;

signals:
    void imageChanged();
    void radiusChanged();
    void cropChanged();

private:
    QImage m_image;
    double m_radius = 0;
    bool m_crop = false;
};

} // namespace zarvo
