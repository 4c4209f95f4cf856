/*
 * Parses an event's stored time stamp on demand and makes new ids from random UUIDs.
 */
#include "aiusage/AIUsageEvent.h"

#include "core/IsoDate.h"

#include <QUuid>

namespace zarvo {

std::optional<QDateTime> AIUsageEvent::date() const
{
    return IsoDate::parse(QStringView(timestamp));
}

QString AIUsageEvent::newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace zarvo
