/*
 * Loads one yes/no preference from the defaults at construction and then serves it from memory,
 * writing each set through before telling listeners of a change.
 */
#include "preferences/IdentityHintsPreference.h"

#include "platform/Defaults.h"

namespace zarvo {

IdentityHintsPreference::IdentityHintsPreference(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_included(defaults.boolValue(QLatin1String(kKey)).value_or(false))
{
}

void IdentityHintsPreference::setIncluded(bool included)
{
    m_defaults.setValue(QLatin1String(kKey), included);
    if (m_included == included)
        return;
    m_included = included;
    emit includedChanged();
}

} // namespace zarvo
