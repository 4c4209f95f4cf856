#pragma once

#include "birthdays/UpcomingBirthday.h"

#include <QList>
#include <QSet>
#include <QString>

namespace zarvo {

// Which coming birthdays get a reminder, and what it says. Pure.
namespace BirthdayNudgePolicy {

// "<name>'s birthday is today" when it is today, "... is tomorrow" otherwise; a name ending in
// "s" takes the apostrophe alone.
[[nodiscard]] QString headline(const UpcomingBirthday &birthday);

// The birthdays of today and tomorrow that are not muted, not already wished for their
// occurrence's year and whose occurrence id is in neither set; by days until, then pinned
// first, then the most messages sent first (a stable order).
[[nodiscard]] QList<UpcomingBirthday> picks(const QList<UpcomingBirthday> &upcoming,
    const QSet<QString> &dismissedIDs, const QSet<QString> &resolvedIDs);

// The stored form of the dismissed occurrences: ids separated by ",", empty pieces skipped;
// written sorted. A "," or "%" inside an id (a name with a comma) is kept as "%2C" or "%25".
[[nodiscard]] QSet<QString> parseDismissed(const QString &csv);
[[nodiscard]] QString formatDismissed(const QSet<QString> &ids);

} // namespace BirthdayNudgePolicy
} // namespace zarvo
