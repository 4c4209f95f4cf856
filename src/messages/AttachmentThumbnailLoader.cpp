#include "messages/AttachmentThumbnailLoader.h"

#include "messages/MemoryCache.h"
#include "platform/ImageDecodeBudget.h"

#include <QFileInfo>
#include <QImageReader>
#include <cmath>

namespace zarvo {

static_assert(AttachmentThumbnailLoader::kAllocationLimitMB <= ImageDecodeBudget::kProcessLimitMegabytes,
    "the process-wide limit must leave room for the loader's own budget");

namespace {

MemoryCache<QString, QImage> &thumbnailCache()
{
    static MemoryCache<QString, QImage> cache(AttachmentThumbnailLoader::kThumbnailCacheLimit);
    return cache;
}

MemoryCache<QString, QSize> &sizeCache()
{
    static MemoryCache<QString, QSize> cache(AttachmentThumbnailLoader::kSizeCacheLimit);
    return cache;
}

// "260.0" for whole numbers, else the shortest text that reads back as the same number.
QString decimalText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A reader that picks the format from the bytes (attachment names can be anything). Only regular
// files are opened, so a pipe cannot block a loader thread.
bool openReader(QImageReader &reader, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    reader.setFileName(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

bool turnsAQuarter(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

QSize fittedWithin(const QSize &size, int maxPixel)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= maxPixel)
        return size;
    const double scale = double(maxPixel) / double(longest);
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
        std::max(1, int(std::lround(size.height() * scale))));
}

} // namespace

bool AttachmentThumbnailLoader::acceptsDeclaredSize(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxDeclaredSide
        && size.height() <= kMaxDeclaredSide && qint64(size.width()) * size.height() <= kMaxDeclaredPixels;
}

QString AttachmentThumbnailLoader::sizeCacheKey(const QString &path, double maxWidth, double maxHeight)
{
    return path + QLatin1Char('|') + decimalText(maxWidth) + QLatin1Char('x') + decimalText(maxHeight);
}

std::optional<QSize> AttachmentThumbnailLoader::displaySize(
    const QString &path, double maxWidth, double maxHeight)
{
    if (std::isnan(maxWidth) || std::isnan(maxHeight))
        return std::nullopt;
    const QString key = sizeCacheKey(path, maxWidth, maxHeight);
    if (std::optional<QSize> cached = sizeCache().value(key))
        return cached;

    QImageReader reader;
    if (!openReader(reader, path))
        return std::nullopt;
    QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    if (turnsAQuarter(reader.transformation()))
        size.transpose();

    // A box with a negative or undefined side has no answer (and must not reach an int cast).
    const double scale = std::min({ maxWidth / size.width(), maxHeight / size.height(), 1.0 });
    if (!(scale >= 0.0))
        return std::nullopt;
    const double width = std::round(size.width() * scale);
    const double height = std::round(size.height() * scale);
    const QSize fitted { int(width), int(height) };
    sizeCache().insert(key, fitted);
    return fitted;
}

std::optional<QImage> AttachmentThumbnailLoader::load(const QString &path, int maxPixel)
{
    if (std::optional<QImage> cached = thumbnailCache().value(path))
        return cached;
    if (maxPixel < 1)
        return std::nullopt;

    QImageReader reader;
    if (!openReader(reader, path))
        return std::nullopt;
    const QSize declared = reader.size();
    if (declared.isValid()) {
        if (!acceptsDeclaredSize(declared))
            return std::nullopt;
        const QSize target = fittedWithin(declared, maxPixel);
        if (target != declared)
            reader.setScaledSize(target);
    }
    // Within the loader's own budget, as it will be decoded (at the smaller size where the format
    // can); the process-wide limit is left as the application set it.
    if (!ImageDecodeBudget::fits(reader, kAllocationLimitMB))
        return std::nullopt;
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Formats that cannot decode at a smaller size (or declare none) are scaled afterwards.
    const QSize target = fittedWithin(image.size(), maxPixel);
    if (target != image.size())
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(1.0);
    thumbnailCache().insert(path, image);
    return image;
}

void AttachmentThumbnailLoader::clearCaches()
{
    thumbnailCache().clear();
    sizeCache().clear();
}

} // namespace zarvo
