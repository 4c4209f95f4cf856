#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// Label words used for phone numbers, e-mail addresses and dates. Labels that carry the
// wrapping "_$!<...>!$_" of some address-book exports are stored unwrapped; words not known
// here are kept as written.
namespace ContactLabels {
inline const QString mobile = QStringLiteral("mobile");
inline const QString iPhone = QStringLiteral("iPhone");
inline const QString home = QStringLiteral("home");
inline const QString work = QStringLiteral("work");
inline const QString main = QStringLiteral("main");
inline const QString other = QStringLiteral("other");
inline const QString homeFax = QStringLiteral("home fax");
inline const QString workFax = QStringLiteral("work fax");
inline const QString pager = QStringLiteral("pager");
inline const QString birthday = QStringLiteral("birthday");
inline const QString anniversary = QStringLiteral("anniversary");
} // namespace ContactLabels

// A phone number or e-mail address with its label (may be empty).
struct ContactLabeledValue {
    QString label;
    QString value;
    friend bool operator==(const ContactLabeledValue &, const ContactLabeledValue &) = default;
};

// A calendar day; the year is absent for a birthday saved without one.
struct ContactDate {
    std::optional<int> year;
    int month = 0; // 1...12
    int day = 0; // 1...31
    friend bool operator==(const ContactDate &, const ContactDate &) = default;
};

// A date in a calendar other than the Gregorian one, as saved (no conversion is done).
// `calendar` is the lower-cased calendar name, e.g. "chinese" or "hebrew".
struct ContactCalendarDate {
    QString calendar;
    std::optional<int> year;
    int month = 0;
    int day = 0;
    friend bool operator==(const ContactCalendarDate &, const ContactCalendarDate &) = default;
};

struct ContactLabeledDate {
    QString label;
    ContactDate date;
    friend bool operator==(const ContactLabeledDate &, const ContactLabeledDate &) = default;
};

// One contact of the address book, with the fields the application reads.
struct Contact {
    QString identifier; // stable across reads of an unchanged address book
    QString givenName;
    QString familyName;
    QString nickname;
    QString organizationName;
    QList<ContactLabeledValue> phoneNumbers;
    QList<ContactLabeledValue> emailAddresses;
    std::optional<ContactDate> birthday;
    std::optional<ContactCalendarDate> nonGregorianBirthday;
    QList<ContactLabeledDate> dates; // other dated entries, e.g. anniversaries
    QByteArray thumbnailImageData; // encoded image bytes as saved; empty when there is none
    friend bool operator==(const Contact &, const Contact &) = default;
};

} // namespace zarvo
