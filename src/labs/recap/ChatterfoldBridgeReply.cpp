#include "labs/recap/ChatterfoldBridgeReply.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zarvo {

QString toString(ChatterfoldBridgeError error)
{
    switch (error) {
    case ChatterfoldBridgeError::invalidPayload:
        return QStringLiteral("invalid_payload");
    case ChatterfoldBridgeError::missingWebView:
        return QStringLiteral("missing_webview");
    case ChatterfoldBridgeError::writeFailed:
        return QStringLiteral("writeFailed");
    }
    return {};
}

namespace ChatterfoldBridgeReply {

std::optional<QString> script(
    const std::optional<QString> &requestId, bool ok, std::optional<ChatterfoldBridgeError> error)
{
    if (!requestId)
        return std::nullopt;
    QJsonObject reply { { QStringLiteral("requestId"), *requestId }, { QStringLiteral("ok"), ok } };
    if (error)
        reply.insert(QStringLiteral("error"), toString(*error));
    // The serializer escapes quotes, backslashes and control characters, so whatever the page put
    // into its id stays a string literal of the script.
    const QByteArray json = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    if (json.isEmpty())
        return std::nullopt;
    return QStringLiteral("window.__lumaroChatterfoldNativeResult?.(") + QString::fromUtf8(json) + QStringLiteral(");");
}

} // namespace ChatterfoldBridgeReply

} // namespace zarvo
