#pragma once

#include <QString>

namespace zarvo {

// An existing one-to-one chat of the Messages database: its ROWID and guid.
struct IMessageResolvedChat {
    qint64 chatID = 0;
    QString chatGUID;

    friend bool operator==(const IMessageResolvedChat &, const IMessageResolvedChat &) = default;
};

} // namespace zarvo
