#pragma once

#include "conversations/RecentComposeThread.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace zarvo::testing {

// A fixed day on which fixture dates are given as minutes after midnight UTC.
inline QDateTime at(int minutes)
{
    return QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(minutes) * 60);
}

// A thread with the given id and last-message time (minutes after midnight; none = no date).
inline RecentComposeThread thread(const QString &id, std::optional<int> minutes,
    Platform platform = Platform::IMessage, const QString &handle = QString())
{
    RecentComposeThread t;
    t.id = id;
    t.platform = platform;
    t.handle = handle.isEmpty() ? id + QStringLiteral("@example.com") : handle;
    t.title = id;
    if (minutes)
        t.lastMessageDate = at(*minutes);
    return t;
}

inline QStringList ids(const QList<RecentComposeThread> &threads)
{
    QStringList out;
    for (const RecentComposeThread &t : threads)
        out.append(t.id);
    return out;
}

} // namespace zarvo::testing
