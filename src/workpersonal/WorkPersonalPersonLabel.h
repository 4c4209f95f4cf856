#pragma once

#include "workpersonal/WorkPersonalLabel.h"

#include <QString>

namespace zarvo {

// One person's stored label: the label, when it was set (ISO-8601 in UTC with milliseconds) and
// who set it ("manual", "ai" or "auto-business").
struct WorkPersonalPersonLabel {
    WorkPersonalLabel label = WorkPersonalLabel::Unknown;
    QString updatedAt;
    QString source;

    bool operator==(const WorkPersonalPersonLabel &) const = default;
};

} // namespace zarvo
