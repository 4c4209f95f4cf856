#pragma once

#include <QByteArray>
#include <QString>

namespace zarvo {

// The answer of a secret lookup. "Not found" and "unavailable" are different answers: a caller
// that creates a secret when none exists must do so only on NotFound, never when the store
// could not be asked (locked, no Secret Service, no session bus).
struct [[nodiscard]] SecretLookup {
    enum class Status { Found, NotFound, Unavailable };

    Status status = Status::NotFound;
    QByteArray secret; // set only when Found
    QString error; // set only when Unavailable: why the store could not answer

    bool found() const { return status == Status::Found; }
    bool notFound() const { return status == Status::NotFound; }
    bool unavailable() const { return status == Status::Unavailable; }

    static SecretLookup makeFound(QByteArray secret) { return { Status::Found, std::move(secret), {} }; }
    static SecretLookup makeNotFound() { return { Status::NotFound, {}, {} }; }
    static SecretLookup makeUnavailable(QString error)
    {
        return { Status::Unavailable, {}, std::move(error) };
    }
};

// The answer of a store or a removal. NotFound is only given by a removal that found nothing.
struct [[nodiscard]] SecretChange {
    enum class Status { Done, NotFound, Unavailable };

    Status status = Status::Done;
    QString error; // set only when Unavailable

    bool done() const { return status == Status::Done; }
    bool notFound() const { return status == Status::NotFound; }
    bool unavailable() const { return status == Status::Unavailable; }

    static SecretChange makeDone() { return { Status::Done, {} }; }
    static SecretChange makeNotFound() { return { Status::NotFound, {} }; }
    static SecretChange makeUnavailable(QString error) { return { Status::Unavailable, std::move(error) }; }
};

// Generic passwords kept by the desktop's secret store, one per (service, account) pair. The
// secret is opaque bytes. Calls block for the store's round trip and may be made from any
// thread. Implementations never write a secret anywhere else and never log one.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual SecretLookup get(const QString &service, const QString &account) = 0;

    // Creates or replaces the secret of the pair.
    virtual SecretChange set(const QString &service, const QString &account, const QByteArray &secret) = 0;

    // Deletes the secret of the pair; NotFound when there was none.
    virtual SecretChange remove(const QString &service, const QString &account) = 0;
};

} // namespace zarvo
