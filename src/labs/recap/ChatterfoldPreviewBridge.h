#pragma once

#include "labs/recap/ChatterfoldBridgeReply.h"
#include "labs/recap/ChatterfoldPreviewTelemetryAction.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <functional>

namespace zarvo {

class ChatterfoldPreviewFileRequestHandler;

// The application's end of the story page's script bridge. The page posts messages of any shape
// (`postMessage`, reached through the web channel); file requests are written through the handler
// and answered in the page, recognised telemetry is reported, everything else is dropped. Main
// thread only.
class ChatterfoldPreviewBridge : public QObject {
    Q_OBJECT
public:
    // Runs a script in the page without waiting for its result.
    using ScriptRunner = std::function<void(const QString &script)>;

    explicit ChatterfoldPreviewBridge(ChatterfoldPreviewFileRequestHandler *files, QObject *parent = nullptr);

    // The web view now showing the page and how to run a script in it; a null view (or one that
    // is destroyed) makes file requests fail with "missing_webview" and sends no reply.
    void setWebView(QObject *view, ScriptRunner runScript);
    void setFileRequestHandler(ChatterfoldPreviewFileRequestHandler *files) { m_files = files; }
    [[nodiscard]] QObject *webView() const { return m_view; }

    // One message from the page, as the page posted it.
    Q_INVOKABLE void postMessage(const QJsonValue &body);

signals:
    // A recognised interaction, by its raw value ("loaded", "advance", "share", ...).
    void interactionReported(const QString &action);
    // The page's "export_card" or "export_all" request was written into the exports folder.
    void exportWritten();

private:
    void reply(const std::optional<QString> &requestId, bool ok, std::optional<ChatterfoldBridgeError> error);

    ChatterfoldPreviewFileRequestHandler *m_files = nullptr;
    QPointer<QObject> m_view;
    ScriptRunner m_runScript;
};

} // namespace zarvo
