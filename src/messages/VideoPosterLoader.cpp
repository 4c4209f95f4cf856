/*
 * Loads a poster by asking the probe for the duration, deriving the frame time from it, then
 * fetching, bounding and caching the frame. load() answers from the cache at once or hands
 * loadBlocking() to the pool. Both caches are keyed by path alone, so a hit returns the image at
 * the size of the load that stored it.
 */
#include "messages/VideoPosterLoader.h"

#include "core/PoolJob.h"
#include "messages/MemoryCache.h"

#include <cmath>

namespace zarvo {

namespace {

MemoryCache<QString, QImage> &posterCache()
{
    // Built on first use; C++ makes that initialisation safe when several threads arrive together.
    static MemoryCache<QString, QImage> cache(VideoPosterLoader::kPosterCacheLimit);
    return cache;
}

MemoryCache<QString, double> &durationCache()
{
    static MemoryCache<QString, double> cache(VideoPosterLoader::kDurationCacheLimit);
    return cache;
}

} // namespace

std::optional<VideoPosterLoader::Poster> VideoPosterLoader::cachedPoster(const QString &path)
{
    std::optional<QImage> image = posterCache().value(path);
    if (!image)
        return std::nullopt;
    // The two caches evict separately, so a poster can come back without its duration.
    return Poster { std::move(*image), durationCache().value(path) };
}

std::optional<double> VideoPosterLoader::usableDuration(std::optional<double> reported)
{
    if (reported && std::isfinite(*reported) && *reported > 0.0)
        return reported;
    return std::nullopt;
}

double VideoPosterLoader::posterTime(std::optional<double> knownDuration)
{
    const std::optional<double> duration = usableDuration(knownDuration);
    // A 10 s video gives 0.5. One of 0.333 s gives 0.1665, which is 99.9 steps, rounded to 100/600
    // s.
    const double seconds = duration ? std::min(*duration / 2.0, kPosterSeconds) : kPosterSeconds;
    return std::round(seconds * kTimescale) / kTimescale;
}

std::optional<VideoPosterLoader::Poster> VideoPosterLoader::loadBlocking(
    const QString &path, int maxPixel, VideoProbe &probe)
{
    if (std::optional<Poster> cached = cachedPoster(path))
        return cached;
    if (maxPixel < 1)
        return std::nullopt;
    const std::optional<double> duration = usableDuration(probe.duration(path));
    std::optional<QImage> frame = probe.frame(path, posterTime(duration), maxPixel);
    if (!frame || frame->isNull())
        return std::nullopt;
    // Held to the requested bound whatever the back end delivered.
    if (frame->width() > maxPixel || frame->height() > maxPixel)
        *frame = frame->scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    frame->setDevicePixelRatio(1.0);
    // Stored before the frame is moved into the result below, which leaves it unusable.
    posterCache().insert(path, *frame);
    if (duration)
        durationCache().insert(path, *duration);
    return Poster { std::move(*frame), duration };
}

QFuture<std::optional<VideoPosterLoader::Poster>> VideoPosterLoader::load(
    const QString &path, int maxPixel, std::shared_ptr<VideoProbe> probe)
{
    if (std::optional<Poster> cached = cachedPoster(path))
        return QtFuture::makeReadyFuture(std::move(cached));
    return PoolJob::run(nullptr, [path, maxPixel, probe = std::move(probe)] {
        // loadBlocking() looks in the cache again, so a load that finished while this one was
        // queued spares the probe. A null probe gives no poster.
        return probe ? loadBlocking(path, maxPixel, *probe) : std::nullopt;
    });
}

QString VideoPosterLoader::formatDuration(double seconds)
{
    // Rounding comes before the split into fields, so 59.6 shows as "1:00" and not "0:60".
    const double rounded = std::round(seconds);
    // 2^63 itself does not fit; every double below it does.
    constexpr double kLimit = 9223372036854775808.0;
    // Must precede the cast, because converting an out-of-range double to an integer is undefined
    // behaviour.
    if (!std::isfinite(rounded) || !(rounded < kLimit && rounded >= -kLimit))
        return QStringLiteral("--:--");
    const qint64 s = qint64(rounded);
    const qint64 minutes = (s % 3600) / 60;
    const qint64 secs = s % 60;
    if (s < 3600)
        return QString::asprintf(
            "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(secs));
    return QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
        static_cast<long long>(minutes), static_cast<long long>(secs));
}

void VideoPosterLoader::clearCaches()
{
    posterCache().clear();
    durationCache().clear();
}

} // namespace zarvo
