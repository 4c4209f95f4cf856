#pragma once

#include "platform/SecretStore.h"

namespace zarvo {

// The Secret Service (gnome-keyring, KWallet's bridge, KeePassXC...) through libsecret. Items
// live in the default collection under one schema with the attributes "service" and "account".
// When the service cannot be reached or the collection is locked, every call answers
// Unavailable with the service's own error text; there is no fallback to any other storage.
class LibsecretSecretStore final : public SecretStore {
public:
    // The schema name that tags this application's items.
    static constexpr const char *kSchemaName = "app.zarvo.GenericPassword";

    SecretLookup get(const QString &service, const QString &account) override;
    SecretChange set(const QString &service, const QString &account, const QByteArray &secret) override;
    SecretChange remove(const QString &service, const QString &account) override;
};

} // namespace zarvo
