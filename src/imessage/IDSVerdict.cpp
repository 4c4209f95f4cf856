/*
 * Converts service statuses to verdicts and verdicts to text.
 */
#include "imessage/IDSVerdict.h"

namespace zarvo {

QString toString(IDSVerdict verdict)
{
    switch (verdict) {
    case IDSVerdict::iMessage:
        return QStringLiteral("iMessage");
    case IDSVerdict::notIMessage:
        return QStringLiteral("notIMessage");
    case IDSVerdict::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return QStringLiteral("unknown");
}

IDSVerdict idsVerdictFromStatus(std::optional<qint64> status)
{
    // An empty optional equals no number, so a missing status falls through to unknown.
    if (status == 1)
        return IDSVerdict::iMessage;
    if (status == 2)
        return IDSVerdict::notIMessage;
    return IDSVerdict::unknown;
}

} // namespace zarvo
