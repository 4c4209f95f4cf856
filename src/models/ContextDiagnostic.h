#pragma once

#include "models/DecodeResult.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// How a stager's lookup of a draft's transcript context went. It comes in two JSON shapes: an
// object, or a bare status string; a value is written back in the shape it was read in.
struct ContextDiagnostic {
    enum class WireShape { Structured, Compact };

    QString status;
    std::optional<QString> canonical_recipient;
    QList<qint64> matched_handle_ids;
    std::optional<qint64> chat_id;
    qint64 message_count = 0;
    std::optional<QString> error;
    WireShape wireShape = WireShape::Structured;

    bool operator==(const ContextDiagnostic &) const = default;

    // One English sentence for the status, shown in the staged-draft review.
    QString humanExplanation() const;

    // A bare string is a compact diagnostic with that status; otherwise an object with
    // "status", "matched_handle_ids" and "message_count" present. When neither fits, the error
    // is that of the object reading.
    static DecodeResult<ContextDiagnostic> fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

} // namespace zarvo
