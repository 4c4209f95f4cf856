/*
 * Sorts a JSON body into a file request, a telemetry action or a message left at its defaults. The
 * action is the body itself when it is a string, else the object's "action" text.
 */
#include "labs/recap/ChatterfoldBridgeMessage.h"

namespace zarvo {

bool ChatterfoldBridgeMessage::isFileAction(const QString &action)
{
    return action == QLatin1String("share_card") || action == QLatin1String("share_all")
        || action == QLatin1String("export_card") || action == QLatin1String("export_all");
}

ChatterfoldBridgeMessage ChatterfoldBridgeMessage::decode(const QJsonValue &body)
{
    ChatterfoldBridgeMessage message;
    QString text;
    if (body.isString()) {
        text = body.toString();
    } else if (body.isObject()) {
        const QJsonObject object = body.toObject();
        const QJsonValue action = object.value(QLatin1String("action"));
        if (!action.isString())
            return message;
        text = action.toString();
        // Tested only for objects, so a bare string "share_all" goes to the telemetry lookup
        // instead and never becomes a file request.
        if (isFileAction(text)) {
            message.kind = Kind::fileRequest;
            message.body = object;
            const QJsonValue id = object.value(QLatin1String("requestId"));
            // A requestId that is not a string is left unset, but the request still counts.
            if (id.isString())
                message.requestId = id.toString();
            return message;
        }
    } else {
        return message;
    }
    message.telemetry = chatterfoldPreviewTelemetryActionFromString(text);
    // An unmatched text leaves the kind untouched.
    if (message.telemetry)
        message.kind = Kind::telemetry;
    return message;
}

} // namespace zarvo
