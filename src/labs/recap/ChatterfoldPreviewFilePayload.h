#pragma once

#include "labs/recap/ChatterfoldPreviewFileAction.h"
#include "labs/recap/ChatterfoldPreviewFileError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>
#include <variant>

namespace zarvo {

// One card PNG to share or save, as the page sends it through the script bridge or as the
// toolbar's native path builds it.
struct ChatterfoldPreviewFilePayload {
    static constexpr qsizetype kMaxBytes = 26'214'400; // 25 MiB decoded
    // The longest standard Base64 text whose bytes can still fit: longer texts are refused before
    // any decoding.
    static constexpr qsizetype kMaxBase64Length = (kMaxBytes + 2) / 3 * 4;
    static constexpr qsizetype kMaxFilenameLength = 140;

    ChatterfoldPreviewFileAction action = ChatterfoldPreviewFileAction::exportCard;
    std::optional<QString> requestID; // the page's id for the reply; none on the native path
    QString filename;
    QString mimeType = QStringLiteral("image/png");
    QByteArray data;

    bool operator==(const ChatterfoldPreviewFilePayload &) const = default;

    using Parsed = std::variant<ChatterfoldPreviewFilePayload, ChatterfoldPreviewFileError>;

    // Reads a script-message body: an object with "action", "filename", "mimeType", "base64" and
    // an optional "requestId"; the first failing check gives the error.
    [[nodiscard]] static Parsed fromMessageBody(const QJsonValue &body);
    [[nodiscard]] static Parsed fromMessageBody(const QJsonObject &body) { return fromMessageBody(QJsonValue(body)); }
    [[nodiscard]] static Parsed fromMessageBody(const QVariant &body);

    // Not empty, at most 140 characters, a bare name (no folder, no ".."), ending in ".png" in
    // any letter case, and made only of ASCII letters, digits, ".", "_" and "-".
    [[nodiscard]] static bool isSafePNGFilename(const QString &name);
};

} // namespace zarvo
