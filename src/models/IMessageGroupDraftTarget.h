#pragma once

#include "models/DecodeResult.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// The iMessage group chat a draft is addressed to: an existing chat by its GUID, or, while the
// chat does not exist yet, its participants.
struct IMessageGroupDraftTarget {
    std::optional<QString> chat_guid;
    QStringList participant_handles;
    QStringList participant_names; // same order as the handles; entries may be empty

    bool operator==(const IMessageGroupDraftTarget &) const = default;

    // "imessage-group:" and the trimmed GUID when there is a non-blank one; otherwise
    // "imessage-group-pending:" and the participants' contact keys (handles without a key
    // dropped), sorted and joined with "|". Drafts' payload digests include this text.
    QString canonicalRecipient() const;

    // The trimmed non-empty names joined with ", "; when there are none, the handles as stored.
    QString displayName() const;

    // "Group thread with " and the trimmed non-empty names (else handles), joined with " & "
    // for exactly two and ", " otherwise; "Group thread" when there are none.
    QString groupDisplayLabel() const;

    // "participant_handles" and "participant_names" are required arrays of strings.
    static DecodeResult<IMessageGroupDraftTarget> fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

} // namespace zarvo
