#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// One JSON line per successful iMessage direct send (text or file) in
// <storage home>/.orrin-mcp/send-audit.log, so that what left the Mac from the composer can be
// accounted for afterwards. A line names the send's lock id, the recipient, the service and the
// SHA-256 of what was sent, never the message text itself. The application only appends; nothing
// trims or reads the file.
//
// Each line is written with one append through the safe log opener (no link followed, a folder
// owned by the user, mode 0600), so lines of sends finishing at the same moment never interleave
// and a link planted in place of the log redirects nothing. Recording never fails towards the
// caller: a line that cannot be written is dropped.
namespace SendAuditLog {

struct Entry {
    qint64 tsMs = 0; // milliseconds since 1970-01-01 00:00 UTC
    QString draftId; // the lock id of the send
    QString toHandle; // the target's handle, also when the message went by chat GUID
    QString bodySha256; // lowercase hex SHA-256 of the text sent (or of the file's stand-in text)
    QString service; // "iMessage", "RCS" or "SMS"

    bool operator==(const Entry &) const = default;
};

// <storage home>/.orrin-mcp/send-audit.log, read from the environment on every call.
[[nodiscard]] QString logPath();

// Lowercase hexadecimal SHA-256 of the text's UTF-8 bytes (64 characters).
[[nodiscard]] QString bodySHA256(const QString &text);

// The text a file send is audited as: "[attachment] " and the file's last path component.
[[nodiscard]] QString attachmentAuditText(const QString &filePath);

// The entry as one compact JSON object with the keys ts, draft_id, to_handle, body_sha256 and
// service, without the line feed; none when it cannot be encoded.
[[nodiscard]] std::optional<QByteArray> encodeLine(const Entry &entry);

// Appends the line of one send at `now`: the body is hashed here and not kept; a service of
// none is written as "iMessage". Creates <storage home>/.orrin-mcp (mode 0700) when missing.
void append(const QDateTime &now, const QString &sendId, const QString &toHandle, const QString &body,
    const std::optional<QString> &service);

} // namespace SendAuditLog
} // namespace zarvo
