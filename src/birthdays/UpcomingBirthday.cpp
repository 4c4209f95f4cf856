#include "birthdays/UpcomingBirthday.h"

namespace zarvo {

QString UpcomingBirthday::id() const
{
    return bestHandle.value_or(QString()) + QLatin1Char('|') + name + QLatin1Char('|') + birthday;
}

QString UpcomingBirthday::occurrenceID() const
{
    return id() + QLatin1Char('|') + nextOccurrence;
}

QStringList UpcomingBirthday::allHandles() const
{
    QStringList all;
    if (bestHandle)
        all.append(*bestHandle);
    all.append(handles);
    return all;
}

} // namespace zarvo
