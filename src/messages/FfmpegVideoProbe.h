#pragma once

#include "messages/VideoProbe.h"

#include <QString>
#include <memory>

namespace zarvo {

// Reads durations and poster frames through the ffprobe and ffmpeg programs, one short-lived
// process per question, each under a watchdog. The file is always handed over as a "file:" URL,
// so a name that starts with "-" or names another protocol is read as a plain local file.
class FfmpegVideoProbe final : public VideoProbe {
public:
    struct Options {
        QString ffprobePath = QStringLiteral("/usr/bin/ffprobe");
        QString ffmpegPath = QStringLiteral("/usr/bin/ffmpeg");
        qint64 timeoutMs = 10000;
        // A frame larger than this is refused rather than decoded.
        qint64 maxFrameBytes = 32 * 1024 * 1024;
    };

    FfmpegVideoProbe();
    explicit FfmpegVideoProbe(Options options);

    [[nodiscard]] bool isAvailable() const override;
    [[nodiscard]] std::optional<double> duration(const QString &path) override;
    [[nodiscard]] std::optional<QImage> frame(const QString &path, double atSeconds, int maxPixel) override;

    // The probe the application uses: this one when both programs are installed, else one that
    // honestly reads nothing.
    [[nodiscard]] static std::shared_ptr<VideoProbe> systemProbe();

    // The input argument for a local path: "file:" and the absolute path.
    [[nodiscard]] static QString inputArgument(const QString &path);

private:
    Options m_options;
};

} // namespace zarvo
