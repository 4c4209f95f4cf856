#pragma once

#include "aiusage/AIUsageBudget.h"
#include "aiusage/AIUsageEvent.h"

#include <QList>
#include <nlohmann/json.hpp>

namespace zarvo {

// The whole of ai-usage.json: events oldest first (newest first after a trim to 5000) and the
// budget.
struct AIUsageDatabase {
    int schemaVersion = 1;
    QList<AIUsageEvent> events;
    AIUsageBudget budget;

    bool operator==(const AIUsageDatabase &) const = default;

    static constexpr int kCurrentSchemaVersion = 1;

    // Field by field and tolerant: a missing or mistyped value takes its default and never
    // fails the document. The "events" array is dropped whole when it is not an array or any
    // element is not an object; a budget that is not an object is the default budget.
    [[nodiscard]] static AIUsageDatabase fromJson(const nlohmann::json &root);
    // Optional fields are written only when present; the schema version as stored in memory.
    [[nodiscard]] nlohmann::json toJson() const;

    [[nodiscard]] static AIUsageEvent eventFromJson(const nlohmann::json &object);
    [[nodiscard]] static nlohmann::json eventToJson(const AIUsageEvent &event);
};

} // namespace zarvo
