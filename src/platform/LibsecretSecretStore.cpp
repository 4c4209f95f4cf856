/*
 * Reads, writes and deletes secrets in the desktop's keyring through libsecret's blocking calls.
 * Each operation converts the service and account names to UTF-8, passes them as attributes under
 * one shared schema, and turns libsecret's answer into a SecretLookup or SecretChange. A reported
 * error is checked before the returned value or flag, because a null or false result alone cannot
 * tell a failure from a missing item.
 */
#include "platform/LibsecretSecretStore.h"

// libsecret's headers use the name "signals" as a struct member; keep Qt's macro away from it.
#undef signals
#include <libsecret/secret.h>
#define signals Q_SIGNALS

#include <memory>

namespace zarvo {

namespace {

const SecretSchema *schema()
{
    // The entry with a null name ends the attribute list, and the values after it fill the
    // structure's reserved members. With SECRET_SCHEMA_NONE the schema name takes part in
    // matching, so changing it would hide items stored earlier.
    static const SecretSchema s = {
        LibsecretSecretStore::kSchemaName,
        SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &s;
}

struct ErrorFree {
    void operator()(GError *e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

QString describe(const GError *error)
{
    // A null error is accepted because set() can get here with only a false result; the text then
    // ends in "unknown error".
    const QString text = error && error->message ? QString::fromUtf8(error->message) : QString();
    return QStringLiteral("The secret store is unavailable: %1")
        .arg(text.isEmpty() ? QStringLiteral("unknown error") : text);
}

} // namespace

SecretLookup LibsecretSecretStore::get(const QString &service, const QString &account)
{
    // Named arrays keep the UTF-8 buffers alive for as long as the call uses their pointers.
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    GError *raw = nullptr;
    SecretValue *value = secret_password_lookup_binary_sync(
        schema(), nullptr, &raw, "service", s.constData(), "account", a.constData(), nullptr);
    ErrorPtr error(raw);
    if (error)
        return SecretLookup::makeUnavailable(describe(error.get()));
    // No error and no value means that nothing matched.
    if (!value)
        return SecretLookup::makeNotFound();
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    // The explicit length keeps embedded zero bytes. The copy must come before the unref, since
    // the bytes belong to the value.
    QByteArray secret(bytes, qsizetype(length));
    secret_value_unref(value);
    return SecretLookup::makeFound(std::move(secret));
}

SecretChange LibsecretSecretStore::set(
    const QString &service, const QString &account, const QByteArray &secret)
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    const QByteArray label = QStringLiteral("Zarvo: %1 (%2)").arg(service, account).toUtf8();
    SecretValue *value
        = secret_value_new(secret.constData(), gssize(secret.size()), "application/octet-stream");
    GError *raw = nullptr;
    // An item that already has the same attributes is replaced, not duplicated.
    const gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT,
        label.constData(), value, nullptr, &raw, "service", s.constData(), "account", a.constData(), nullptr);
    secret_value_unref(value);
    ErrorPtr error(raw);
    if (error || !stored)
        return SecretChange::makeUnavailable(describe(error.get()));
    return SecretChange::makeDone();
}

SecretChange LibsecretSecretStore::remove(const QString &service, const QString &account)
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    GError *raw = nullptr;
    const gboolean removed = secret_password_clear_sync(
        schema(), nullptr, &raw, "service", s.constData(), "account", a.constData(), nullptr);
    ErrorPtr error(raw);
    if (error)
        return SecretChange::makeUnavailable(describe(error.get()));
    // False without an error means there was nothing to delete.
    return removed ? SecretChange::makeDone() : SecretChange::makeNotFound();
}

} // namespace zarvo
