/*
 * Picks a marker's colour by exact, case-sensitive comparison of the status string; a string
 * outside the four tested falls through to vectorDim.
 */
#include "labs/keeptabs/ArcadePalette.h"

namespace zarvo {

QColor ArcadePalette::statusColor(const QString &status) const
{
    if (status == QLatin1String("due"))
        return coral();
    if (status == QLatin1String("inTouch"))
        return teal();
    if (status == QLatin1String("snoozed"))
        return text3();
    if (status == QLatin1String("candidate"))
        return amber();
    return vectorDim();
}

} // namespace zarvo
