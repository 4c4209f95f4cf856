/*
 * Draws payloads as QR images and reads them back with zbar, so the renderer is judged by what a
 * scanner sees and not by stored pixels. A payload that cannot be encoded must come back as a null
 * image.
 */
#include "QRReadBack.h"
#include "whatsapppairing/WhatsAppQRCodeRenderer.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

TEST(QRCodeRenderer, WhatIsDrawnReadsBackAsThePayload)
{
    const QString payloads[] = {
        QStringLiteral(
            "2@Xq9ZbM3kL0pR7sT1uV5wY8zA2cE4gI6k,Hj3Kl5Mn7Pq9Rs1Tu3Vw5Xy7Za9Bc1De3Fg5=,AbCd12=,EfGh34=,1"),
        QStringLiteral("short"),
        QStringLiteral("Grüße, 名前 ✓"),
    };
    for (const QString &payload : payloads) {
        SCOPED_TRACE(payload.toStdString());
        const QImage image = WhatsAppQRCodeRenderer::render(payload);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        EXPECT_EQ(image.width() % WhatsAppQRCodeRenderer::kPixelsPerModule, 0);
        EXPECT_EQ(readQRCode(image), payload.toUtf8());
        // Modules are hard squares: only black and white, nothing in between.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                ASSERT_TRUE(qGray(image.pixel(x, y)) == 0 || qGray(image.pixel(x, y)) == 255);
    }
}

TEST(QRCodeRenderer, APayloadItCannotEncodeGivesNoImage)
{
    // The largest QR symbol holds 2331 bytes at level M, so 3000 lower-case letters, one byte
    // each, do not fit.
    EXPECT_TRUE(WhatsAppQRCodeRenderer::render(QString(3000, QLatin1Char('x'))).isNull()) << "beyond level M";
    EXPECT_TRUE(WhatsAppQRCodeRenderer::render(QString()).isNull());
    // A high surrogate followed by a plain letter lacks its low half, so the string has no valid
    // UTF-8 form.
    const QChar lone[] = { QChar(0xD800), QLatin1Char('a') };
    EXPECT_TRUE(WhatsAppQRCodeRenderer::render(QString(lone, 2)).isNull()) << "not valid Unicode";
}

} // namespace
