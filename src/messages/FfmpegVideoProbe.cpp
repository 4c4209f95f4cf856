/*
 * Answers each question by running ffprobe or ffmpeg to completion and parsing what it prints on
 * stdout. Calls block the calling thread until the process ends or its timeout passes. The
 * programs and the video are checked before each launch, and a failure at any step gives no value.
 */
#include "messages/FfmpegVideoProbe.h"

#include "core/ProcessRunner.h"
#include "messages/UnavailableVideoProbe.h"

#include <QFileInfo>
#include <cmath>

namespace zarvo {

namespace {

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

bool isReadableVideo(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

FfmpegVideoProbe::FfmpegVideoProbe()
    : FfmpegVideoProbe(Options {})
{
}

FfmpegVideoProbe::FfmpegVideoProbe(Options options)
    : m_options(std::move(options))
{
}

// Needs both programs, while duration() checks only for ffprobe and frame() only for ffmpeg, so
// one of them can still work when this is false.
bool FfmpegVideoProbe::isAvailable() const
{
    return isExecutableFile(m_options.ffprobePath) && isExecutableFile(m_options.ffmpegPath);
}

std::shared_ptr<VideoProbe> FfmpegVideoProbe::systemProbe()
{
    // The choice is made once per call: a probe returned here does not change kind if the programs
    // are installed or removed later.
    auto probe = std::make_shared<FfmpegVideoProbe>();
    if (probe->isAvailable())
        return probe;
    return std::make_shared<UnavailableVideoProbe>();
}

QString FfmpegVideoProbe::inputArgument(const QString &path)
{
    return QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
}

std::optional<double> FfmpegVideoProbe::duration(const QString &path)
{
    if (!isExecutableFile(m_options.ffprobePath) || !isReadableVideo(path))
        return std::nullopt;
    // The output options drop the section wrappers and the key, leaving a bare number on stdout:
    // "12.480000" and a newline are trimmed and parsed as 12.48.
    ProcessRequest request;
    request.program = m_options.ffprobePath;
    request.arguments = { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
        QStringLiteral("format=duration"), QStringLiteral("-of"),
        QStringLiteral("default=noprint_wrappers=1:nokey=1"), inputArgument(path) };
    request.timeoutMs = m_options.timeoutMs;
    request.maxOutputBytes = 4096;
    const ProcessResult result = ProcessRunner::runBlocking(request);
    if (!result.succeeded())
        return std::nullopt;
    bool ok = false;
    // ffprobe prints "N/A" for a file without a known duration; that fails to convert and gives no
    // value.
    const double seconds = QString::fromUtf8(result.stdoutData).trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return seconds;
}

std::optional<QImage> FfmpegVideoProbe::frame(const QString &path, double atSeconds, int maxPixel)
{
    // The comparison with zero alone would let NaN and infinity through to the command line.
    if (maxPixel < 1 || !std::isfinite(atSeconds) || atSeconds < 0)
        return std::nullopt;
    if (!isExecutableFile(m_options.ffmpegPath) || !isReadableVideo(path))
        return std::nullopt;
    // Used for both sides of the scale box, with the aspect ratio kept: 1920x1080 with maxPixel
    // 320 becomes 320x180. A frame smaller than the box is enlarged to it. The seek time is passed
    // with three decimals, so 1.5 becomes "1.500", and it stands before the input so that ffmpeg
    // seeks there instead of decoding everything up to it.
    const QString box = QString::number(maxPixel);
    ProcessRequest request;
    request.program = m_options.ffmpegPath;
    // ffmpeg turns the frame upright by itself (the track's rotation is applied by default).
    request.arguments = { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-ss"), QString::number(atSeconds, 'f', 3), QStringLiteral("-i"), inputArgument(path),
        QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
        QStringLiteral("scale=w=%1:h=%1:force_original_aspect_ratio=decrease").arg(box), QStringLiteral("-f"),
        QStringLiteral("image2pipe"), QStringLiteral("-c:v"), QStringLiteral("png"),
        QStringLiteral("pipe:1") };
    request.timeoutMs = m_options.timeoutMs;
    request.maxOutputBytes = m_options.maxFrameBytes;
    const ProcessResult result = ProcessRunner::runBlocking(request);
    // Truncated output is a PNG cut off at maxFrameBytes. Empty output can come with a successful
    // exit, for instance when the time lies past the end of the video.
    if (!result.succeeded() || result.stdoutTruncated || result.stdoutData.isEmpty())
        return std::nullopt;
    QImage image = QImage::fromData(result.stdoutData, "PNG");
    if (image.isNull())
        return std::nullopt;
    // Holds the result to maxPixel whatever size the decoded picture has.
    if (image.width() > maxPixel || image.height() > maxPixel)
        image = image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace zarvo
