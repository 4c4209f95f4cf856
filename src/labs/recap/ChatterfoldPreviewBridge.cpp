#include "labs/recap/ChatterfoldPreviewBridge.h"

#include "labs/recap/ChatterfoldBridgeMessage.h"
#include "labs/recap/ChatterfoldBridgeReply.h"
#include "labs/recap/ChatterfoldPreviewFileRequestHandler.h"

namespace zarvo {

ChatterfoldPreviewBridge::ChatterfoldPreviewBridge(ChatterfoldPreviewFileRequestHandler *files, QObject *parent)
    : QObject(parent)
    , m_files(files)
{
}

void ChatterfoldPreviewBridge::setWebView(QObject *view, ScriptRunner runScript)
{
    m_view = view;
    m_runScript = view ? std::move(runScript) : ScriptRunner {};
}

void ChatterfoldPreviewBridge::postMessage(const QJsonValue &body)
{
    const ChatterfoldBridgeMessage message = ChatterfoldBridgeMessage::decode(body);
    switch (message.kind) {
    case ChatterfoldBridgeMessage::Kind::ignored:
        return;
    case ChatterfoldBridgeMessage::Kind::telemetry:
        emit interactionReported(toString(*message.telemetry));
        return;
    case ChatterfoldBridgeMessage::Kind::fileRequest:
        break;
    }
    if (!m_view) {
        // No view to answer in either: the reply goes nowhere.
        return;
    }
    using Outcome = ChatterfoldPreviewFileRequestHandler::Outcome;
    const Outcome outcome = m_files ? m_files->handleFileRequest(message.body, m_view) : Outcome::writeFailed;
    switch (outcome) {
    case Outcome::invalidPayload:
        reply(message.requestId, false, ChatterfoldBridgeError::invalidPayload);
        return;
    case Outcome::writeFailed:
        reply(message.requestId, false, ChatterfoldBridgeError::writeFailed);
        return;
    case Outcome::written:
        break;
    }
    const QString action = message.body.value(QLatin1String("action")).toString();
    if (action == QLatin1String("share_card"))
        emit interactionReported(toString(ChatterfoldPreviewTelemetryAction::share));
    else if (action == QLatin1String("share_all"))
        emit interactionReported(toString(ChatterfoldPreviewTelemetryAction::shareAll));
    reply(message.requestId, true, std::nullopt);
}

void ChatterfoldPreviewBridge::reply(
    const std::optional<QString> &requestId, bool ok, std::optional<ChatterfoldBridgeError> error)
{
    const std::optional<QString> script = ChatterfoldBridgeReply::script(requestId, ok, error);
    if (script && m_view && m_runScript)
        m_runScript(*script);
}

} // namespace zarvo
