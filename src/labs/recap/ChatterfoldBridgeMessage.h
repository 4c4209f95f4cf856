#pragma once

#include "labs/recap/ChatterfoldPreviewTelemetryAction.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace zarvo {

// One message the story page posted to the application, sorted by its shape. The page may send
// anything; every shape falls into one of three kinds:
//   - a file request: an object whose "action" is "share_card", "share_all", "export_card" or
//     "export_all" (its other keys are checked by whoever writes the file); `requestId` is the
//     page's "requestId" when that is a string;
//   - telemetry: a bare string, or an object whose "action" is a string, naming one of the
//     telemetry actions;
//   - ignored: everything else (other texts, numbers, arrays, null, objects without a string
//     "action"). Nothing is answered.
struct ChatterfoldBridgeMessage {
    enum class Kind { fileRequest, telemetry, ignored };

    Kind kind = Kind::ignored;
    QJsonObject body; // the request, for a file request
    std::optional<QString> requestId; // for a file request
    std::optional<ChatterfoldPreviewTelemetryAction> telemetry; // for telemetry

    [[nodiscard]] static ChatterfoldBridgeMessage decode(const QJsonValue &body);
    // Whether the text is one of the four file actions.
    [[nodiscard]] static bool isFileAction(const QString &action);
};

} // namespace zarvo
