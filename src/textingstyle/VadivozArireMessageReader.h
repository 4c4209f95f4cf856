#pragma once

#include "textingstyle/VadivozArireResult.h"
#include "textingstyle/VoiceMessage.h"

#include <QByteArray>
#include <QList>
#include <optional>
#include <string_view>

namespace zarvo::VadivozArireBuilder {

// The statement over the Messages database: one row per sent message in one conversation,
// newest first, with the conversation's name and its members' handles; one parameter, the
// row limit.
extern const std::string_view kRecentOutboundStatement;

// The user's most recent sent messages from <storage home>/Library/Messages/chat.db, read
// only, newest first; rows whose text is empty after the rich-text fallback and trimming are
// skipped. Fails with chatDbMissing (the path), sqliteOpen or sqlitePrepare (the engine's
// message). A database that stays busy through the short retry, or a step that fails, fails
// the whole read with sqlitePrepare rather than handing on part of the sample.
[[nodiscard]] VadivozArireResult<QList<VoiceMessage>> loadRecentOutboundMessages(int limit);
[[nodiscard]] VadivozArireResult<QList<VoiceMessage>> loadRecentOutboundMessages(const QString &databasePath, int limit);

// The plain text of an archived attributed string, taken by bytes: after the first
// "NSString", the first 0x01 0x2B pair, then a length (one byte 0x01-0x7F, or 0x81 and
// 16 bits, or 0x82 and 32 bits, little-endian) and that many UTF-8 bytes, trimmed of
// control characters other than tab, line feed and carriage return. Nothing otherwise.
[[nodiscard]] std::optional<QString> decodeAttributedBody(const std::optional<QByteArray> &bytes);

// The comma-joined handle list of a row, each piece trimmed, empty pieces dropped.
[[nodiscard]] QStringList splitHandles(const std::optional<QString> &joined);

// A stored message date by its magnitude: Unix seconds up to 1e8, seconds since 2001 up to
// 1e13, nanoseconds since 2001 above; as seconds since 1970.
[[nodiscard]] double messageDate(qint64 raw);

} // namespace zarvo::VadivozArireBuilder
