#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// The record of an earlier classification run kept in the Work/Personal file; read and written
// back unchanged.
struct WorkPersonalLastRun {
    QString status;
    QString message;
    std::optional<QString> provider;
    std::optional<QString> modelID;
    QString classifiedAt;
    qint64 itemCount = 0;

    bool operator==(const WorkPersonalLastRun &) const = default;
};

} // namespace zarvo
