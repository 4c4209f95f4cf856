#pragma once

#include "platform/Contact.h"

#include <QByteArray>
#include <QList>

namespace zarvo {

// Limits that keep a damaged or hostile file from exhausting memory.
struct VCardParseLimits {
    qsizetype maxCardBytes = 16 * 1024 * 1024; // an unfolded card above this is skipped
    qsizetype maxPhotoBytes = 8 * 1024 * 1024; // a larger decoded picture is dropped
    int maxCards = 100000; // cards after this many are not read
    int maxValuesPerCard = 500; // phone numbers, addresses and dates kept per card
};

struct VCardParseResult {
    QList<Contact> contacts;
    int skippedCards = 0; // cards that were cut off, too large or beyond the card limit
};

// Reads vCard 2.1, 3.0 and 4.0 text (CRLF or LF line ends) into contacts: folded lines,
// grouped properties (item1.TEL with item1.X-ABLabel), quoted-printable and base64 values,
// data: URIs, escaped commas, semicolons and line breaks, and the birthday forms --MMDD,
// --MM-DD, YYYYMMDD and YYYY-MM-DD (a time after "T" is ignored). A card that cannot be
// read is skipped; the others are still returned.
//
// The identifier of a contact is its UID, or else "vcard-" and a hash of the card's text,
// which stays the same while the card is unchanged. Cards that share an identifier are one
// contact: the first card's names and pictures win and the values of later cards are added.
namespace VCardParser {

VCardParseResult parse(const QByteArray &data, const VCardParseLimits &limits = {});

// The day of a date property value, or nothing when it names no month and day.
std::optional<ContactDate> parseDate(const QString &text);

} // namespace VCardParser
} // namespace zarvo
