#pragma once

#include "models/BabysitterOutcome.h"

#include <QString>
#include <optional>

namespace zarvo {

// One outcome as counted into a sitter's statistics. Timestamps are kept as stored.
struct BabysitterOutcomeRecord {
    QString id;
    QString requestID;
    std::optional<QString> outreachID;
    BabysitterOutcome outcome = BabysitterOutcome::asked;
    std::optional<QString> askedAt;
    std::optional<QString> resolvedAt;
    std::optional<double> responseSeconds;
    QString recordedAt;

    friend bool operator==(const BabysitterOutcomeRecord &, const BabysitterOutcomeRecord &) = default;
};

} // namespace zarvo
