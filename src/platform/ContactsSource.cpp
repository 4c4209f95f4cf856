/*
 * Turns an authorization status into a word and back; the reverse lookup compares with toString's
 * own results, so the words are spelled in one place.
 */
#include "platform/ContactsSource.h"

namespace zarvo {

QString toString(ContactsAuthorization status)
{
    switch (status) {
    case ContactsAuthorization::NotDetermined:
        return QStringLiteral("notDetermined");
    case ContactsAuthorization::Restricted:
        return QStringLiteral("restricted");
    case ContactsAuthorization::Denied:
        return QStringLiteral("denied");
    case ContactsAuthorization::Authorized:
        return QStringLiteral("authorized");
    }
    return QString();
}

std::optional<ContactsAuthorization> contactsAuthorizationFromString(const QString &text)
{
    // A status missing from this list would not be recognised; unknown or empty text gives none.
    for (auto status : { ContactsAuthorization::NotDetermined, ContactsAuthorization::Restricted,
             ContactsAuthorization::Denied, ContactsAuthorization::Authorized }) {
        if (toString(status) == text)
            return status;
    }
    return std::nullopt;
}

} // namespace zarvo
