#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// One JSON line per failed send attempt in <storage home>/.orrin-mcp/logs/send-failures.log,
// so that failures can be looked into afterwards. The application only appends to the file and
// never reads it back. Each line is written with a single append through the safe log opener
// (no link followed, owner-checked folder, mode 0600), so lines of sends failing at the same
// moment never interleave. Recording never fails towards the caller.
namespace SendFailureLog {

// The source tags of the code paths that send.
inline constexpr const char *kDraftPipelineSource = "draft_pipeline";
inline constexpr const char *kDirectSendSource = "composer_direct";
// The delivery check that follows a direct send.
inline constexpr const char *kDirectSendConfirmSource = "composer_direct-confirm";

struct Entry {
    QString ts; // ISO-8601 UTC with milliseconds and "Z"
    QString platform; // "imessage" or "whatsapp"
    QString handle; // the recipient as the send had it
    QString route; // how the send was addressed, e.g. "group" or "direct"
    QString error; // the raw error text, or "unknown"
    qint64 durationMs = 0;
    QString source; // one of the tags above

    bool operator==(const Entry &) const = default;
};

// <storage home>/.orrin-mcp/logs/send-failures.log, read from the environment on every call.
QString logPath();

// The entry as one compact JSON object with sorted keys ("duration_ms", "error", "handle",
// "platform", "route", "source", "ts"), without the line feed; none when it cannot be encoded.
[[nodiscard]] std::optional<QByteArray> encodeLine(const Entry &entry);

// Appends a record stamped now. An error of none is written as "unknown". The error must not
// carry the message text: the senders strip it from their failures before they return them.
void record(const QString &platform, const QString &handle, const QString &route,
    const std::optional<QString> &error, qint64 durationMs, const QString &source);
// The same with the given time.
void record(const QDateTime &now, const QString &platform, const QString &handle, const QString &route,
    const std::optional<QString> &error, qint64 durationMs, const QString &source);

} // namespace SendFailureLog
} // namespace zarvo
