/*
 * Checks how attachments become small pictures: display sizes and thumbnails for images, poster
 * frames for videos. Images are generated in memory, written to a temporary folder and handed over
 * by path. The fixture clears the static caches of both loaders before each of its tests, so no
 * result carries over. Posters need no real video, because FakeVideoProbe is given a duration and
 * a frame for each path and records the frame requests, which shows what was asked and when the
 * cache spared a request. The last test runs the loaders from several threads on shared paths.
 */
#include "messages/AttachmentThumbnailLoader.h"
#include "messages/FakeVideoProbe.h"
#include "messages/UnavailableVideoProbe.h"
#include "messages/VideoPosterLoader.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace zarvo;

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(30);
    // A failed write is reported but does not stop the function, because a fatal assertion cannot
    // be used where a value is returned.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

QImage solid(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// A JPEG carrying an EXIF orientation tag, built the way cameras store it: an APP1 segment right
// after the start-of-image marker holding a big-endian TIFF header and one IFD entry.
QByteArray jpegWithOrientation(int width, int height, quint16 orientation)
{
    const QByteArray jpeg = encoded(solid(width, height), "jpeg");
    // The explicit lengths here and below are needed because the literals contain zero bytes, at
    // which a plain C string would end.
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2); // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // orientation, SHORT, count 1
    // The two-byte value goes first in a four-byte field, high byte first. The six zeros that
    // follow fill its other two bytes and the four bytes of the next-directory offset.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray("\x00\x00\x00\x00\x00\x00", 6); // padding, no next IFD
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    // The segment length counts its own two bytes but not the marker. The payload is 6 + 26 = 32
    // bytes, so 34 is written.
    const int length = int(payload.size()) + 2;
    QByteArray app1("\xff\xe1", 2);
    app1 += char(length >> 8);
    app1 += char(length & 0xff);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Computes the CRC-32 that PNG uses, bit by bit from the low end. 0u - (crc & 1u) is all ones when
// the low bit is set and zero otherwise, so the polynomial is mixed in without a branch. The start
// value of all ones and the final inversion belong to the definition; without them the checksum
// would not match.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char byte : bytes) {
        // Where char is signed, a byte such as 0xff would widen to 0xffffffff without the cast and
        // disturb the upper 24 bits.
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims the given size (with a valid header checksum), as a hostile
// sender might craft to make a decoder allocate gigabytes.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    // Only the header is changed below; the pixel data still belongs to the 8 x 8 picture.
    QByteArray png = encoded(solid(8, 8), "png");
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height.
    auto put32 = [&](int at, quint32 v) {
        // Shifts of 24, 16, 8 and 0 store the high byte first, so 100000, which is 0x000186a0,
        // becomes 00 01 86 a0.
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put32(16, width);
    put32(20, height);
    // The checksum covers the chunk type and its 13 data bytes, 17 from offset 12, and is stored
    // right after them at 29. It has to come last, once both sizes are in place.
    put32(29, crc32(png.mid(12, 17)));
    return png;
}

class MediaPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachmentThumbnailLoader::clearCaches();
        VideoPosterLoader::clearCaches();
    }

    // An existing file of that name is replaced, which the cache test uses to change a picture
    // under a path already loaded. The bytes are flushed when the QFile is destroyed on return.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Each test gets a new fixture and so its own folder, which is removed along with the fixture.
    QTemporaryDir dir;
};

} // namespace

TEST_F(MediaPreview, DisplaySizesFitTheBoxTurnQuarterOrientationsAndNeverEnlarge)
{
    // Orientations 5 to 8 swap the sides, and 3 does not. For photo-6.jpg the stored 4000 x 3000
    // is shown as 3000 x 4000, and the smaller scale, 260 / 4000 = 0.065, gives 195 x 260.
    struct Case {
        const char *name;
        QByteArray bytes;
        // A side that is NaN or negative gives no size, as the last two rows show.
        double boxWidth, boxHeight;
        std::optional<QSize> expected;
    } cases[] = {
        { "photo-6.jpg", jpegWithOrientation(4000, 3000, 6), 260, 260, QSize(195, 260) },
        { "photo-8.jpg", jpegWithOrientation(400, 300, 8), 260, 260, QSize(195, 260) },
        { "photo-5.jpg", jpegWithOrientation(400, 300, 5), 260, 260, QSize(195, 260) },
        { "photo-3.jpg", jpegWithOrientation(400, 300, 3), 260, 260, QSize(260, 195) },
        { "small.png", encoded(solid(100, 50), "png"), 260, 260, QSize(100, 50) },
        // Halves round away from zero: 300 x 101 at 0.5 is 150 x 50.5.
        { "odd.png", encoded(solid(300, 101), "png"), 150, 260, QSize(150, 51) },
        { "named-wrongly.jpg", encoded(solid(80, 40), "png"), 40, 40, QSize(40, 20) },
        { "huge-declared.png", pngDeclaring(100000, 50000), 260, 260, QSize(260, 130) },
        { "not-an-image.png", QByteArray("hello, this is text"), 260, 260, std::nullopt },
        { "empty.jpg", QByteArray(), 260, 260, std::nullopt },
        { "nan-box.png", encoded(solid(10, 10), "png"), std::nan(""), 260, std::nullopt },
        { "negative-box.png", encoded(solid(10, 10), "png"), -5, 260, std::nullopt },
    };
    for (const Case &c : cases) {
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        // Content decides, not the suffix, so the PNG named .jpg is measured. The 100000 x 50000
        // header gets a size too, although its pixel data could not fill it, while load() refuses
        // the same bytes in a later test.
        EXPECT_EQ(AttachmentThumbnailLoader::displaySize(path, c.boxWidth, c.boxHeight), c.expected)
            << c.name;
    }
    EXPECT_FALSE(AttachmentThumbnailLoader::displaySize(dir.filePath("missing.png"), 260, 260));
    EXPECT_FALSE(AttachmentThumbnailLoader::displaySize(dir.path(), 260, 260)); // a folder
    // The key holds the box as well as the path, so the same picture in another box is a separate
    // entry.
    EXPECT_EQ(AttachmentThumbnailLoader::sizeCacheKey("/a/b.png", 260, 130.5), "/a/b.png|260.0x130.5");
}

TEST_F(MediaPreview, SizesAndThumbnailsAreCachedButFailuresAreRetried)
{
    const QString path = dir.filePath("later.png");
    // The file does not exist yet, so both calls fail. If those failures were cached, the same
    // calls after the write would still give nothing.
    EXPECT_FALSE(AttachmentThumbnailLoader::displaySize(path, 260, 260));
    EXPECT_FALSE(AttachmentThumbnailLoader::load(path, 640));

    write("later.png", encoded(solid(2000, 1000), "png"));
    EXPECT_EQ(AttachmentThumbnailLoader::displaySize(path, 260, 260), QSize(260, 130));
    const std::optional<QImage> first = AttachmentThumbnailLoader::load(path, 640);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(640, 320));
    EXPECT_EQ(first->devicePixelRatio(), 1.0);

    // Cached by path alone: a larger request and a changed file still get the first answers.
    write("later.png", encoded(solid(50, 50), "png"));
    const std::optional<QImage> second = AttachmentThumbnailLoader::load(path, 1280);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), QSize(640, 320));
    EXPECT_EQ(AttachmentThumbnailLoader::displaySize(path, 260, 260), QSize(260, 130));
    // This box has no entry, so the file is read again and its new 50 x 50 size is returned
    // without enlarging. The old 2000 x 1000 picture would have given 100 x 50.
    EXPECT_EQ(AttachmentThumbnailLoader::displaySize(path, 100, 100), QSize(50, 50)); // another box
}

TEST_F(MediaPreview, ThumbnailsAreUprightBoundedAndNeverFromHugeDeclaredSizes)
{
    // maxPixel bounds the longer side of the upright picture: turned.jpg is stored as 1200 x 600,
    // stands as 600 x 1200, and 640 / 1200 gives 320 x 640.
    struct Case {
        const char *name;
        QByteArray bytes;
        int maxPixel;
        std::optional<QSize> expected;
    } cases[] = {
        { "turned.jpg", jpegWithOrientation(1200, 600, 6), 640, QSize(320, 640) },
        { "small.png", encoded(solid(100, 50), "png"), 640, QSize(100, 50) }, // never enlarged
        { "wide.bmp", encoded(solid(900, 90), "bmp"), 300, QSize(300, 30) },
        { "huge-declared.png", pngDeclaring(100000, 50000), 640, std::nullopt },
        { "tall-declared.png", pngDeclaring(10, 40000), 640, std::nullopt },
        { "text.png", QByteArray("not an image"), 640, std::nullopt },
        { "zero-box.png", encoded(solid(10, 10), "png"), 0, std::nullopt },
    };
    for (const Case &c : cases) {
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        const std::optional<QImage> image = AttachmentThumbnailLoader::load(path, c.maxPixel);
        // A mismatch has to stop the test here, because c.expected is dereferenced below whenever
        // an image came back.
        ASSERT_EQ(image.has_value(), c.expected.has_value()) << c.name;
        if (image) {
            EXPECT_EQ(image->size(), *c.expected) << c.name;
        }
    }

    // The rows pin two limits. A side of 32768 passes and 32769 does not, however small the other
    // side is. In total, 12500 x 12000 = 150,000,000 pixels pass, while one more row makes
    // 150,012,500 and is refused.
    struct Bound {
        QSize size;
        bool accepted;
    } bounds[] = {
        { QSize(8064, 6048), true },
        { QSize(32768, 4000), true },
        { QSize(32769, 10), false },
        { QSize(10, 32769), false },
        { QSize(12500, 12000), true },
        { QSize(12500, 12001), false },
        { QSize(0, 10), false },
        { QSize(-1, -1), false },
    };
    for (const Bound &b : bounds)
        EXPECT_EQ(AttachmentThumbnailLoader::acceptsDeclaredSize(b.size), b.accepted)
            << b.size.width() << "x" << b.size.height();
}

TEST_F(MediaPreview, PostersAreTakenAtHalfTheDurationUpToHalfASecond)
{
    auto probe = std::make_shared<FakeVideoProbe>();
    // The frame time is half the duration, capped at 0.5: 0.6 gives 0.3 and 10 gives 0.5. Half of
    // 0.0013 is 0.00065 s, or 0.39 of a 1/600 s step, which rounds to 0. A missing, zero, negative
    // or non-finite duration counts as unknown, so the time falls back to 0.5 and the poster
    // carries no duration.
    struct Case {
        const char *name;
        std::optional<double> duration;
        double expectedTime;
        std::optional<double> expectedDuration;
    } cases[] = {
        { "short.mov", 0.6, 0.3, 0.6 },
        { "long.mov", 10.0, 0.5, 10.0 },
        { "odd.mov", 0.0013, 0.0, 0.0013 }, // to the nearest 1/600 s
        { "unknown.mov", std::nullopt, 0.5, std::nullopt },
        { "zero.mov", 0.0, 0.5, std::nullopt },
        { "negative.mov", -4.0, 0.5, std::nullopt },
        { "nan.mov", std::numeric_limits<double>::quiet_NaN(), 0.5, std::nullopt },
        { "infinite.mov", std::numeric_limits<double>::infinity(), 0.5, std::nullopt },
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // No file is written at this path; the fake answers from what is registered here.
        probe->addVideo(path, { c.duration, solid(64, 36) });
        EXPECT_FALSE(VideoPosterLoader::cachedPoster(path)) << c.name;
        const std::optional<VideoPosterLoader::Poster> poster
            = VideoPosterLoader::load(path, 640, probe).result();
        ASSERT_TRUE(poster) << c.name;
        EXPECT_EQ(poster->image.size(), QSize(64, 36));
        EXPECT_EQ(poster->duration, c.expectedDuration) << c.name;
        ASSERT_FALSE(probe->frameRequests().isEmpty());
        EXPECT_DOUBLE_EQ(probe->frameRequests().last().atSeconds, c.expectedTime) << c.name;
        EXPECT_EQ(probe->frameRequests().last().maxPixel, 640);
        EXPECT_EQ(VideoPosterLoader::cachedPoster(path), poster) << c.name;
    }

    // A cached poster is returned without asking the probe again.
    const qsizetype asked = probe->frameRequests().size();
    EXPECT_TRUE(VideoPosterLoader::load(dir.filePath("short.mov"), 640, probe).result());
    // An unchanged request count is what tells a cached poster from a new one with the same
    // content.
    EXPECT_EQ(probe->frameRequests().size(), asked);
}

TEST_F(MediaPreview, AFailedPosterIsNotCachedAndOversizedFramesAreBounded)
{
    auto probe = std::make_shared<FakeVideoProbe>();
    const QString path = dir.filePath("clip.mp4");
    probe->addVideo(path, { 3.0, std::nullopt });
    // The duration is known but there is no frame, so no poster results. Nothing may be stored, or
    // the load after the next addVideo() would not see the new frame.
    EXPECT_FALSE(VideoPosterLoader::load(path, 640, probe).result());
    EXPECT_FALSE(VideoPosterLoader::cachedPoster(path));

    probe->addVideo(path, { 3.0, solid(1920, 1080) });
    const std::optional<VideoPosterLoader::Poster> poster
        = VideoPosterLoader::load(path, 640, probe).result();
    ASSERT_TRUE(poster);
    EXPECT_EQ(poster->image.size(), QSize(640, 360));

    const auto unavailable = std::make_shared<UnavailableVideoProbe>();
    EXPECT_FALSE(unavailable->isAvailable());
    // other.mp4 has not been loaded before, so no cached poster can answer in place of the probe.
    // A null probe gives the same empty result as an unavailable one.
    EXPECT_FALSE(VideoPosterLoader::load(dir.filePath("other.mp4"), 640, unavailable).result());
    EXPECT_FALSE(VideoPosterLoader::load(dir.filePath("other.mp4"), 640, nullptr).result());
}

TEST(VideoPosterLoader, FormatsDurationsForTheBadge)
{
    // Seconds are rounded to a whole number before they are split, so carries come out right: 59.5
    // becomes 60 and then 1:00. Hours appear from 3600 on and do not wrap into days. Values that
    // are not finite, or that reach 2^63 and so exceed a signed 64-bit count, give dashes.
    struct Case {
        double seconds;
        const char *text;
    } cases[] = {
        { 0, "0:00" },
        { 0.49, "0:00" },
        { 0.5, "0:01" },
        { 59.5, "1:00" },
        { 61, "1:01" },
        { 3599, "59:59" },
        { 3599.5, "1:00:00" },
        { 3600, "1:00:00" },
        { 3725, "1:02:05" },
        { 360000, "100:00:00" },
        { std::numeric_limits<double>::quiet_NaN(), "--:--" },
        { std::numeric_limits<double>::infinity(), "--:--" },
        { -std::numeric_limits<double>::infinity(), "--:--" },
        { 1e19, "--:--" },
        { 9223372036854775808.0, "--:--" },
    };
    // The check after the loop uses 2^63 - 1024, the nearest double below 2^63. Divided by 60 it
    // leaves 4, hence the ":04".
    for (const Case &c : cases)
        EXPECT_EQ(VideoPosterLoader::formatDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    // The largest whole number of seconds below 2^63 still formats.
    EXPECT_TRUE(VideoPosterLoader::formatDuration(9223372036854774784.0).endsWith(":04"));
}

TEST_F(MediaPreview, LoadsRunFromManyThreadsAtOnce)
{
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths.append(write(QStringLiteral("p%1.png").arg(i), encoded(solid(400 + i, 200), "png")));
    auto probe = std::make_shared<FakeVideoProbe>();
    for (int i = 0; i < 4; ++i)
        probe->addVideo(paths.at(i), { 2.0, solid(32, 32) });

    // The threads only count good rounds, and the total is judged once after the joins: 8 threads
    // of 10 rounds make 80.
    std::atomic<int> good { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while threads run. The other captures
        // are references, which stay valid because every thread is joined before the test returns.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                // Eight threads over four paths give each path two threads in any given round, so
                // loads of the same picture can overlap.
                const QString &path = paths.at((t + round) % 4);
                const std::optional<QImage> image = AttachmentThumbnailLoader::load(path, 100);
                const std::optional<QSize> size = AttachmentThumbnailLoader::displaySize(path, 260, 260);
                const std::optional<VideoPosterLoader::Poster> poster
                    = VideoPosterLoader::loadBlocking(path, 64, *probe);
                if (image && image->width() == 100 && size && size->width() == 260 && poster
                    && poster->duration == 2.0)
                    ++good;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 80);
}
