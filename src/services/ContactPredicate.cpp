/*
 * Routes a query to the address-book call for its kind, passing the value on unchanged.
 */
#include "services/ContactPredicate.h"

namespace zarvo {

ContactsResult<QStringList> ContactPredicate::matchingIdentifiers(const ContactsSource &contacts) const
{
    return kind == Kind::EmailAddress ? contacts.identifiersMatchingEmailAddress(value)
                                      : contacts.identifiersMatchingPhoneNumber(value);
}

} // namespace zarvo
