#include "automations/WhatsAppRecipient.h"

#include <QChar>
#include <algorithm>
#include <array>

namespace zarvo::WhatsAppRecipient {

bool usesNorthAmericanNumbering(QLocale::Territory region)
{
    using T = QLocale;
    static constexpr std::array kRegions { T::UnitedStates, T::Canada, T::AmericanSamoa, T::Anguilla,
        T::AntiguaAndBarbuda, T::Bahamas, T::Barbados, T::Bermuda, T::BritishVirginIslands, T::CaymanIslands,
        T::Dominica, T::DominicanRepublic, T::Grenada, T::Guam, T::Jamaica, T::Montserrat,
        T::NorthernMarianaIslands, T::PuertoRico, T::SaintKittsAndNevis, T::SaintLucia,
        T::SaintVincentAndGrenadines, T::SintMaarten, T::TrinidadAndTobago, T::TurksAndCaicosIslands,
        T::UnitedStatesVirginIslands, T::UnitedStatesOutlyingIslands };
    return std::find(kRegions.begin(), kRegions.end(), region) != kRegions.end();
}

std::optional<QString> whatsappJID(const QString &handle, QLocale::Territory region)
{
    const QString trimmed = handle.trimmed();
    for (const char *suffix : { kUserSuffix, kGroupSuffix, kLidSuffix }) {
        if (trimmed.endsWith(QLatin1String(suffix)))
            return trimmed;
    }
    if (trimmed.contains(QLatin1Char('@')))
        return std::nullopt;
    QString digits;
    for (const char32_t c : trimmed.toUcs4()) {
        if (QChar::isDigit(c)) {
            digits += QChar(u'0' + QChar::digitValue(c));
        } else if (QChar::isNumber(c)) {
            return std::nullopt;
        }
    }
    if (digits.size() < 10)
        return std::nullopt;
    if (digits.size() == 10) {
        if (!usesNorthAmericanNumbering(region))
            return std::nullopt;
        digits.prepend(QLatin1Char('1'));
    }
    return digits + QLatin1String(kUserSuffix);
}

} // namespace zarvo::WhatsAppRecipient
