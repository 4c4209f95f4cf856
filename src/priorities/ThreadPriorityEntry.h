#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// One thread's priority flag as the priority files hold it.
struct ThreadPriorityEntry {
    // The raw value of a ThreadPriorityLevel, kept as a plain number so that any integer in a
    // file decodes; readers keep only 1 to 3.
    qint64 level = 0;
    std::optional<QString> reason;
    std::optional<QString> setAt; // ISO-8601; written in UTC with "Z" and whole seconds
    std::optional<QString> setBy; // who set it, verbatim

    friend bool operator==(const ThreadPriorityEntry &, const ThreadPriorityEntry &) = default;

    // Who set a flag: a conversation row, Don't Ghost, Keep Tabs.
    static constexpr const char *kSetByUser = "user";
    static constexpr const char *kSetByDontGhost = "dont_ghost";
    static constexpr const char *kSetByKeepTabs = "keep-tabs";

    // "level" (an integer) is required; "reason", "set_at" and "set_by" may be missing or
    // null, and are text otherwise. Other keys are ignored. Nothing when the object does not
    // fit.
    [[nodiscard]] static std::optional<ThreadPriorityEntry> fromJson(const nlohmann::json &json);
    // Absent fields are left out.
    [[nodiscard]] nlohmann::json toJson() const;
};

} // namespace zarvo
