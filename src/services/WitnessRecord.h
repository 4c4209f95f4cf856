#pragma once

#include "services/ChatDbAccessState.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

class Clock;

// The last tool call an MCP server recorded in its witness file
// (~/.orrin-mcp/last_invocation_<transport>.json), validated.
struct WitnessRecord {
    QString tool;
    QDateTime ts;
    qint32 pid = 0;
    QString writerPath;
    std::optional<ChatDbAccessState> chatDbAccess;

    bool operator==(const WitnessRecord &) const = default;

    // Decodes a witness file's bytes: a JSON object with "tool" and "ts" (ISO-8601 text, with or
    // without fractional seconds), "pid" (an integer that fits 32 bits) and "writer_path", and
    // optionally "chatdb_access" ("ok", "permission_denied", "not_found", any other word
    // meaning unknown). Nothing for a missing key, a wrong type, a time more than 5 s ahead of
    // `now`, or, with the staleness gate, more than 600 s behind it.
    [[nodiscard]] static std::optional<WitnessRecord> decode(
        QByteArrayView bytes, const QDateTime &now, bool applyStalenessGate);

    static constexpr qint64 kFutureToleranceSeconds = 5;
    static constexpr qint64 kStalenessSeconds = 600;
    static constexpr qint64 kMaxFileBytes = 64 * 1024;
};

} // namespace zarvo
