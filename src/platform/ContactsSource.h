#pragma once

#include "platform/Contact.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

namespace zarvo {

// Whether the application may read the address book. The numbers are the raw values the
// rest of the application logs and stores.
enum class ContactsAuthorization {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

// "notDetermined", "restricted", "denied", "authorized".
QString toString(ContactsAuthorization status);
std::optional<ContactsAuthorization> contactsAuthorizationFromString(const QString &text);

// Why an address-book read failed, with a sentence for the user.
struct ContactsError {
    enum class Kind {
        NotAuthorized, // access is not granted
        Unreadable, // the address book exists but could not be read
    };
    Kind kind = Kind::Unreadable;
    QString message;
};

// The result of one read: a value, or the reason there is none.
template <typename T> class ContactsResult {
public:
    ContactsResult(T value)
        : m_value(std::move(value))
    {
    }
    ContactsResult(ContactsError error)
        : m_value(std::move(error))
    {
    }
    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(m_value); }
    const T &value() const { return std::get<T>(m_value); }
    const ContactsError &error() const { return std::get<ContactsError>(m_value); }
    // The value, or an empty one on failure.
    T valueOr(T fallback = {}) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, ContactsError> m_value;
};

// The outcome of an access request.
struct ContactsAccessReply {
    bool granted = false;
    std::optional<QString> error; // set when the request itself failed
};

// The user's address book. The object lives on the main thread and emits contactsChanged()
// there; the read operations are safe to call from any thread.
class ContactsSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ContactsSource() override = default;

    [[nodiscard]] virtual ContactsAuthorization authorizationStatus() const = 0;

    // Asks for access where the platform can ask. The reply always comes later, on the
    // caller's thread through its event loop, never from inside this call.
    virtual void requestAccess(std::function<void(ContactsAccessReply)> done) = 0;

    // Every contact, in the address book's own order.
    [[nodiscard]] virtual ContactsResult<QList<Contact>> allContacts() const = 0;

    // The identifiers of the contacts that hold the phone number, in address-book order.
    // Numbers match when their digits agree, ignoring formatting, a trunk "0" and a country
    // code of up to three digits in front of a number of at least seven digits (see
    // ContactMatching).
    [[nodiscard]] virtual ContactsResult<QStringList> identifiersMatchingPhoneNumber(
        const QString &number) const = 0;

    // The identifiers of the contacts that hold the e-mail address, compared without regard
    // to letter case and surrounding blanks.
    [[nodiscard]] virtual ContactsResult<QStringList> identifiersMatchingEmailAddress(
        const QString &address) const = 0;

    // The contacts whose names match a search text (see ContactMatching::matchesName).
    [[nodiscard]] virtual ContactsResult<QList<Contact>> contactsMatchingName(const QString &query) const = 0;

    // The thumbnail image bytes of one contact; nothing when the contact is unknown or has
    // no picture.
    [[nodiscard]] virtual std::optional<QByteArray> thumbnailImageData(const QString &identifier) const = 0;

signals:
    // The address book or the access to it changed; read again to see what changed.
    void contactsChanged();
};

} // namespace zarvo
