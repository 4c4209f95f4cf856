/*
 * Formats a time through IsoDate with the precision fixed at whole seconds.
 */
#include "labs/dontghost/DontGhostDateText.h"

#include "core/IsoDate.h"

namespace zarvo::DontGhostDateText {

QString format(const QDateTime &when)
{
    return IsoDate::format(when, IsoDate::Precision::Seconds);
}

} // namespace zarvo::DontGhostDateText
