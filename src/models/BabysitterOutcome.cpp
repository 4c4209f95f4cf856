/*
 * Converts outcomes to their written forms and back, with the spellings held only in the switch so
 * that both directions agree.
 */
#include "models/BabysitterOutcome.h"

namespace zarvo {

QString toString(BabysitterOutcome outcome)
{
    switch (outcome) {
    case BabysitterOutcome::asked:
        return QStringLiteral("asked");
    case BabysitterOutcome::accepted:
        return QStringLiteral("accepted");
    case BabysitterOutcome::declined:
        return QStringLiteral("declined");
    case BabysitterOutcome::timedOut:
        return QStringLiteral("timed_out");
    case BabysitterOutcome::cancelled:
        return QStringLiteral("cancelled");
    case BabysitterOutcome::needsUser:
        return QStringLiteral("needs_user");
    }
    return {};
}

std::optional<BabysitterOutcome> babysitterOutcomeFromString(const QString &text)
{
    // Searches by writing out each listed outcome, so one left out of kAllBabysitterOutcomes could
    // be written but not read back.
    for (const BabysitterOutcome o : kAllBabysitterOutcomes) {
        if (toString(o) == text)
            return o;
    }
    return std::nullopt;
}

} // namespace zarvo
