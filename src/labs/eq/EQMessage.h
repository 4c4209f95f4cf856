#pragma once

#include <QDateTime>
#include <QString>

namespace zarvo {

// One readable message of a thread.
struct EQMessage {
    qint64 id = 0; // the message's row id
    bool fromMe = false;
    QString body; // never empty, trimmed
    QDateTime sentAt;

    bool operator==(const EQMessage &) const = default;
};

} // namespace zarvo
