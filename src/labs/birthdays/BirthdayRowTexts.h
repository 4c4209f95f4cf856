#pragma once

#include "birthdays/UpcomingBirthday.h"

#include <QLocale>
#include <QString>

namespace zarvo {

// The texts of the three Birthdays cards (the approved row, the suggestion row and the compact
// tail row) and the rule for when a row can be handed to the Messages pane. Pure.
namespace BirthdayRowTexts {

// "Today", "Tomorrow", or "in 6 days · Tuesday".
[[nodiscard]] QString approvedWhen(const UpcomingBirthday &row);
// "today", "tomorrow", or "in 6 days".
[[nodiscard]] QString suggestionWhen(const UpcomingBirthday &row);
// "today" / "tomorrow" / "in 6 days · Tuesday", then " · turns 30" when the age is known.
[[nodiscard]] QString tailSubtitle(const UpcomingBirthday &row);
// Relationship, then notes, each trimmed, empty ones dropped, joined with " · ".
[[nodiscard]] QString tertiaryText(const UpcomingBirthday &row);
// A best handle that is not empty, or any handle at all.
[[nodiscard]] bool canOpen(const UpcomingBirthday &row);
// A best handle that is not empty: what a scheduled text needs.
[[nodiscard]] bool canSchedule(const UpcomingBirthday &row);
// "Sam, March 6, turns 30, Dismissed, in 5 days · friday, sister"
[[nodiscard]] QString accessibilitySummary(const UpcomingBirthday &row, const QLocale &locale);

} // namespace BirthdayRowTexts
} // namespace zarvo
