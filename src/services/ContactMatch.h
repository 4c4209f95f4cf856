#pragma once

#include <QList>
#include <QStringList>
#include <QString>
#include <optional>

namespace zarvo {

// One address-book hit of a name search.
struct ContactMatch {
    // The contact's display name.
    QString name;
    // The phone number or e-mail address picked for messaging the contact, as written in the
    // address book (trimmed).
    std::optional<QString> bestHandle;
    // The contact keys of the contact's phone numbers, then e-mail addresses, without repeats.
    QStringList handles;
    // The birthday as saved: "MM-dd", or "yyyy-MM-dd" when the year is known.
    std::optional<QString> savedBirthday;

    bool operator==(const ContactMatch &) const = default;
};

} // namespace zarvo
