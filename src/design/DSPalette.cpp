/*
 * Binds a palette to one scheme and resolves tokens by name, trying the adaptive names before the
 * fixed ones.
 */
#include "design/DSPalette.h"

namespace zarvo {

DSPalette::DSPalette(ColorScheme scheme, QObject *parent)
    : QObject(parent)
    , m_scheme(scheme)
{
}

QColor DSPalette::token(const QString &name) const
{
    if (auto t = ColorTokens::adaptiveFromString(name))
        return ColorTokens::color(*t, m_scheme);
    if (auto f = ColorTokens::fixedFromString(name))
        return ColorTokens::color(*f);
    return {};
}

} // namespace zarvo
