#pragma once

#include <QQuickImageProvider>

namespace zarvo {

// Serves "image://symbol/<name>?color=%23aarrggbb&weight=<n>" from the symbol catalogue, at the
// requested source size (24 × 24 when none is given).
class SymbolImageProvider : public QQuickImageProvider {
public:
    SymbolImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace zarvo
