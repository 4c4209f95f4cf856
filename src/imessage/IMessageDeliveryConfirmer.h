#pragma once

#include "core/AppStoragePaths.h"

#include <QString>
#include <optional>

namespace zarvo {

// Reads back what Messages recorded for the newest message this Mac sent to a handle, so that a
// send can be checked after it left. Each call opens and closes its own read-only connection;
// safe to use from any thread.
class IMessageDeliveryConfirmer {
public:
    // The status columns of one sent message.
    struct Outcome {
        std::optional<QString> service; // the message's service, none when NULL
        qint64 errorCode = 0; // its error code, 0 for none
        bool delivered = false;
        bool sent = false;

        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    static constexpr int kRowLimit = 25;

    // The database file; by default <storage home>/Library/Messages/chat.db as it is now.
    explicit IMessageDeliveryConfirmer(QString dbPath = AppStoragePaths::messagesDatabasePath());

    [[nodiscard]] const QString &dbPath() const { return m_dbPath; }

    // Among the newest kRowLimit messages sent from this Mac at or after `sinceNanos`
    // (nanoseconds since 2001-01-01 UTC), the newest one whose handle has the same contact key
    // as `handle`. Nothing when the handle has no key, none of those rows matches, or the
    // database is missing or cannot be read.
    [[nodiscard]] std::optional<Outcome> latestOutbound(const QString &handle, qint64 sinceNanos) const;

private:
    QString m_dbPath;
};

} // namespace zarvo
