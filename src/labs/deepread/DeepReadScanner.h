#pragma once

#include "core/LocalCalendar.h"
#include "labs/deepread/DeepReadError.h"
#include "labs/deepread/DeepReadRawMessage.h"
#include "labs/deepread/DeepReadStats.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace zarvo {

// Reads one window of the user's one-to-one history from the Messages database, read-only, in
// one statement and one pass, and reduces every text on the spot to its counts and flags: no
// body is kept, logged or passed on. Only the plain text column is read; chats with exactly one
// participant handle are kept; message kinds, services and reactions are not filtered.
// Blocking: call it on a worker thread. Each call opens and closes its own connection.
class DeepReadScanner {
public:
    // The Messages database of the storage home (what the Messages pane reads).
    DeepReadScanner();
    explicit DeepReadScanner(QString databasePath);

    [[nodiscard]] const QString &databasePath() const { return m_path; }

    // The statistics of the window of `windowDays` days ending at `now`.
    [[nodiscard]] DeepReadResult<DeepReadStats> scan(
        int windowDays, const QDateTime &now, const LocalCalendar &calendar = LocalCalendar::current()) const;
    // The raw messages of that window in the database's chat-then-date order.
    [[nodiscard]] DeepReadResult<QList<DeepReadRawMessage>> read(int windowDays, const QDateTime &now) const;

    // The lower bound bound to the statement: nanoseconds since 2001-01-01T00:00:00Z of the
    // window's start, rounded half away from zero.
    [[nodiscard]] static qint64 windowStart(int windowDays, const QDateTime &now);

    static constexpr const char *kStatement = "SELECT cmj.chat_id, m.date, m.is_from_me, m.text\n"
                                              "FROM message m\n"
                                              "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
                                              "WHERE m.date >= ?\n"
                                              "  AND (\n"
                                              "    SELECT COUNT(*)\n"
                                              "    FROM chat_handle_join chj\n"
                                              "    WHERE chj.chat_id = cmj.chat_id\n"
                                              "  ) = 1\n"
                                              "ORDER BY cmj.chat_id, m.date";

private:
    QString m_path;
};

} // namespace zarvo
