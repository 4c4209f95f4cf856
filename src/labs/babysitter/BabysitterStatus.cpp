/*
 * Gives request and ask statuses their text form, reads that text back and tells which statuses
 * are still open. The two readers hold no words of their own: they compare the text with
 * toString() of each listed status, so both directions share one spelling. The open checks decide
 * which request BabysitterStore treats as active and which asks it can hand out again or cancel.
 */
#include "labs/babysitter/BabysitterStatus.h"

namespace zarvo {

QString toString(BabysitterRequestStatus status)
{
    // There is no default branch, so a compiler with switch warnings on can point out an
    // enumerator without a word. The empty string after the switch is reached only by a value
    // outside the enumerators.
    switch (status) {
    case BabysitterRequestStatus::draft:
        return QStringLiteral("draft");
    case BabysitterRequestStatus::waiting:
        return QStringLiteral("waiting");
    case BabysitterRequestStatus::needsUser:
        return QStringLiteral("needs_user");
    case BabysitterRequestStatus::confirmed:
        return QStringLiteral("confirmed");
    case BabysitterRequestStatus::exhausted:
        return QStringLiteral("exhausted");
    case BabysitterRequestStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

QString toString(BabysitterOutreachStatus status)
{
    switch (status) {
    case BabysitterOutreachStatus::staged:
        return QStringLiteral("staged");
    case BabysitterOutreachStatus::waiting:
        return QStringLiteral("waiting");
    case BabysitterOutreachStatus::accepted:
        return QStringLiteral("accepted");
    case BabysitterOutreachStatus::declined:
        return QStringLiteral("declined");
    case BabysitterOutreachStatus::timedOut:
        return QStringLiteral("timed_out");
    case BabysitterOutreachStatus::needsUser:
        return QStringLiteral("needs_user");
    case BabysitterOutreachStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

std::optional<BabysitterRequestStatus> babysitterRequestStatusFromString(const QString &text)
{
    // The match is exact and case-sensitive: "needs_user" gives needsUser, while "Needs_User"
    // gives no value.
    for (const auto s : kAllBabysitterRequestStatuses) {
        if (toString(s) == text)
            return s;
    }
    return std::nullopt;
}

std::optional<BabysitterOutreachStatus> babysitterOutreachStatusFromString(const QString &text)
{
    for (const auto s : kAllBabysitterOutreachStatuses) {
        if (toString(s) == text)
            return s;
    }
    return std::nullopt;
}

bool isOpen(BabysitterRequestStatus status)
{
    return status == BabysitterRequestStatus::draft || status == BabysitterRequestStatus::waiting
        || status == BabysitterRequestStatus::needsUser;
}

bool isOpen(BabysitterOutreachStatus status)
{
    return status == BabysitterOutreachStatus::staged || status == BabysitterOutreachStatus::waiting
        || status == BabysitterOutreachStatus::needsUser;
}

} // namespace zarvo
