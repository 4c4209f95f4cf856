#pragma once

#include "platform/ContactsSource.h"

#include <QString>
#include <QStringList>

namespace zarvo {

// An address-book query for one handle: the contacts holding a phone number, or those holding
// an e-mail address. The address book decides how numbers and addresses compare.
struct ContactPredicate {
    enum class Kind { PhoneNumber, EmailAddress };

    Kind kind = Kind::PhoneNumber;
    QString value; // the number or address as it is to be looked up

    bool operator==(const ContactPredicate &) const = default;

    static ContactPredicate phoneNumber(QString number) { return { Kind::PhoneNumber, std::move(number) }; }
    static ContactPredicate emailAddress(QString address)
    {
        return { Kind::EmailAddress, std::move(address) };
    }

    // The identifiers of the matching contacts, in address-book order.
    [[nodiscard]] ContactsResult<QStringList> matchingIdentifiers(const ContactsSource &contacts) const;
};

} // namespace zarvo
