/*
 * Checks how a typed handle and a region become a WhatsApp ID, or no result when the handle cannot
 * be addressed. One table covers phone numbers, e-mail addresses, finished IDs and unusual number
 * characters.
 */
#include "automations/WhatsAppRecipient.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(WhatsAppRecipientTest, HandlesToIds)
{
    struct Case {
        const char *name;
        QString handle;
        QLocale::Territory region;
        std::optional<QString> expected;
    };
    const auto us = QLocale::UnitedStates;
    const auto de = QLocale::Germany;
    // Ten digits gain a leading 1 only for the United States and Canada, so 5551234567 becomes
    // 15551234567 there and nothing elsewhere. Longer numbers keep their digits whatever the
    // region. Finished IDs are only trimmed. Arabic-Indic digits are turned into ASCII ones, but a
    // fraction, Roman numeral or superscript refuses the whole handle: "+49 151 2345 678½" still
    // holds twelve plain digits and yet gives nothing.
    const Case cases[] = {
        { "ten digits with brackets, space and dash", QStringLiteral("(555) 123-4567"), us,
            QStringLiteral("15551234567@s.whatsapp.net") },
        { "ten digits in Canada", QStringLiteral("5551234567"), QLocale::Canada, QStringLiteral("15551234567@s.whatsapp.net") },
        { "ten digits outside the plan", QStringLiteral("5551234567"), de, std::nullopt },
        { "ten digits without a region", QStringLiteral("5551234567"), QLocale::AnyTerritory, std::nullopt },
        { "plus and twelve digits", QStringLiteral("+44 7700 900123"), de, QStringLiteral("447700900123@s.whatsapp.net") },
        { "eleven digits", QStringLiteral("+1 555 123 4567"), de, QStringLiteral("15551234567@s.whatsapp.net") },
        { "seven digits", QStringLiteral("123-4567"), us, std::nullopt },
        { "nine digits", QStringLiteral("555123456"), us, std::nullopt },
        { "an e-mail address", QStringLiteral("ana@example.com"), us, std::nullopt },
        { "an e-mail address with digits", QStringLiteral("5551234567@example.com"), us, std::nullopt },
        { "already a user id", QStringLiteral("  15551234567@s.whatsapp.net "), us, QStringLiteral("15551234567@s.whatsapp.net") },
        { "a group id", QStringLiteral("120363000000000000@g.us"), us, QStringLiteral("120363000000000000@g.us") },
        { "an @lid handle keeps its form", QStringLiteral("\t98765432101234@lid \n"), de, QStringLiteral("98765432101234@lid") },
        { "Arabic-Indic digits", QStringLiteral("+٤٩١٥١٢٣٤٥٦٧٨٩"), de, QStringLiteral("4915123456789@s.whatsapp.net") },
        { "a vulgar fraction", QStringLiteral("+49 151 2345 678½"), de, std::nullopt },
        { "a Roman numeral", QStringLiteral("+49 151 2345 6789Ⅻ"), de, std::nullopt },
        { "a superscript digit", QStringLiteral("+49 151 2345 6789²"), de, std::nullopt },
        { "empty", QString(), us, std::nullopt },
    };
    // The row's name is printed on a mismatch, and EXPECT lets the remaining rows run.
    for (const Case &c : cases)
        EXPECT_EQ(WhatsAppRecipient::whatsappJID(c.handle, c.region), c.expected) << c.name;
}
