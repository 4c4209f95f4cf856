#include "platform/ImageDecodeBudget.h"

#include <QImageReader>
#include <algorithm>
#include <iterator>

namespace zarvo::ImageDecodeBudget {

void installProcessLimit()
{
    QImageReader::setAllocationLimit(kProcessLimitMegabytes);
}

qint64 decodedBytes(const QSize &size, QImage::Format format)
{
    if (!size.isValid() || size.isEmpty())
        return -1;
    // At least 4 bytes a pixel: a decoder may widen a narrower format as it reads (a grey or
    // indexed picture often comes out as 32-bit colour).
    const qint64 bits = format == QImage::Format_Invalid
        ? 32
        : std::max<qint64>(32, QImage::toPixelFormat(format).bitsPerPixel());
    return qint64(size.width()) * size.height() * (bits / 8);
}

QSize decodedSize(QImageReader &reader)
{
    // Only these decoders make the picture at the scaled size (JPEG by scaling its blocks, SVG by
    // drawing it there); the others decode it whole and scale it afterwards.
    static const QByteArray scaledDecoders[] = { "jpeg", "jpg", "svg", "svgz" };
    const QSize scaled = reader.scaledSize();
    const QByteArray format = reader.format();
    if (scaled.isValid() && !scaled.isEmpty()
        && std::find(std::begin(scaledDecoders), std::end(scaledDecoders), format)
            != std::end(scaledDecoders))
        return scaled;
    return reader.size();
}

bool fits(QImageReader &reader, int megabytes)
{
    const qint64 bytes = decodedBytes(decodedSize(reader), reader.imageFormat());
    return bytes >= 0 && bytes <= qint64(megabytes) * 1024 * 1024;
}

} // namespace zarvo::ImageDecodeBudget
