/*
 * Plain value record of one ask: it starts staged, with its optional fields unset, so a missing
 * time or outcome stays distinct from an empty or zero one.
 */
#pragma once

#include "labs/babysitter/BabysitterMessageTarget.h"
#include "labs/babysitter/BabysitterStatus.h"
#include "models/BabysitterOutcome.h"

#include <QString>
#include <optional>

namespace zarvo {

// One ask to one sitter of a request. Timestamps are kept as stored.
struct BabysitterOutreach {
    QString id;
    QString sitterID;
    BabysitterOutreachStatus status = BabysitterOutreachStatus::staged;
    std::optional<BabysitterMessageTarget> target;
    std::optional<QString> draftID;
    std::optional<QString> stagedAt;
    std::optional<QString> sentAt;
    std::optional<QString> deadlineAt;
    std::optional<QString> resolvedAt;
    std::optional<double> responseSeconds;
    std::optional<BabysitterOutcome> outcome;

    // Compares every field, so records differing only in a timestamp's text are unequal.
    friend bool operator==(const BabysitterOutreach &, const BabysitterOutreach &) = default;
};

} // namespace zarvo
