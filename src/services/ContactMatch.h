#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// One address-book hit of a name search.
struct ContactMatch {
    // The contact's display name.
    QString name;
    // The phone number or e-mail address picked for messaging the contact.
    std::optional<QString> bestHandle;
    QStringList handles;
    std::optional<QDate> savedBirthday;

    bool operator==(const ContactMatch &) const = default;
};

} // namespace zarvo
