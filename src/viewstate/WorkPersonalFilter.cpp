/*
 * Converts the filter to and from its raw text; parsing compares against toString's own output, so
 * the spellings are kept in one place.
 */
#include "viewstate/WorkPersonalFilter.h"

namespace zarvo {

QString toString(WorkPersonalFilter filter)
{
    switch (filter) {
    case WorkPersonalFilter::All:
        return QStringLiteral("all");
    case WorkPersonalFilter::Work:
        return QStringLiteral("work");
    case WorkPersonalFilter::Personal:
        return QStringLiteral("personal");
    }
    return QStringLiteral("all");
}

std::optional<WorkPersonalFilter> workPersonalFilterFromString(const QString &raw)
{
    // A new filter must also join this array, or its text would not parse back.
    for (WorkPersonalFilter filter : kAllWorkPersonalFilters) {
        if (toString(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

} // namespace zarvo
