#pragma once

#include <QQuickImageProvider>

namespace zarvo {

// Serves "image://symbol/<name>?color=%23aarrggbb&weight=<n>" from the symbol catalogue, at the
// requested source size (24 × 24 when none is given). Drawing is stateless, so it may run on
// Qt Quick's image reader thread.
class SymbolImageProvider : public QQuickImageProvider {
public:
    enum class Thread { gui, reader };

    explicit SymbolImageProvider(Thread thread = Thread::gui);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace zarvo
