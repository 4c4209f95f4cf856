#pragma once

#include <QString>

namespace zarvo {

// An existing group chat of the Messages database: its ROWID and guid.
struct IMessageResolvedGroup {
    qint64 chatID = 0;
    QString chatGUID;

    friend bool operator==(const IMessageResolvedGroup &, const IMessageResolvedGroup &) = default;
};

} // namespace zarvo
