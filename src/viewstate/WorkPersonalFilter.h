#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// Which side of the Work/Personal labels the Messages views and new-message notifications show:
// everyone, or only people labelled work (or both), or only people labelled personal (or both).
// Only the choice lives here; the rules that apply it to lists belong to the Work/Personal store.
enum class WorkPersonalFilter { All, Work, Personal };

inline constexpr std::array<WorkPersonalFilter, 3> kAllWorkPersonalFilters { WorkPersonalFilter::All,
    WorkPersonalFilter::Work, WorkPersonalFilter::Personal };

// "all", "work", "personal".
QString toString(WorkPersonalFilter filter);

// Exactly one of the three raw texts (letter case counts); anything else is none.
std::optional<WorkPersonalFilter> workPersonalFilterFromString(const QString &raw);

} // namespace zarvo
