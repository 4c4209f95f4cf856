#pragma once

#include "birthdays/UpcomingBirthday.h"

#include <QList>
#include <QSet>

namespace zarvo {

// Which inbox of the Birthdays screen each engine row lands in. Each split keeps the engine's
// order. Muted wins over pinned and suggested; every row lands in exactly one split, except a
// snoozed suggestion, which lands in none. Pure.
namespace BirthdayInboxPolicy {

// Pinned and not muted: the user's list.
[[nodiscard]] QList<UpcomingBirthday> approved(const QList<UpcomingBirthday> &rows);
// Suggested, neither pinned nor muted, and not snoozed (by row id).
[[nodiscard]] QList<UpcomingBirthday> suggestions(const QList<UpcomingBirthday> &rows, const QSet<QString> &snoozedIDs);
// Neither pinned, muted nor suggested.
[[nodiscard]] QList<UpcomingBirthday> otherUpcoming(const QList<UpcomingBirthday> &rows);
// Muted, whatever else holds.
[[nodiscard]] QList<UpcomingBirthday> dismissed(const QList<UpcomingBirthday> &rows);

// The gaps whose id is in neither set, in the engine's order.
[[nodiscard]] QList<GapContact> visibleGaps(
    const QList<GapContact> &gaps, const QSet<QString> &snoozedIDs, const QSet<QString> &dismissedIDs);

} // namespace BirthdayInboxPolicy
} // namespace zarvo
