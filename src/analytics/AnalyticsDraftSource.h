#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// Where a draft came from, as far as analytics may tell.
enum class AnalyticsDraftSource {
    ui, // "ui"
    firstPartyDirect, // "first_party_direct"
    assistant, // "assistant"
    lab, // "lab"
    unknown, // "unknown"
};

inline constexpr std::array<AnalyticsDraftSource, 5> kAllAnalyticsDraftSources {
    AnalyticsDraftSource::ui,
    AnalyticsDraftSource::firstPartyDirect,
    AnalyticsDraftSource::assistant,
    AnalyticsDraftSource::lab,
    AnalyticsDraftSource::unknown,
};

[[nodiscard]] QString toString(AnalyticsDraftSource value);

// The exact raw value (case-sensitive); anything else is none.
[[nodiscard]] std::optional<AnalyticsDraftSource> analyticsDraftSourceFromString(const QString &raw);

} // namespace zarvo
