#pragma once

#include "console/HistoryFeedItem.h"
#include "models/Draft.h"
#include "models/DraftList.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QTimeZone>
#include <optional>

namespace zarvo {

class Clock;

// Builds the History feed, newest first, from the sent drafts, the iMessage send audit log, the
// WhatsApp service's audit database, the MCP activity log and the MCP servers' last-invocation
// files under a home folder. Reads everything afresh on every call, read-only, and keeps nothing;
// safe to call on any thread, several calls at once included. Never fails: a source that cannot
// be read gives no rows, a damaged record is skipped.
namespace HistoryFeedLoader {

inline constexpr qint64 kTailBytes = 262144;
inline constexpr int kWhatsAppRowLimit = 200;

// How the absolute times of the rows are written; the defaults are the user's.
struct Formatting {
    const Clock *clock = nullptr; // "Today" and "Yesterday" are read against it; null: system clock
    QLocale locale;
    QTimeZone zone = QTimeZone::systemTimeZone();
};

[[nodiscard]] QList<HistoryFeedItem> load(
    const QString &home, const DraftList &drafts, int limit, const Formatting &formatting = {});

// Pieces of the feed, for tests.
// The end of a regular file: at most maxBytes, without a partial first line when cut, or
// nothing when it cannot be read or is not valid UTF-8.
[[nodiscard]] std::optional<QString> tailText(const QString &path, qint64 maxBytes);
// "send_message" -> "Send Message"; underscores only -> "".
[[nodiscard]] QString humanToolName(const QString &tool);
// "15551234567@s.whatsapp.net" -> "+1 555-123-4567"; group ids stay as they are.
[[nodiscard]] QString prettyWhatsAppHandle(const QString &handle);
// RFC 3339 with or without fractional seconds.
[[nodiscard]] std::optional<QDateTime> parseISO(const QString &text);

} // namespace HistoryFeedLoader
} // namespace zarvo
