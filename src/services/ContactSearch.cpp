#include "services/ContactSearch.h"

#include <QSet>

namespace zarvo::ContactSearch {

QString displayName(const Contact &contact)
{
    const QString full = (contact.givenName.trimmed() + u' ' + contact.familyName.trimmed()).trimmed();
    if (!full.isEmpty())
        return full;
    if (!contact.nickname.trimmed().isEmpty())
        return contact.nickname.trimmed();
    return contact.organizationName.trimmed();
}

QList<ContactMatch> searchContacts(const ContactsSource &source, const QString &query, int limit)
{
    const QString text = query.trimmed();
    QList<ContactMatch> matches;
    if (text.size() < 2 || limit <= 0 || source.authorizationStatus() != ContactsAuthorization::Authorized)
        return matches;
    const ContactsResult<QList<Contact>> found = source.contactsMatchingName(text);
    if (!found.ok())
        return matches;
    QSet<QString> seen;
    for (const Contact &contact : found.value()) {
        ContactMatch match;
        match.name = displayName(contact);
        if (match.name.isEmpty())
            continue;
        for (const ContactLabeledValue &phone : contact.phoneNumbers)
            match.handles.append(phone.value);
        for (const ContactLabeledValue &mail : contact.emailAddresses)
            match.handles.append(mail.value);
        if (!match.handles.isEmpty())
            match.bestHandle = match.handles.first();
        if (contact.birthday && contact.birthday->year)
            match.savedBirthday = QDate(*contact.birthday->year, contact.birthday->month, contact.birthday->day);
        const QString key = match.bestHandle.value_or(QString()) + u'|' + match.name;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        matches.append(match);
        if (matches.size() >= limit)
            break;
    }
    return matches;
}

} // namespace zarvo::ContactSearch
