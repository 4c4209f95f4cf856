#pragma once

#include "conversations/RecentComposeThread.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace zarvo {

// A warm copy of the conversation list's rows, so the Messages pane can show them at once when
// it opens. Fixed when made.
struct RecentThreadsCache {
    // The rows last loaded for the list, not yet folded by person.
    QList<RecentComposeThread> threads;
    // The databases' change fingerprint taken before those rows were read: a change that lands
    // during the read makes the next comparison fail, so it is never missed.
    QString fingerprint;
    bool includedWhatsApp = false;
    QDateTime loadedAt;

    bool operator==(const RecentThreadsCache &) const = default;
};

} // namespace zarvo
