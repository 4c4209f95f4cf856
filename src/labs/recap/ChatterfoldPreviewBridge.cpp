/*
 * Handles the messages the story page posts: it decodes each one, reports telemetry as a signal,
 * and passes file requests to the handler with a callback that answers in the page. The answer can
 * arrive after the view has changed, so the callback compares the view it started with against the
 * current one. setWebView() has to be called before file requests can be served; telemetry works
 * without it.
 */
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
    // A null view also drops the runner, along with whatever it captured. If the view is destroyed
    // instead, m_view clears itself but the runner stays, which is why reply() tests both.
    m_runScript = view ? std::move(runScript) : ScriptRunner {};
}

void ChatterfoldPreviewBridge::postMessage(const QJsonValue &body)
{
    const ChatterfoldBridgeMessage message = ChatterfoldBridgeMessage::decode(body);
    switch (message.kind) {
    case ChatterfoldBridgeMessage::Kind::ignored:
        return;
    case ChatterfoldBridgeMessage::Kind::telemetry:
        // The decoder fills the telemetry value for this kind, and the dereference relies on that.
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
    // Action and request id are copied out because the callback may run after this message is
    // gone.
    const QString action = message.body.value(QLatin1String("action")).toString();
    const std::optional<QString> requestId = message.requestId;
    QPointer<ChatterfoldPreviewBridge> self(this);
    QPointer<QObject> view(m_view);
    auto answer = [self, view, requestId, action](Outcome outcome) {
        // A page replaced or a view gone meanwhile gets no answer.
        if (!self || !view || self->m_view != view)
            return;
        switch (outcome) {
        case Outcome::invalidPayload:
            self->reply(requestId, false, ChatterfoldBridgeError::invalidPayload);
            return;
        case Outcome::writeFailed:
            self->reply(requestId, false, ChatterfoldBridgeError::writeFailed);
            return;
        case Outcome::written:
            break;
        }
        // Sharing from the page counts as an interaction just once the file is written; a failed
        // write returned above. Exports report no telemetry and emit exportWritten() instead.
        if (action == QLatin1String("share_card"))
            emit self->interactionReported(toString(ChatterfoldPreviewTelemetryAction::share));
        else if (action == QLatin1String("share_all"))
            emit self->interactionReported(toString(ChatterfoldPreviewTelemetryAction::shareAll));
        self->reply(requestId, true, std::nullopt);
        if (action == QLatin1String("export_card") || action == QLatin1String("export_all"))
            emit self->exportWritten();
    };
    // With no handler the page still gets a reply, a write failure, instead of waiting for one
    // that never comes.
    if (!m_files) {
        answer(Outcome::writeFailed);
        return;
    }
    m_files->handleFileRequest(message.body, m_view, std::move(answer));
}

void ChatterfoldPreviewBridge::reply(
    const std::optional<QString> &requestId, bool ok, std::optional<ChatterfoldBridgeError> error)
{
    // The script is optional: when none is built for this reply, nothing is run in the page.
    const std::optional<QString> script = ChatterfoldBridgeReply::script(requestId, ok, error);
    if (script && m_view && m_runScript)
        m_runScript(*script);
}

} // namespace zarvo
