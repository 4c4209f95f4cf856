#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace zarvo {

// Previews of image attachments: the size at which to show one in a bubble, and a thumbnail.
// Files come from arbitrary senders, so decoding is bounded: an image whose header declares more
// than kMaxDeclaredSide pixels on a side or kMaxDeclaredPixels in all is refused before any pixel
// is decoded, and one that would take more than kAllocationLimitMB once decoded is not read.
//
// Results are kept in two process-wide memory caches (160 thumbnails, 512 sizes); failures are
// not cached, so a later call tries again. Any thread may call these; nothing is written to disk.
class AttachmentThumbnailLoader {
public:
    static constexpr int kThumbnailCacheLimit = 160;
    static constexpr int kSizeCacheLimit = 512;
    static constexpr int kMaxDeclaredSide = 32768;
    static constexpr qint64 kMaxDeclaredPixels = 150'000'000;
    static constexpr int kAllocationLimitMB = 256;

    // The image's size from its header alone (no pixels decoded), turned a quarter when its
    // orientation says so, scaled down to fit the box (never up) and rounded to whole points.
    // Nothing when the file is not a readable image, or a side of the box is negative or NaN.
    [[nodiscard]] static std::optional<QSize> displaySize(
        const QString &path, double maxWidth, double maxHeight);

    // A thumbnail whose longest side is at most maxPixel, upright, decoded at that size where the
    // format allows. A thumbnail already cached for the file is returned whatever size it was
    // made with.
    [[nodiscard]] static std::optional<QImage> load(const QString &path, int maxPixel);

    // Whether a declared image size is within the decoding bounds.
    [[nodiscard]] static bool acceptsDeclaredSize(const QSize &size);

    // The cache key of a display size: path, "|", width, "x", height.
    [[nodiscard]] static QString sizeCacheKey(const QString &path, double maxWidth, double maxHeight);

    static void clearCaches();
};

} // namespace zarvo
