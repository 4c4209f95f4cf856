#pragma once

#include "models/BabysitterContactSnapshot.h"
#include "models/BabysitterStats.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// One sitter of the roster, identified by its contact's key, with the handle the user chose
// for them (empty or none: the contact's own best handle). Timestamps are kept as stored.
struct BabysitterProfile {
    BabysitterContactSnapshot contact;
    std::optional<QString> preferredHandle;
    QString rate {};
    // At most 12, trimmed, none empty, none equal ignoring case.
    QStringList tags {};
    QString notes {};
    // The position in the roster order, from 0.
    qint64 defaultRank = 0;
    bool isActive = true;
    BabysitterStats stats {};
    QString createdAt {};
    QString updatedAt {};

    [[nodiscard]] const QString &id() const { return contact.canonicalKey; }
    // The handle asks go to: the chosen one when not empty, else the contact's best handle.
    [[nodiscard]] QString sitterHandle() const
    {
        return preferredHandle && !preferredHandle->isEmpty() ? *preferredHandle : contact.bestHandle;
    }
    friend bool operator==(const BabysitterProfile &, const BabysitterProfile &) = default;
};

} // namespace zarvo
