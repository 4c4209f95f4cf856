#pragma once

#include "models/DecodeResult.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// How far a multi-part iMessage send has come, written back after each part.
struct DraftDeliveryProgress {
    qint64 completed_attachment_count = 0; // delivered attachments, counted from the first
    bool body_sent = false;
    // The part whose delivery is unclear after a failed or interrupted send: "body" or
    // "attachment:<n>". A draft with it set is not sent again.
    std::optional<QString> ambiguous_part;

    bool operator==(const DraftDeliveryProgress &) const = default;

    static DecodeResult<DraftDeliveryProgress> fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

} // namespace zarvo
