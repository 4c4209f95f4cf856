/*
 * Sorts the engine's rows by testing their pinned, muted and suggested flags. The row splits share
 * one copying filter and differ only in the test they pass to it, while gaps have a loop of their
 * own. Nothing is kept between calls: the caller passes the snoozed and dismissed ids each time.
 */
#include "birthdays/BirthdayInboxPolicy.h"

namespace zarvo::BirthdayInboxPolicy {

namespace {

template <typename Keep> QList<UpcomingBirthday> filtered(const QList<UpcomingBirthday> &rows, Keep keep)
{
    QList<UpcomingBirthday> out;
    for (const UpcomingBirthday &row : rows)
        if (keep(row))
            out.append(row);
    return out;
}

} // namespace

QList<UpcomingBirthday> approved(const QList<UpcomingBirthday> &rows)
{
    return filtered(rows, [](const UpcomingBirthday &r) { return r.pinned && !r.muted; });
}

QList<UpcomingBirthday> suggestions(const QList<UpcomingBirthday> &rows, const QSet<QString> &snoozedIDs)
{
    // The set is captured by reference, which holds because the filter is done with the test
    // before it returns.
    return filtered(rows, [&](const UpcomingBirthday &r) {
        return !r.pinned && !r.muted && r.suggested && !snoozedIDs.contains(r.id());
    });
}

QList<UpcomingBirthday> otherUpcoming(const QList<UpcomingBirthday> &rows)
{
    return filtered(rows, [](const UpcomingBirthday &r) { return !r.pinned && !r.muted && !r.suggested; });
}

QList<UpcomingBirthday> dismissed(const QList<UpcomingBirthday> &rows)
{
    // The other splits each demand an unmuted row, so one that is both pinned and muted shows up
    // here alone.
    return filtered(rows, [](const UpcomingBirthday &r) { return r.muted; });
}

QList<GapContact> visibleGaps(
    const QList<GapContact> &gaps, const QSet<QString> &snoozedIDs, const QSet<QString> &dismissedIDs)
{
    QList<GapContact> out;
    for (const GapContact &gap : gaps) {
        const QString id = gap.id();
        if (!snoozedIDs.contains(id) && !dismissedIDs.contains(id))
            out.append(gap);
    }
    return out;
}

} // namespace zarvo::BirthdayInboxPolicy
