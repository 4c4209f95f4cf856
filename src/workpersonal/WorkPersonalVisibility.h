#pragma once

#include "viewstate/WorkPersonalFilter.h"
#include "workpersonal/WorkPersonalLabel.h"

namespace zarvo {

// The one rule that decides whether a conversation is shown under a side of the Work/Personal
// filter. Callers apply it only while the filter is switched on.
namespace WorkPersonalVisibility {

// Everyone under All; under Work only people labelled work or both; under Personal only people
// labelled personal or both. An unlabelled person therefore shows under All alone.
[[nodiscard]] bool strictFilter(WorkPersonalLabel label, WorkPersonalFilter filter);

} // namespace WorkPersonalVisibility
} // namespace zarvo
