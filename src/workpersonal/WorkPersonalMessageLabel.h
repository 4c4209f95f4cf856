#pragma once

#include "workpersonal/WorkPersonalLabel.h"

#include <QString>
#include <optional>

namespace zarvo {

// A per-message label kept in the Work/Personal file; read and written back unchanged.
struct WorkPersonalMessageLabel {
    WorkPersonalLabel label = WorkPersonalLabel::Unknown;
    std::optional<double> confidence;
    std::optional<QString> reason;
    std::optional<QString> provider;
    std::optional<QString> modelID;
    QString classifiedAt;

    bool operator==(const WorkPersonalMessageLabel &) const = default;
};

} // namespace zarvo
