#pragma once

#include "labs/recap/ChatterfoldCardSource.h"
#include "labs/recap/ChatterfoldPreviewNavigationPolicy.h"

#include <QHash>
#include <QImage>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QUrl>
#include <QWebEngineScript>
#include <functional>



namespace zarvo {

class ChatterfoldPreviewBridge;
class ChatterfoldPreviewController;
class ChatterfoldRequestInterceptor;
class UrlOpener;

// Joins the story preview's web view (ChatterfoldHTMLPreview.qml) to the application: it says
// which page to show, gives the view its two document-start scripts (the marker that tells the
// page it runs inside the application, and the shim that carries the page's
// `window.webkit.messageHandlers.lumaroChatterfold.postMessage(...)` over the web channel to the
// bridge), keeps every request on this machine, decides the navigations, runs scripts in the page
// and cuts a card out of the view. It is also the card source of the toolbar's share and export.
// Main thread only.
class ChatterfoldPreviewHost : public QObject, public ChatterfoldCardSource {
    Q_OBJECT
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY experienceChanged)
    Q_PROPERTY(QObject *bridge READ bridgeObject CONSTANT)
public:
    static inline const QString kHandlerName = QStringLiteral("lumaroChatterfold");
    static inline const QString kMarkerSource = QStringLiteral("window.__LUMARO_NATIVE_PREVIEW = true;");

    struct Dependencies {
        ChatterfoldPreviewBridge *bridge = nullptr; // required
        UrlOpener *browser = nullptr; // opens web links the user follows; none drops them
        // The toolbar's share and export: this host is its card source while a view is attached.
        ChatterfoldPreviewController *cards = nullptr;
    };
    // The result of a script run in the page: its value, or `ok` false when the page is gone.
    using EvaluationCallback = std::function<void(bool ok, const QVariant &value)>;

    explicit ChatterfoldPreviewHost(Dependencies dependencies, QObject *parent = nullptr);

    // The page to show and the folder it may read. The view loads the page when it changes.
    void setExperience(const QUrl &page, const QString &readAccessDirectory);
    [[nodiscard]] QUrl pageUrl() const { return m_page; }
    [[nodiscard]] ChatterfoldPreviewBridge *bridge() const { return m_bridge; }
    [[nodiscard]] QObject *bridgeObject() const;
    [[nodiscard]] QQuickItem *webView() const { return m_view; }

    // Called by the view as it is made: the web view and its profile (the interceptor goes there).
    Q_INVOKABLE void attach(QQuickItem *webView, QObject *profile);
    // Called by the view as it goes away.
    Q_INVOKABLE void detach(QQuickItem *webView);
    Q_INVOKABLE QWebEngineScript markerScript() const;
    Q_INVOKABLE QWebEngineScript bridgeScript() const;

    // A navigation of any frame: whether it goes ahead in the preview. A web link the user
    // clicked is handed to the browser and refused here. The web engine reports a page script
    // that moves itself to an address as a link click too, so a web address goes out only when
    // it is the link the pointer was over when the user released the button on the view, or the
    // link that had the keyboard focus when the user pressed Return or Enter in the view.
    Q_INVOKABLE bool permitsNavigation(const QUrl &url, bool linkClicked);
    // The link under the pointer, as the view reports it (empty when it leaves the link).
    Q_INVOKABLE void linkHovered(const QUrl &url);
    [[nodiscard]] QUrl hoveredLink() const { return m_hoveredLink; }
    // A request for a new window: never opened here; a web address the user asked for goes to
    // the browser.
    Q_INVOKABLE void newWindowRequested(const QUrl &url, bool userInitiated);

    // Runs a script in the page without waiting; nothing happens without a view.
    void runScript(const QString &script);
    // Runs a script in the page and reports its value once.
    void evaluate(const QString &script, EvaluationCallback done);

    // The card at `rect` (in the web view's own points) as it is on screen, at the window's pixel
    // ratio; a null image without a view, a window, or a rectangle with area on screen.
    [[nodiscard]] QImage grabCard(const QRectF &rect) const;

    // The card source: a script in the page's main frame, and the view as it is on screen (cut out
    // of its window's grab, at the window's pixel ratio). Both answer from the event loop.
    void evaluateScript(const QString &script, std::function<void(const ScriptOutcome &)> done) override;
    void grabView(std::function<void(const QImage &)> done) override;

    // How many requests the page made that were blocked.
    [[nodiscard]] int blockedRequests() const;

    // Reached from the view's script callbacks.
    Q_INVOKABLE void evaluated(int id, const QVariant &value);

    // Navigations refused in the preview so far (web addresses handed to the browser included).
    [[nodiscard]] int refusedNavigations() const { return m_refused; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void experienceChanged();

private:
    ChatterfoldPreviewNavigationPolicy policy() const { return ChatterfoldPreviewNavigationPolicy(m_directory); }

    ChatterfoldPreviewBridge *m_bridge = nullptr;
    UrlOpener *m_browser = nullptr;
    QPointer<ChatterfoldPreviewController> m_cards;
    QUrl m_page;
    QString m_directory;
    QPointer<QQuickItem> m_view;
    QPointer<ChatterfoldRequestInterceptor> m_interceptor;
    void watchWindow(QQuickWindow *window);

    QPointer<QQuickWindow> m_window;
    QUrl m_hoveredLink;
    QUrl m_clickedLink; // the link the user clicked last, until its navigation arrives
    int m_refused = 0;
    QHash<int, EvaluationCallback> m_pending;
    int m_nextEvaluation = 1;
};

} // namespace zarvo
