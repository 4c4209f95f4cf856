#pragma once

#include "platform/Contact.h"

#include <QList>
#include <QString>

namespace zarvo {

// How the address book compares what it holds with what it is asked for.
namespace ContactMatching {

// The decimal digits of a phone number, in order, with digits of any script converted to
// ASCII and leading zeros (a trunk or international prefix) dropped.
QString phoneDigits(const QString &number);

// Two phone numbers are the same when their digits agree, or when the shorter has at least
// seven digits and the longer is the shorter with one to three more digits in front (a
// country code): "+1 (555) 123-4567" matches "555-123-4567", "0151 234567" matches
// "+49 151 234567", a five-digit short code matches only itself.
bool samePhoneNumber(const QString &a, const QString &b);

// Addresses are compared trimmed, without regard to letter case; a "mailto:" in front is
// ignored. Empty addresses match nothing.
bool sameEmailAddress(const QString &a, const QString &b);

// A name search: every blank-separated word of the query must begin a word of the given,
// family or nick name or the organisation, ignoring letter case and accents. A query
// without words matches nothing.
bool matchesName(const Contact &contact, const QString &query);

} // namespace ContactMatching
} // namespace zarvo
