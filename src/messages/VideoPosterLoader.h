#pragma once

#include "messages/VideoProbe.h"

#include <QFuture>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

namespace zarvo {

// Posters of video attachments: a frame near the start and the duration for the badge on it.
// Results are kept in two process-wide memory caches (80 posters, 512 durations); a failed load
// is not cached. Any thread may call these; nothing is written to disk.
class VideoPosterLoader {
public:
    static constexpr int kPosterCacheLimit = 80;
    static constexpr int kDurationCacheLimit = 512;
    // Frames are taken at most this far in, and at half the length of shorter videos.
    static constexpr double kPosterSeconds = 0.5;
    // Poster times are whole steps of 1/600 s.
    static constexpr int kTimescale = 600;

    struct Poster {
        QImage image; // device pixel ratio 1
        std::optional<double> duration; // present only when known, finite and positive
        bool operator==(const Poster &) const = default;
    };

    // What is already in memory for the file.
    [[nodiscard]] static std::optional<Poster> cachedPoster(const QString &path);

    // Reads the poster on the application's pool. The probe is kept alive until the load ends.
    [[nodiscard]] static QFuture<std::optional<Poster>> load(
        const QString &path, int maxPixel, std::shared_ptr<VideoProbe> probe);
    // The same work on the calling thread (never call it on the main thread).
    [[nodiscard]] static std::optional<Poster> loadBlocking(
        const QString &path, int maxPixel, VideoProbe &probe);

    // Half the duration, at most kPosterSeconds, in steps of 1/kTimescale; kPosterSeconds when the
    // duration is unknown.
    [[nodiscard]] static double posterTime(std::optional<double> knownDuration);
    // The duration when it is finite and above zero.
    [[nodiscard]] static std::optional<double> usableDuration(std::optional<double> reported);

    // "m:ss" below an hour, "h:mm:ss" from an hour on, after rounding to whole seconds (halves
    // away from zero). A value that is not finite or does not fit a 64-bit count of seconds gives
    // "--:--".
    [[nodiscard]] static QString formatDuration(double seconds);

    static void clearCaches();
};

} // namespace zarvo
