#pragma once

#include "workpersonal/WorkPersonalAISuggestion.h"
#include "workpersonal/WorkPersonalLastRun.h"
#include "workpersonal/WorkPersonalMessageLabel.h"
#include "workpersonal/WorkPersonalMode.h"
#include "workpersonal/WorkPersonalPersonLabel.h"
#include "workpersonal/WorkPersonalSchedule.h"

#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

namespace zarvo {

// Everything "work-personal.json" holds, decoded. Person and suggestion maps are keyed by
// person key (WorkPersonalKeys::personKey).
struct WorkPersonalDocument {
    static constexpr int kSchemaVersion = 1;

    int schemaVersion = kSchemaVersion;
    bool enabled = false;
    WorkPersonalMode mode = WorkPersonalMode::Basic;
    QString workDescription;
    QHash<QString, WorkPersonalPersonLabel> personLabels;
    QHash<QString, WorkPersonalMessageLabel> messageLabels;
    std::optional<WorkPersonalLastRun> lastRun;
    WorkPersonalSchedule schedule = WorkPersonalSchedule::weekdaysDefault();
    QHash<QString, WorkPersonalAISuggestion> aiSuggestions;

    bool operator==(const WorkPersonalDocument &) const = default;

    // The whole file checked key by key: every required key present with its JSON type, a mode
    // of "basic" or "pro", every nested record complete. Absent "schedule" gives the weekday
    // default, absent "aiSuggestions" an empty map. The error names the first offending key.
    [[nodiscard]] static std::variant<WorkPersonalDocument, QString> decode(const nlohmann::json &root);

    // The file's object with schemaVersion 1 (keys sort themselves); optional fields that are
    // none are left out, weekdays ascending.
    [[nodiscard]] nlohmann::json encode() const;
};

} // namespace zarvo
