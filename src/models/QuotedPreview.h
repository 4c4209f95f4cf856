#pragma once

#include "models/DecodeResult.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// The transcript message a draft replies to, as shown above the draft.
struct QuotedPreview {
    std::optional<QString> message_id;
    std::optional<QString> body;
    bool from_me = false;
    std::optional<QString> sender_name;

    bool operator==(const QuotedPreview &) const = default;

    static DecodeResult<QuotedPreview> fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

} // namespace zarvo
