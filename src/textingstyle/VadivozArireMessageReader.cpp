/*
 * Reads the user's sent messages from the Messages SQLite database and turns each row into a
 * VoiceMessage with a usable text, a Unix date and a conversation name. loadRecentOutboundMessages
 * opens the file read-only, runs the one statement and passes each row to decodeRow, which relies
 * on the order of the selected columns. The small decoding functions handle the stored forms of
 * text, date and handles. A busy database restarts the whole read, and the list is handed out only
 * after the statement has run to its end.
 */
#include "textingstyle/VadivozArireMessageReader.h"

#include "conversations/AttributedBodyDecoder.h"
#include "conversations/ContactNameResolver.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"

#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace zarvo::VadivozArireBuilder {

// The handle joins give one row per participant, and the grouping folds them back into one row per
// message and chat; a message joined to two chats appears twice. The left joins keep chats without
// handles, with a null list and a count of 0. decodeRow reads the columns by position, 0 to 6, so
// the two must change together. The limit applies before decodeRow drops empty texts, so fewer
// messages than the limit may come back.
const std::string_view kRecentOutboundStatement = "SELECT m.date,\n"
                                                  "       m.text,\n"
                                                  "       m.attributedBody,\n"
                                                  "       cmj.chat_id,\n"
                                                  "       c.display_name,\n"
                                                  "       GROUP_CONCAT(h.id, ', '),\n"
                                                  "       COUNT(DISTINCT h.id)\n"
                                                  "FROM message m\n"
                                                  "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
                                                  "JOIN chat c ON c.ROWID = cmj.chat_id\n"
                                                  "LEFT JOIN chat_handle_join chj ON chj.chat_id = cmj.chat_id\n"
                                                  "LEFT JOIN handle h ON h.ROWID = chj.handle_id\n"
                                                  "WHERE m.is_from_me = 1\n"
                                                  "  AND (\n"
                                                  "    (m.text IS NOT NULL AND length(trim(m.text)) > 0)\n"
                                                  "    OR m.attributedBody IS NOT NULL\n"
                                                  "  )\n"
                                                  "GROUP BY m.ROWID, cmj.chat_id\n"
                                                  "ORDER BY m.date DESC\n"
                                                  "LIMIT ?";

namespace {

// Messages is written while we read it: a busy or locked database is retried briefly (the
// waits add up to well under a tenth of a second) before the read gives up.
constexpr std::chrono::milliseconds kBusyRetryDelays[]
    = { std::chrono::milliseconds(5), std::chrono::milliseconds(15), std::chrono::milliseconds(40) };

// 31 years with 8 leap days are 11323 days of 86400 seconds.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

// SQLite keeps the primary code in the low byte of an extended one: SQLITE_BUSY_SNAPSHOT is 517,
// and 517 & 0xff is 5, SQLITE_BUSY.
bool isBusy(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isTrimmedControl(char32_t c)
{
    return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F);
}

// The name a conversation is shown under when it has none of its own, made once per chat: every
// row of a chat carries the same participants.
using ChatLabels = QHash<qint64, QString>;

// Gives nothing for a row without usable text, which the caller skips without treating it as an
// error. The archived body is decoded only when the plain text column is null or empty.
std::optional<VoiceMessage> decodeRow(const SqliteStatement &row, const ContactNameResolver &names, ChatLabels &labels)
{
    std::optional<QString> text = row.columnText(1);
    if (!text || text->isEmpty())
        text = decodeAttributedBody(row.columnBlob(2)).value_or(QString());
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    VoiceMessage message;
    message.date = messageDate(row.columnInt64(0));
    message.text = trimmed;
    message.chatID = row.columnInt64(3);
    message.participantHandles = splitHandles(row.columnText(5));
    const qint64 distinct = row.columnInt64(6);
    // A count of 0, for a chat without handles, is raised to 1, and a huge count is capped before
    // it is narrowed to int.
    message.participantCount = distinct >= 2 ? int(std::min<qint64>(distinct, std::numeric_limits<int>::max())) : 1;

    const QString ownName = row.columnText(4).value_or(QString()).trimmed();
    if (!ownName.isEmpty()) {
        message.displayName = ownName;
    } else if (const auto known = labels.constFind(message.chatID); known != labels.cend()) {
        message.displayName = *known;
    } else {
        // Reached once per unnamed chat; later rows take the stored label. When no label can be
        // resolved the chat id names it, as in "Conversation 42".
        const QStringList resolved = names.resolvedLabels(message.participantHandles);
        message.displayName = resolved.isEmpty() ? QStringLiteral("Conversation ") + QString::number(message.chatID)
                                                 : ContactNameResolver::compactLabel(resolved, 2);
        labels.insert(message.chatID, message.displayName);
    }
    return message;
}

} // namespace

// The size of the number tells its unit. 700000000 is taken as seconds since 2001 and gives
// 1678307200; 700000000000000000 is taken as nanoseconds, is first divided down to 700000000 and
// gives the same. Judging by magnitude lets negative dates follow the same ranges.
double messageDate(qint64 raw)
{
    const double value = double(raw);
    const double magnitude = std::fabs(value);
    if (magnitude <= 100000000.0)
        return value;
    if (magnitude <= 10000000000000.0)
        return value + kSecondsFrom1970To2001;
    return value / 1000000000.0 + kSecondsFrom1970To2001;
}

// Trims by code point, and the second loop stops at begin, so a text made up of control characters
// gives an empty string rather than nothing. decodeRow then drops that row.
std::optional<QString> decodeAttributedBody(const std::optional<QByteArray> &blob)
{
    const std::optional<QString> decoded = AttributedBodyDecoder::decodeUntrimmed(blob);
    if (!decoded)
        return std::nullopt;
    const QString &text = *decoded;
    const QList<uint> points = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = points.size();
    while (begin < end && isTrimmedControl(points[begin]))
        ++begin;
    while (end > begin && isTrimmedControl(points[end - 1]))
        --end;
    if (begin == 0 && end == points.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()) + begin, end - begin);
}

// GROUP_CONCAT joins with a comma and a space, so pieces after the first start with a space that
// has to go: "a, , b" gives "a" and "b".
QStringList splitHandles(const std::optional<QString> &joined)
{
    if (!joined)
        return {};
    const QString trimmed = joined->trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList handles;
    for (const QString &piece : trimmed.split(QLatin1Char(','))) {
        const QString handle = piece.trimmed();
        if (!handle.isEmpty())
            handles.append(handle);
    }
    return handles;
}

VadivozArireResult<QList<VoiceMessage>> loadRecentOutboundMessages(int limit)
{
    return loadRecentOutboundMessages(AppStoragePaths::messagesDatabasePath(), limit);
}

VadivozArireResult<QList<VoiceMessage>> loadRecentOutboundMessages(const QString &path, int limit)
{
    using Result = VadivozArireResult<QList<VoiceMessage>>;
    // Checked ahead of the open so that a missing file is reported as its own kind of error, with
    // the path, and not as a failed open.
    if (!QFileInfo::exists(path))
        return Result::failure({ VadivozArireError::Kind::ChatDbMissing, path });

    SqliteResult<SqliteDatabase> opened = SqliteDatabase::openReadOnly(path);
    if (!opened)
        return Result::failure({ VadivozArireError::Kind::SqliteOpen,
            opened.error().message.isEmpty() ? QStringLiteral("unknown error") : opened.error().message });
    SqliteDatabase &db = *opened;

    const ContactNameResolver names = ContactNameResolver::load();
    // Runs at most four times: attempts 0 to 2 may wait 5, 15 and 40 ms and start over, and
    // attempt 3 has to succeed or fail. canRetry also keeps the index inside the delay table.
    // Contact names are loaded before the loop, so a retry does not load them again.
    for (std::size_t attempt = 0;; ++attempt) {
        const bool canRetry = attempt < std::size(kBusyRetryDelays);
        SqliteResult<SqliteStatement> statement = db.prepare(kRecentOutboundStatement);
        if (!statement) {
            if (isBusy(statement.error().code) && canRetry) {
                std::this_thread::sleep_for(kBusyRetryDelays[attempt]);
                continue;
            }
            return Result::failure({ VadivozArireError::Kind::SqlitePrepare, statement.error().message });
        }
        // SQLite numbers parameters from 1, unlike columns, which start at 0. A negative limit
        // means no limit to SQLite.
        if (!statement->bindInt(1, limit))
            return Result::failure({ VadivozArireError::Kind::SqlitePrepare, statement->lastError().message });

        // Declared inside the loop so that each attempt starts empty; rows gathered before a busy
        // step would otherwise appear twice after the retry.
        QList<VoiceMessage> messages;
        ChatLabels labels;
        SqliteStatement::StepResult step;
        while ((step = statement->step()) == SqliteStatement::StepResult::Row) {
            if (std::optional<VoiceMessage> message = decodeRow(*statement, names, labels))
                messages.append(std::move(*message));
        }
        if (step == SqliteStatement::StepResult::Done)
            return Result::success(std::move(messages));
        const SqliteError failure = statement->lastError();
        if (isBusy(failure.code) && canRetry) {
            std::this_thread::sleep_for(kBusyRetryDelays[attempt]);
            continue;
        }
        // A sample cut short by a failing step would overwrite good profiles with the
        // numbers of a fraction of the messages: the read fails instead.
        return Result::failure({ VadivozArireError::Kind::SqlitePrepare, failure.message });
    }
}

} // namespace zarvo::VadivozArireBuilder
