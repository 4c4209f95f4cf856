/*
 * Checks the estimate of how much memory a picture takes once decoded, and the decision whether
 * that fits a limit in megabytes. The pictures are encoded in memory, so no sample files are
 * needed.
 */
#include "platform/ImageDecodeBudget.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Returns a plain one-coloured picture of the given size as an encoded file in memory.
QByteArray encoded(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

TEST(ImageDecodeBudget, CountsAtLeastFourBytesAPixel)
{
    // A byte count of -1 marks a size without pixels.
    struct Case {
        QSize size;
        QImage::Format format;
        qint64 bytes;
    };
    // RGBA64 takes 8 bytes a pixel, so 100 x 10 gives 8000. The last case comes to 6,400,000,000
    // bytes, more than 32 bits can hold.
    const Case cases[] {
        { { 1024, 1024 }, QImage::Format_RGB32, 4 * 1024 * 1024 },
        { { 1024, 1024 }, QImage::Format_Grayscale8, 4 * 1024 * 1024 }, // may come out widened
        { { 1024, 1024 }, QImage::Format_Invalid, 4 * 1024 * 1024 },
        { { 100, 10 }, QImage::Format_RGBA64, 8 * 1000 }, { { 0, 10 }, QImage::Format_RGB32, -1 },
        { { -1, -1 }, QImage::Format_RGB32, -1 },
        { { 40000, 40000 }, QImage::Format_RGB32, qint64(4) * 40000 * 40000 }, // no overflow
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageDecodeBudget::decodedBytes(c.size, c.format), c.bytes)
            << c.size.width() << "x" << c.size.height();
}

// A picture is judged as its decoder will make it: a JPEG at the scaled size it decodes to, a PNG
// whole, since it is scaled only after being decoded.
TEST(ImageDecodeBudget, JudgesThePictureAsItWillBeDecoded)
{
    for (const char *format : { "JPG", "PNG" }) {
        SCOPED_TRACE(format);
        const QByteArray bytes = encoded(QSize(2048, 2048), format); // 16 MB decoded
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader whole(&buffer);
        // 2048 x 2048 x 4 bytes is exactly 16 MB, so the limit is inclusive: 16 fits and 15 does
        // not.
        EXPECT_TRUE(ImageDecodeBudget::fits(whole, 16));
        // Rewinds the shared buffer, as the previous reader may have moved its position.
        buffer.seek(0);
        QImageReader tight(&buffer);
        EXPECT_FALSE(ImageDecodeBudget::fits(tight, 15));

        buffer.seek(0);
        QImageReader scaled(&buffer);
        scaled.setScaledSize(QSize(256, 256));
        // At 256 x 256 the JPEG needs 256 KB and fits in 1 MB; the PNG still counts as 16 MB.
        EXPECT_EQ(ImageDecodeBudget::fits(scaled, 1), QByteArray(format) == "JPG");
    }

    QBuffer garbage;
    garbage.setData(QByteArray("not a picture"));
    QImageReader unknown(&garbage);
    EXPECT_FALSE(ImageDecodeBudget::fits(unknown, 256)) << "a picture of no known size does not fit";
}
