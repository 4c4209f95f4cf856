/*
 * Turns an image request into a call to SymbolCatalog::render(): the id carries the name, colour
 * and weight, and the requested size gives the pixels. A missing or unusable colour, weight or
 * size falls back to a default.
 */
#include "design/SymbolImageProvider.h"

#include "design/SymbolCatalog.h"

#include <QUrlQuery>

namespace zarvo {

// The flag makes the engine load on its reader thread even for an Image that did not ask for
// asynchronous loading.
SymbolImageProvider::SymbolImageProvider(Thread thread)
    : QQuickImageProvider(QQuickImageProvider::Image,
        thread == Thread::reader ? QQmlImageProviderBase::ForceAsynchronousImageLoading : Flags())
{
}

QImage SymbolImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype q = id.indexOf(QLatin1Char('?'));
    const QString name = q < 0 ? id : id.left(q);
    QColor color(Qt::black);
    int weight = 600;
    if (q >= 0) {
        const QUrlQuery query(id.mid(q + 1));
        const QColor parsed(query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded));
        if (parsed.isValid())
            color = parsed;
        bool ok = false;
        const int w = query.queryItemValue(QStringLiteral("weight")).toInt(&ok);
        if (ok && w >= 100 && w <= 900)
            weight = w;
    }
    QSize pixels = requestedSize;
    if (pixels.width() <= 0 && pixels.height() <= 0)
        pixels = QSize(24, 24);
    else if (pixels.width() <= 0)
        pixels.setWidth(pixels.height());
    else if (pixels.height() <= 0)
        pixels.setHeight(pixels.width());
    // Each side is capped on its own: 1000 × 300 becomes 512 × 300.
    pixels = pixels.boundedTo(QSize(512, 512));
    QImage image = SymbolCatalog::render(name, pixels, color, weight);
    // A null image would count as a load error, so an unknown name yields a transparent picture
    // instead.
    if (image.isNull()) {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace zarvo
