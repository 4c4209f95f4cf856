/*
 * Turns a text into a QR bitmap: its UTF-8 bytes go through libqrencode, and the resulting module
 * matrix is painted enlarged onto a white image. A failure in either encoding step gives a null
 * QImage, which the caller must test for.
 */
#include "whatsapppairing/WhatsAppQRCodeRenderer.h"

#include <QStringEncoder>

#include <memory>
#include <qrencode.h>

namespace zarvo::WhatsAppQRCodeRenderer {

QImage render(const QString &payload)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(payload);
    if (encoder.hasError() || bytes.isEmpty())
        return {};
    // The byte form: a payload may hold any byte, a zero byte included.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(
            int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};

    // The quiet zone counts on both sides: a 21-module symbol gives 21 + 8 = 29 modules, or 290
    // pixels a side.
    const int modules = code->width + 2 * kQuietZoneModules;
    QImage image(modules * kPixelsPerModule, modules * kPixelsPerModule, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // In libqrencode's module bytes the lowest bit means black; the other bits describe
            // the module's role.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            const int left = (x + kQuietZoneModules) * kPixelsPerModule;
            const int top = (y + kQuietZoneModules) * kPixelsPerModule;
            for (int row = top; row < top + kPixelsPerModule; ++row)
                std::fill_n(image.scanLine(row) + left, kPixelsPerModule, uchar(0));
        }
    }
    return image;
}

} // namespace zarvo::WhatsAppQRCodeRenderer
