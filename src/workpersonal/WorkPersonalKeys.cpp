/*
 * Turns the handle " Ab12 " on "whatsapp" into "person|whatsapp|ab12", so both spellings share one
 * key.
 */
#include "workpersonal/WorkPersonalKeys.h"

namespace zarvo::WorkPersonalKeys {

QString personKey(Platform platform, const QString &handle)
{
    return QStringLiteral("person|") + toString(platform) + QLatin1Char('|') + handle.trimmed().toLower();
}

} // namespace zarvo::WorkPersonalKeys
