#pragma once

#include <QDateTime>
#include <QString>

namespace zarvo {

// One person a report can be about: one one-to-one thread of the Messages database.
struct EQPerson {
    qint64 id = 0; // the chat's row id, the identity
    QString displayName; // never empty
    QString handle; // trimmed
    int messageCount = 0; // readable messages of the thread
    QDateTime lastMessageAt; // the newest readable message

    bool operator==(const EQPerson &) const = default;
};

} // namespace zarvo
