#include "messages/FfmpegVideoProbe.h"

#include "core/ProcessRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// The watchdog for the real encoder and decoder: their own answer is awaited, however long a busy
// machine takes to give it; only a process that truly hangs runs into this.
constexpr qint64 kSlowMachineMs = 60000;

FfmpegVideoProbe::Options patientOptions()
{
    FfmpegVideoProbe::Options options;
    options.timeoutMs = kSlowMachineMs;
    return options;
}

// Makes a short test-pattern video of the given size with the real encoder.
bool makeVideo(const QString &path, int width, int height, double seconds)
{
    ProcessRequest request;
    request.program = QStringLiteral("/usr/bin/ffmpeg");
    request.arguments = { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=size=%1x%2:rate=10:duration=%3").arg(width).arg(height).arg(seconds),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("file:") + path };
    request.timeoutMs = kSlowMachineMs;
    return ProcessRunner::runBlocking(request).succeeded();
}

class FfmpegVideoProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!probe.isAvailable())
            GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    }
    FfmpegVideoProbe probe { patientOptions() };
    QTemporaryDir dir;
};

} // namespace

TEST_F(FfmpegVideoProbeTest, ReadsDurationAndABoundedFrame)
{
    // A leading "-" must not be read as an option, nor "x:" as a protocol.
    const QString path = dir.filePath(QStringLiteral("-clip x:1.mp4"));
    ASSERT_TRUE(makeVideo(path, 320, 180, 2.0));

    const std::optional<double> seconds = probe.duration(path);
    ASSERT_TRUE(seconds);
    EXPECT_NEAR(*seconds, 2.0, 0.2);

    const std::optional<QImage> frame = probe.frame(path, 0.5, 64);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 64);
    EXPECT_EQ(frame->height(), 36);
}

TEST_F(FfmpegVideoProbeTest, UnreadableInputsGiveNothing)
{
    const QString notVideo = dir.filePath(QStringLiteral("notes.mp4"));
    QFile file(notVideo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a video");
    file.close();

    EXPECT_FALSE(probe.duration(notVideo));
    EXPECT_FALSE(probe.frame(notVideo, 0.0, 64));
    EXPECT_FALSE(probe.duration(dir.filePath(QStringLiteral("missing.mp4"))));
    EXPECT_FALSE(probe.duration(dir.path())); // a folder

    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(makeVideo(clip, 160, 120, 1.0));
    EXPECT_FALSE(probe.frame(clip, std::nan(""), 64));
    EXPECT_FALSE(probe.frame(clip, -1.0, 64));
    EXPECT_FALSE(probe.frame(clip, 0.0, 0));
}

TEST(FfmpegVideoProbe, MissingProgramsMeanUnavailable)
{
    FfmpegVideoProbe::Options options;
    options.ffprobePath = QStringLiteral("/nonexistent/ffprobe");
    options.ffmpegPath = QStringLiteral("/nonexistent/ffmpeg");
    FfmpegVideoProbe probe(options);
    EXPECT_FALSE(probe.isAvailable());
    EXPECT_EQ(FfmpegVideoProbe::systemProbe()->isAvailable(),
        FfmpegVideoProbe().isAvailable()); // falls back to the probe that reads nothing
    EXPECT_FALSE(probe.duration(QStringLiteral("/etc/hostname")));
    EXPECT_EQ(FfmpegVideoProbe::inputArgument(QStringLiteral("/tmp/-a b.mp4")), "file:/tmp/-a b.mp4");
}
