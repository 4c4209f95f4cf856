#pragma once

#include "labs/babysitter/BabysitterRequest.h"
#include "models/BabysitterProfile.h"

#include <QList>

namespace zarvo {

// The whole Babysitter document: the roster and every request, newest first.
struct BabysitterDatabase {
    qint64 schemaVersion = 1;
    QList<BabysitterProfile> profiles;
    QList<BabysitterRequest> requests;

    friend bool operator==(const BabysitterDatabase &, const BabysitterDatabase &) = default;
};

} // namespace zarvo
