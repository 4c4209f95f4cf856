#pragma once

#include "workpersonal/WorkPersonalLabel.h"

#include <QString>
#include <optional>

namespace zarvo {

// A label that the AI first pass proposed below its confidence threshold, left for the user.
struct WorkPersonalAISuggestion {
    WorkPersonalLabel label = WorkPersonalLabel::Unknown;
    double confidence = 0; // as the model gave it
    std::optional<QString> reason;
    QString suggestedAt; // ISO-8601 in UTC with milliseconds

    bool operator==(const WorkPersonalAISuggestion &) const = default;
};

} // namespace zarvo
