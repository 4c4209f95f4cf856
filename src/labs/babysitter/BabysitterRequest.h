#pragma once

#include "labs/babysitter/BabysitterOutreach.h"
#include "labs/babysitter/BabysitterStatus.h"
#include "models/BabysitterContactSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// One babysitting request: the sitters in the order they are asked, who is being asked now,
// and the asks made so far. Timestamps are kept as stored.
struct BabysitterRequest {
    QString id;
    BabysitterRequestStatus status = BabysitterRequestStatus::draft;
    QString startsAt;
    QString endsAt;
    QString note;
    std::optional<BabysitterContactSnapshot> partner;
    QStringList orderedSitterIDs;
    qint64 currentIndex = 0;
    // 30, 120 or 240.
    qint64 replyTimeoutMinutes = 30;
    QList<BabysitterOutreach> outreaches;
    QString createdAt;
    QString updatedAt;

    friend bool operator==(const BabysitterRequest &, const BabysitterRequest &) = default;
};

} // namespace zarvo
