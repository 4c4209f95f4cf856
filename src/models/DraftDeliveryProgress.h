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
    // The application's proof that it wrote this record for this draft as it stands (base64 of an
    // HMAC over the draft's id, its payload digest and the three fields above). A record without a
    // valid one was written by someone else and says nothing about what went out.
    std::optional<QString> record_tag;

    bool operator==(const DraftDeliveryProgress &) const = default;

    static DecodeResult<DraftDeliveryProgress> fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

} // namespace zarvo
