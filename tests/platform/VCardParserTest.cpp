#include "platform/VCardParser.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

QByteArray card(const QStringList &lines, const char *eol = "\r\n")
{
    return lines.join(QString::fromLatin1(eol)).toUtf8() + eol;
}

// A tiny PNG-like payload; the parser does not look inside pictures.
const QByteArray kPicture = QByteArray("\x89PNG\r\n\x1a\n-picture-bytes-0123456789", 34);

} // namespace

TEST(VCardParser, ReadsAFoldedGroupedThreeZeroCard)
{
    const QString photo = QString::fromLatin1(kPicture.toBase64());
    const QByteArray text = card({
        "BEGIN:VCARD",
        "VERSION:3.0",
        "UID:ABC-123",
        "N:O'Neil\\, Jr.;Ma",
        " ry;;;",
        "FN:Mary O'Neil",
        "NICKNAME:Mo,Molly",
        "ORG:Acme\\; Sons;Sales",
        "item1.TEL;type=pref:+1 (555) 123-4567",
        "item1.X-ABLabel:_$!<Mobile>!$_",
        "TEL;TYPE=IPHONE:555 000 1111",
        "TEL;TYPE=WORK,VOICE:555 000 2222",
        "item2.EMAIL;type=INTERNET:Mary@Example.COM",
        "item2.X-ABLabel:Gym",
        "BDAY:1990-03-15",
        "item3.X-ABDATE:2010-06-01",
        "item3.X-ABLabel:_$!<Anniversary>!$_",
        "NOTE:line one\\nline two",
        "PHOTO;ENCODING=b;TYPE=PNG:" + photo.left(10),
        "  " + photo.mid(10),
        "END:VCARD",
    });
    const VCardParseResult result = VCardParser::parse(text);
    ASSERT_EQ(result.contacts.size(), 1);
    EXPECT_EQ(result.skippedCards, 0);
    const Contact &c = result.contacts.first();
    EXPECT_EQ(c.identifier, "ABC-123");
    EXPECT_EQ(c.familyName, "O'Neil, Jr.");
    EXPECT_EQ(c.givenName, "Mary");
    EXPECT_EQ(c.nickname, "Mo");
    EXPECT_EQ(c.organizationName, "Acme; Sons");
    EXPECT_EQ(c.phoneNumbers,
        (QList<ContactLabeledValue> { { ContactLabels::mobile, "+1 (555) 123-4567" },
            { ContactLabels::iPhone, "555 000 1111" }, { ContactLabels::work, "555 000 2222" } }));
    EXPECT_EQ(c.emailAddresses, (QList<ContactLabeledValue> { { "Gym", "Mary@Example.COM" } }));
    ASSERT_TRUE(c.birthday);
    EXPECT_EQ(*c.birthday, (ContactDate { 1990, 3, 15 }));
    EXPECT_EQ(c.dates, (QList<ContactLabeledDate> { { ContactLabels::anniversary, { 2010, 6, 1 } } }));
    EXPECT_EQ(c.thumbnailImageData, kPicture);
}

TEST(VCardParser, ReadsOldExportsWithQuotedPrintableAndBareBase64)
{
    const QString photo = QString::fromLatin1(kPicture.toBase64());
    const QByteArray text = card(
        {
            "BEGIN:VCARD",
            "VERSION:2.1",
            "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=",
            "=BCrgen;;;",
            "TEL;CELL;VOICE:0151 234567",
            "TEL;HOME;FAX:0151 999",
            "EMAIL;INTERNET;WORK:j@example.de",
            "N;CHARSET=ISO-8859-1:ignored;second N",
            "BDAY:19751224",
            "PHOTO;ENCODING=BASE64;TYPE=PNG:" + photo.left(12),
            photo.mid(12),
            "",
            "END:VCARD",
        },
        "\n");
    const VCardParseResult result = VCardParser::parse(text);
    ASSERT_EQ(result.contacts.size(), 1);
    const Contact &c = result.contacts.first();
    EXPECT_EQ(c.familyName, QStringLiteral("M\u00fcller"));
    EXPECT_EQ(c.givenName, QStringLiteral("J\u00fcrgen"));
    EXPECT_EQ(c.phoneNumbers,
        (QList<ContactLabeledValue> {
            { ContactLabels::mobile, "0151 234567" }, { ContactLabels::homeFax, "0151 999" } }));
    EXPECT_EQ(c.emailAddresses, (QList<ContactLabeledValue> { { ContactLabels::work, "j@example.de" } }));
    EXPECT_EQ(c.birthday, (ContactDate { 1975, 12, 24 }));
    EXPECT_EQ(c.thumbnailImageData, kPicture);
}

TEST(VCardParser, ReadsFourZeroValueForms)
{
    const QByteArray text = card({
        "BEGIN:VCARD",
        "VERSION:4.0",
        "FN:Ada Only",
        "TEL;VALUE=uri;TYPE=\"cell,voice\":tel:+44-20-7946-0000;ext=12",
        "EMAIL:mailto:ada@example.org",
        "BDAY:--0315",
        "X-ALTBDAY;CALSCALE=chinese:19800412",
        "ANNIVERSARY:20000101T120000Z",
        "PHOTO:data:image/png;base64," + QString::fromLatin1(kPicture.toBase64()),
        "END:VCARD",
    });
    const VCardParseResult result = VCardParser::parse(text);
    ASSERT_EQ(result.contacts.size(), 1);
    const Contact &c = result.contacts.first();
    EXPECT_EQ(c.givenName, "Ada Only") << "a card with only a formatted name keeps it as the given name";
    EXPECT_EQ(c.phoneNumbers, (QList<ContactLabeledValue> { { ContactLabels::mobile, "+44-20-7946-0000" } }));
    EXPECT_EQ(c.emailAddresses, (QList<ContactLabeledValue> { { "", "ada@example.org" } }));
    EXPECT_EQ(c.birthday, (ContactDate { std::nullopt, 3, 15 }));
    EXPECT_EQ(c.nonGregorianBirthday, (ContactCalendarDate { "chinese", 1980, 4, 12 }));
    EXPECT_EQ(c.dates, (QList<ContactLabeledDate> { { ContactLabels::anniversary, { 2000, 1, 1 } } }));
    EXPECT_EQ(c.thumbnailImageData, kPicture);
}

TEST(VCardParser, DateForms)
{
    struct Case {
        const char *text;
        std::optional<ContactDate> expected;
    };
    const Case cases[] = {
        { "--0315", ContactDate { std::nullopt, 3, 15 } },
        { "--03-15", ContactDate { std::nullopt, 3, 15 } },
        { "19900315", ContactDate { 1990, 3, 15 } },
        { "1990-03-15", ContactDate { 1990, 3, 15 } },
        { " 1990-03-15T08:00:00Z ", ContactDate { 1990, 3, 15 } },
        { "1990-02-31", ContactDate { 1990, 2, 31 } }, // day checked against 31 only
        { "1990-13-01", std::nullopt },
        { "--0000", std::nullopt },
        { "1990-03", std::nullopt },
        { "1990", std::nullopt },
        { "circa 1800", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(VCardParser::parseDate(QString::fromLatin1(c.text)), c.expected) << c.text;

    // An export that stores a year-less birthday under a placeholder year names that year.
    const auto parsed = VCardParser::parse(
        card({ "BEGIN:VCARD", "N:A;B", "BDAY;X-APPLE-OMIT-YEAR=1604:1604-12-25", "END:VCARD" }));
    ASSERT_EQ(parsed.contacts.size(), 1);
    EXPECT_EQ(parsed.contacts.first().birthday, (ContactDate { std::nullopt, 12, 25 }));
}

TEST(VCardParser, SkipsBrokenCardsAndKeepsTheRest)
{
    const QByteArray text = QByteArray("\xEF\xBB\xBF") // byte order mark
        + card({ "garbage before any card", "BEGIN:VCARD", "N:First;One", "a line without a colon",
            "END:VCARD" })
        + card({ "BEGIN:VCARD", "N:Agent;Holder", "AGENT:BEGIN:VCARD", "BEGIN:VCARD", "N:Inner;Card",
            "END:VCARD", "TEL:555 111 2222", "END:VCARD" })
        + card({ "BEGIN:VCARD", "N:Bad;Photo", "PHOTO;ENCODING=b:@@@not base64@@@", "END:VCARD" })
        + card({ "BEGIN:VCARD", "N:Cut;Off", "TEL:555" });
    const VCardParseResult result = VCardParser::parse(text);
    ASSERT_EQ(result.contacts.size(), 3);
    EXPECT_EQ(result.skippedCards, 1);
    EXPECT_EQ(result.contacts[0].familyName, "First");
    EXPECT_EQ(result.contacts[1].familyName, "Agent") << "an embedded card does not replace its holder";
    EXPECT_EQ(result.contacts[1].phoneNumbers.size(), 1);
    EXPECT_EQ(result.contacts[2].familyName, "Bad");
    EXPECT_TRUE(result.contacts[2].thumbnailImageData.isEmpty());
}

TEST(VCardParser, EnforcesSizeLimits)
{
    VCardParseLimits limits;
    limits.maxCardBytes = 400;
    limits.maxPhotoBytes = 16;
    limits.maxCards = 3;
    const QByteArray big = card({ "BEGIN:VCARD", "N:Big;Card", "NOTE:" + QString(500, u'x'), "END:VCARD" });
    const QByteArray photo = card({ "BEGIN:VCARD", "N:Large;Photo",
        "PHOTO;ENCODING=b:" + QString::fromLatin1(QByteArray(64, 'p').toBase64()), "END:VCARD" });
    const QByteArray small = card({ "BEGIN:VCARD", "N:Small;Card", "END:VCARD" });
    const VCardParseResult result = VCardParser::parse(big + photo + small + small + small, limits);
    EXPECT_EQ(result.skippedCards, 3) << "the oversized card and the two beyond the card limit";
    ASSERT_EQ(result.contacts.size(), 2) << "two identical small cards are one contact";
    EXPECT_EQ(result.contacts[0].familyName, "Large");
    EXPECT_TRUE(result.contacts[0].thumbnailImageData.isEmpty());
}

TEST(VCardParser, IdentifiersAreStableAndSharedCardsMerge)
{
    const QByteArray plain = card({ "BEGIN:VCARD", "N:No;Uid", "TEL:555 123 4567", "END:VCARD" });
    const QString first = VCardParser::parse(plain).contacts.value(0).identifier;
    EXPECT_TRUE(first.startsWith("vcard-"));
    EXPECT_EQ(VCardParser::parse(plain).contacts.value(0).identifier, first);
    const QByteArray edited = card({ "BEGIN:VCARD", "N:No;Uid", "TEL:555 123 4568", "END:VCARD" });
    EXPECT_NE(VCardParser::parse(edited).contacts.value(0).identifier, first);

    const QByteArray linked
        = card({ "BEGIN:VCARD", "UID:same", "N:Lee;Sam", "TEL:555 000 0001", "END:VCARD" })
        + card({ "BEGIN:VCARD", "UID:other", "N:Else;Someone", "END:VCARD" })
        + card({ "BEGIN:VCARD", "UID:same", "N:Ignored;Name", "TEL:555 000 0001", "EMAIL:sam@example.com",
            "BDAY:--0704", "END:VCARD" });
    const VCardParseResult result = VCardParser::parse(linked);
    ASSERT_EQ(result.contacts.size(), 2);
    const Contact &sam = result.contacts[0];
    EXPECT_EQ(sam.identifier, "same");
    EXPECT_EQ(sam.familyName, "Lee");
    EXPECT_EQ(sam.phoneNumbers.size(), 1);
    EXPECT_EQ(sam.emailAddresses.size(), 1);
    EXPECT_EQ(sam.birthday, (ContactDate { std::nullopt, 7, 4 }));
}
