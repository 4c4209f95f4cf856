/*
 * Searches the address book by name and turns the hits into matches for pickers. searchContacts()
 * checks the query, limit and access first, then passes each hit through contactMatch(), which
 * drops contacts without a name, and filters repeats.
 */
#include "services/ContactSearch.h"

#include "services/ContactsExporter.h"

#include <QSet>

namespace zarvo::ContactSearch {

QString displayName(const Contact &contact)
{
    // The outer trim removes the joining space when one part is empty: "" and "Lee" give "Lee".
    const QString full = (contact.givenName.trimmed() + u' ' + contact.familyName.trimmed()).trimmed();
    if (!full.isEmpty())
        return full;
    if (!contact.nickname.trimmed().isEmpty())
        return contact.nickname.trimmed();
    return contact.organizationName.trimmed();
}

std::optional<ContactMatch> contactMatch(const Contact &contact)
{
    ContactMatch match;
    match.name = displayName(contact);
    if (match.name.isEmpty())
        return std::nullopt;
    match.bestHandle = ContactsExporter::bestHandle(contact);
    match.handles = ContactsExporter::contactKeys(contact);
    match.savedBirthday = ContactsExporter::birthdayString(contact);
    return match;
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
        std::optional<ContactMatch> match = contactMatch(contact);
        if (!match)
            continue;
        // A missing handle counts as empty text, so two contacts of the same name without handles
        // become one match.
        const QString key = match->bestHandle.value_or(QString()) + u'|' + match->name;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        matches.append(std::move(*match));
        // Counts kept matches, not raw hits; dropped contacts and repeats do not use up the limit.
        if (matches.size() >= limit)
            break;
    }
    return matches;
}

} // namespace zarvo::ContactSearch
