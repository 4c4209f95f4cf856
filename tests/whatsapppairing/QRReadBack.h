/*
 * Turns a picture into tightly packed 8-bit grey bytes, lets zbar scan them for QR codes alone,
 * and copies out the data of the first symbol.
 */
#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <zbar.h>

namespace zarvo {

// Reads the one QR code in an image back with zbar: its bytes, or nothing when none is found.
inline std::optional<QByteArray> readQRCode(const QImage &picture)
{
    using namespace zbar;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // QImage pads scan lines to a multiple of four bytes, while zbar expects width times height
    // bytes without gaps, so the rows are copied one by one.
    QByteArray packed;
    packed.reserve(grey.width() * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        packed.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());

    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    // With no cleanup handler zbar does not free the bytes, so packed must outlive the image.
    zbar_image_set_data(image, packed.constData(), unsigned(packed.size()), nullptr);
    std::optional<QByteArray> found;
    if (zbar_scan_image(scanner, image) > 0) {
        const zbar_symbol_t *symbol = zbar_image_first_symbol(image);
        // Copied here because the symbol's data goes away with the image below.
        found = QByteArray(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return found;
}

} // namespace zarvo
