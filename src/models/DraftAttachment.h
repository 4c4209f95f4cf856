#pragma once

#include "models/DecodeResult.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// A managed snapshot of one file to send with a draft, kept in the draft's attachment folder
// under its asset id.
struct DraftAttachment {
    QString path; // absolute; a leading "~" is expanded by readers
    std::optional<QString> filename;
    std::optional<QString> mime_type;
    std::optional<qint64> byte_count;
    std::optional<QString> asset_id; // UUID text; the snapshot's file name, optionally with an extension
    std::optional<QString> sha256; // lower-case hexadecimal, 64 characters

    bool operator==(const DraftAttachment &) const = default;

    static DecodeResult<DraftAttachment> fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    // True when `name` is `assetID` itself or `assetID`, "." and 1 to 12 lowercase letters or
    // digits: the file name a snapshot of that asset may have. Case-sensitive.
    [[nodiscard]] static bool isManagedFileName(const QString &name, const QString &assetID);
};

size_t qHash(const DraftAttachment &attachment, size_t seed = 0);

} // namespace zarvo
