#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickView>
#include <QString>
#include <QUrl>

#include <memory>

class QQmlEngine;
class QQuickItem;

namespace zarvo {

// A window that shows one QML item for tests and the gallery: the engine prepared as the
// application prepares its own, the item sized to its content, an appearance per window, and a
// rendered image of what is on screen. Runs on the offscreen platform.
class ViewHarness {
public:
    ViewHarness();
    ~ViewHarness();
    ViewHarness(const ViewHarness &) = delete;
    ViewHarness &operator=(const ViewHarness &) = delete;

    // What every engine that shows design-system views needs: the module import path, the symbol
    // image provider and the house fonts.
    static void prepareEngine(QQmlEngine &engine);

    // Loads QML source (with its own imports) or a file; false with the engine's errors on failure.
    bool loadInline(const QByteArray &qml, QString *error = nullptr);
    bool load(const QUrl &url, QString *error = nullptr);

    // "system", "light" or "dark" for this window.
    void setAppearance(const QString &mode);

    // Shows the window (once) and lets layout and polish settle.
    void show();

    [[nodiscard]] QQuickView &view() { return *m_view; }
    [[nodiscard]] QQuickItem *root() const;
    [[nodiscard]] QQuickItem *find(const QString &objectName) const;
    [[nodiscard]] QString lastError() const { return m_error; }

    // The window's content as shown now, in device pixels.
    [[nodiscard]] QImage grab();

    // The centre of an item in window coordinates, for mouse events.
    [[nodiscard]] static QPoint centreOf(const QQuickItem *item);

private:
    bool finishLoad(QString *error);

    std::unique_ptr<QQuickView> m_view;
    QString m_error;
    bool m_shown = false;
};

} // namespace zarvo
