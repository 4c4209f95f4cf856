#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace zarvo {

// Reads what a video preview needs from a local video file: its duration and one frame. Back ends
// are called from loader threads, so every implementation must be safe to call from any thread,
// several calls at once.
class VideoProbe {
public:
    virtual ~VideoProbe() = default;

    // Whether this back end can read videos at all on this system.
    [[nodiscard]] virtual bool isAvailable() const = 0;

    // The duration in seconds as the file states it, or nothing when it cannot be read. Callers
    // must not trust the value to be finite or positive.
    [[nodiscard]] virtual std::optional<double> duration(const QString &path) = 0;

    // The frame shown at the given time, turned upright as the video track asks, no larger than
    // maxPixel by maxPixel; nothing on failure.
    [[nodiscard]] virtual std::optional<QImage> frame(const QString &path, double atSeconds, int maxPixel)
        = 0;
};

} // namespace zarvo
