/*
 * Decides whether a typed recipient can be addressed on WhatsApp and, if not, which hint to show.
 * whatsappJID() holds the rule; refusal() asks it first and only then looks for the reason, so the
 * two cannot disagree for the same handle and region. Both trim the handle and read its digits
 * through asciiDigits().
 */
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

namespace {

// The handle's decimal digits as ASCII digits; nothing when another numeric character (such as
// "½") makes the number unusable.
std::optional<QString> asciiDigits(const QString &trimmed)
{
    QString digits;
    // Walks whole code points, because some digits lie beyond U+FFFF and would be two unrelated
    // halves as QChars. Characters that are not numeric, such as "+", blanks and brackets, are
    // skipped.
    for (const char32_t c : trimmed.toUcs4()) {
        if (QChar::isDigit(c)) {
            digits += QChar(u'0' + QChar::digitValue(c));
        } else if (QChar::isNumber(c)) {
            return std::nullopt;
        }
    }
    return digits;
}

bool isWhatsAppID(const QString &trimmed)
{
    for (const char *suffix : { kUserSuffix, kGroupSuffix, kLidSuffix }) {
        if (trimmed.endsWith(QLatin1String(suffix)))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> refusal(const QString &handle, QLocale::Territory region)
{
    const QString trimmed = handle.trimmed();
    // An empty handle gets no hint, so a field not yet filled in shows no warning.
    if (trimmed.isEmpty() || whatsappJID(trimmed, region))
        return std::nullopt;
    if (trimmed.contains(QLatin1Char('@')))
        return QStringLiteral("WhatsApp automations need a phone number or WhatsApp contact, not an email address.");
    // Ten digits get this far only when the region is outside the North American plan; inside it
    // whatsappJID() would have added the 1 and returned an id.
    if (const std::optional<QString> digits = asciiDigits(trimmed); digits && digits->size() == 10)
        return QStringLiteral("Add the country code to this number: WhatsApp needs it to know which country the "
                              "number is in.");
    return QStringLiteral("WhatsApp automations need a full phone number with its country code.");
}

std::optional<QString> whatsappJID(const QString &handle, QLocale::Territory region)
{
    const QString trimmed = handle.trimmed();
    // Must come before the "@" test below, which would otherwise turn down ids that carry a
    // suffix.
    if (isWhatsAppID(trimmed))
        return trimmed;
    if (trimmed.contains(QLatin1Char('@')))
        return std::nullopt;
    const std::optional<QString> ascii = asciiDigits(trimmed);
    if (!ascii)
        return std::nullopt;
    QString digits = *ascii;
    if (digits.size() < 10)
        return std::nullopt;
    // Ten digits become eleven with the leading 1; eleven or more skip this block and are taken to
    // include their country code already.
    if (digits.size() == 10) {
        if (!usesNorthAmericanNumbering(region))
            return std::nullopt;
        digits.prepend(QLatin1Char('1'));
    }
    return digits + QLatin1String(kUserSuffix);
}

} // namespace zarvo::WhatsAppRecipient
