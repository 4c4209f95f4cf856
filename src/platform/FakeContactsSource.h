#pragma once

#include "platform/ContactsSource.h"

#include <QMutex>
#include <atomic>

namespace zarvo {

// An in-memory address book for tests. It matches phone numbers, addresses and names with
// the same rules as the real source. Set-up calls belong on the main thread; reads may come
// from any thread.
class FakeContactsSource final : public ContactsSource {
    Q_OBJECT
public:
    explicit FakeContactsSource(QObject *parent = nullptr)
        : ContactsSource(parent)
    {
    }

    // Replaces the contacts (and announces the change when `announce` is set).
    void setContacts(QList<Contact> contacts, bool announce = false);
    void addContact(Contact contact);
    void setAuthorizationStatus(ContactsAuthorization status);
    // What the next access requests answer: the status they leave behind, or a failure.
    void setAccessRequestOutcome(
        ContactsAuthorization statusAfter, std::optional<QString> error = std::nullopt);
    // Makes every read fail with the message (nothing to restore reads).
    void setReadFailure(std::optional<QString> message);
    void announceChange() { emit contactsChanged(); }

    int accessRequestCount() const { return m_accessRequests; }
    int readCount() const { return m_reads.load(); }

    [[nodiscard]] ContactsAuthorization authorizationStatus() const override;
    void requestAccess(std::function<void(ContactsAccessReply)> done) override;
    [[nodiscard]] ContactsResult<QList<Contact>> allContacts() const override;
    [[nodiscard]] ContactsResult<QStringList> identifiersMatchingPhoneNumber(
        const QString &number) const override;
    [[nodiscard]] ContactsResult<QStringList> identifiersMatchingEmailAddress(
        const QString &address) const override;
    [[nodiscard]] ContactsResult<QList<Contact>> contactsMatchingName(const QString &query) const override;
    [[nodiscard]] std::optional<QByteArray> thumbnailImageData(const QString &identifier) const override;

private:
    std::optional<ContactsError> readGate() const;

    mutable QMutex m_mutex;
    QList<Contact> m_contacts;
    ContactsAuthorization m_status = ContactsAuthorization::Authorized;
    ContactsAuthorization m_statusAfterRequest = ContactsAuthorization::Authorized;
    std::optional<QString> m_requestError;
    std::optional<QString> m_readFailure;
    int m_accessRequests = 0;
    mutable std::atomic<int> m_reads { 0 };
};

} // namespace zarvo
