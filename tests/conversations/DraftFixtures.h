#pragma once

#include "ThreadFixtures.h"
#include "models/Draft.h"
#include "models/DraftList.h"

#include <QStringList>
#include <optional>

namespace zarvo::testing {

// The time text of `at(minutes)`.
inline QString stamp(int minutes)
{
    return at(minutes).toString(Qt::ISODate);
}

// A pending draft staged at the given minute (none: an unreadable staging time).
inline Draft draft(const QString &id, const QString &toHandle, std::optional<int> stagedMinute,
    Platform platform = Platform::IMessage, std::optional<qint64> threadID = std::nullopt)
{
    Draft d;
    d.id = id;
    d.to_handle = toHandle;
    d.body = QStringLiteral("body of ") + id;
    d.staged_at = stagedMinute ? stamp(*stagedMinute) : QStringLiteral("not a date");
    if (platform == Platform::WhatsApp)
        d.platform = platform;
    d.in_reply_to_thread_id = threadID;
    return d;
}

inline QStringList draftIds(const DraftList &drafts)
{
    QStringList out;
    for (const Draft &d : drafts)
        out.append(d.id);
    return out;
}

} // namespace zarvo::testing
