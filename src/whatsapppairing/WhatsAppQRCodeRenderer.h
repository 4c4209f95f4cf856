#pragma once

#include <QImage>
#include <QString>

namespace zarvo {

// Draws a WhatsApp pairing payload as a QR code: error correction level M, 10 pixels per module,
// black on white with a four-module quiet zone, no smoothing.
namespace WhatsAppQRCodeRenderer {

inline constexpr int kPixelsPerModule = 10;
inline constexpr int kQuietZoneModules = 4;

// The code, or a null image for a payload that cannot be encoded (not valid Unicode, or too
// long for any QR code at level M).
[[nodiscard]] QImage render(const QString &payload);

} // namespace WhatsAppQRCodeRenderer
} // namespace zarvo
