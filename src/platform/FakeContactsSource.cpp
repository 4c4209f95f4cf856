/*
 * Serves contacts from a list in memory, with the permission state, the result of an access
 * request and a read failure all set by the caller. Each read locks the mutex, passes readGate()
 * and then scans the list in order. An access request is answered through the event loop, and its
 * answer may change the permission that later reads see.
 */
#include "platform/FakeContactsSource.h"

#include "platform/ContactMatching.h"

#include <QMetaObject>
#include <QMutexLocker>

namespace zarvo {

void FakeContactsSource::setContacts(QList<Contact> contacts, bool announce)
{
    {
        QMutexLocker lock(&m_mutex);
        m_contacts = std::move(contacts);
    }
    // Emitted after the lock is released, so a directly connected slot can read the contacts
    // without meeting a mutex still held by this call.
    if (announce)
        emit contactsChanged();
}

// Unlike setContacts(), this emits no signal; a listener learns of the new contact only at its
// next read.
void FakeContactsSource::addContact(Contact contact)
{
    QMutexLocker lock(&m_mutex);
    m_contacts.append(std::move(contact));
}

void FakeContactsSource::setAuthorizationStatus(ContactsAuthorization status)
{
    QMutexLocker lock(&m_mutex);
    m_status = status;
}

// These values are looked up when the queued reply runs, not when access is requested, so a change
// made in between still affects that reply.
void FakeContactsSource::setAccessRequestOutcome(
    ContactsAuthorization statusAfter, std::optional<QString> error)
{
    QMutexLocker lock(&m_mutex);
    m_statusAfterRequest = statusAfter;
    m_requestError = std::move(error);
}

void FakeContactsSource::setReadFailure(std::optional<QString> message)
{
    QMutexLocker lock(&m_mutex);
    m_readFailure = std::move(message);
}

ContactsAuthorization FakeContactsSource::authorizationStatus() const
{
    QMutexLocker lock(&m_mutex);
    return m_status;
}

void FakeContactsSource::requestAccess(std::function<void(ContactsAccessReply)> done)
{
    ++m_accessRequests;
    // The queued call runs on this object's thread once its event loop gets to it, and is
    // discarded if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, done = std::move(done)] {
            ContactsAccessReply reply;
            {
                QMutexLocker lock(&m_mutex);
                if (m_requestError) {
                    // A failed request leaves the permission as it was and granted at false, even
                    // if access had already been authorized.
                    reply.error = m_requestError;
                } else {
                    // Only an undecided status changes: a decision stands until changed in settings.
                    if (m_status == ContactsAuthorization::NotDetermined)
                        m_status = m_statusAfterRequest;
                    reply.granted = m_status == ContactsAuthorization::Authorized;
                }
            }
            // The callback runs outside the lock, so it may call back into this source, for
            // example to read the contacts at once.
            if (done)
                done(reply);
        },
        Qt::QueuedConnection);
}

// The caller must already hold the mutex, since nothing is locked here. Refused reads are counted
// too. Permission is checked before the read failure, so with both problems set the error is
// NotAuthorized.
std::optional<ContactsError> FakeContactsSource::readGate() const
{
    ++m_reads;
    if (m_status != ContactsAuthorization::Authorized)
        return ContactsError { ContactsError::Kind::NotAuthorized,
            QStringLiteral("Zarvo has no access to your contacts.") };
    if (m_readFailure)
        return ContactsError { ContactsError::Kind::Unreadable, *m_readFailure };
    return std::nullopt;
}

ContactsResult<QList<Contact>> FakeContactsSource::allContacts() const
{
    QMutexLocker lock(&m_mutex);
    if (auto error = readGate())
        return *error;
    return m_contacts;
}

ContactsResult<QStringList> FakeContactsSource::identifiersMatchingPhoneNumber(const QString &number) const
{
    QMutexLocker lock(&m_mutex);
    if (auto error = readGate())
        return *error;
    QStringList ids;
    for (const Contact &c : m_contacts) {
        for (const auto &v : c.phoneNumbers) {
            if (ContactMatching::samePhoneNumber(v.value, number)) {
                ids << c.identifier;
                // Stops at the first match, so a contact holding the same number twice is listed
                // once.
                break;
            }
        }
    }
    return ids;
}

ContactsResult<QStringList> FakeContactsSource::identifiersMatchingEmailAddress(const QString &address) const
{
    QMutexLocker lock(&m_mutex);
    if (auto error = readGate())
        return *error;
    QStringList ids;
    for (const Contact &c : m_contacts) {
        for (const auto &v : c.emailAddresses) {
            if (ContactMatching::sameEmailAddress(v.value, address)) {
                ids << c.identifier;
                // One matching address is enough; going on could list the identifier again.
                break;
            }
        }
    }
    return ids;
}

ContactsResult<QList<Contact>> FakeContactsSource::contactsMatchingName(const QString &query) const
{
    QMutexLocker lock(&m_mutex);
    if (auto error = readGate())
        return *error;
    QList<Contact> found;
    for (const Contact &c : m_contacts) {
        if (ContactMatching::matchesName(c, query))
            found << c;
    }
    return found;
}

std::optional<QByteArray> FakeContactsSource::thumbnailImageData(const QString &identifier) const
{
    QMutexLocker lock(&m_mutex);
    // The reason for a refusal is dropped here, so the caller can't tell it from a missing
    // picture, but the attempt still counts as a read.
    if (readGate())
        return std::nullopt;
    for (const Contact &c : m_contacts) {
        // The first contact with the identifier decides. Empty image bytes become nothing rather
        // than an empty array.
        if (c.identifier == identifier)
            return c.thumbnailImageData.isEmpty() ? std::nullopt
                                                  : std::optional<QByteArray>(c.thumbnailImageData);
    }
    return std::nullopt;
}

} // namespace zarvo
