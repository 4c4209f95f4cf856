/*
 * Keeps the relay credential as one JSON secret under a fixed service and account name, and hands
 * the secret store's own result back from save and remove.
 */
#include "services/RemoteCredentialStore.h"

namespace zarvo {

std::optional<RemoteHostCredential> RemoteCredentialStore::load() const
{
    const SecretLookup lookup = m_secrets.get(kService, kAccount);
    if (!lookup.found())
        return std::nullopt;
    return RemoteHostCredential::fromJson(lookup.secret);
}

SecretChange RemoteCredentialStore::save(const RemoteHostCredential &credential)
{
    return m_secrets.set(kService, kAccount, credential.toJson());
}

SecretChange RemoteCredentialStore::remove()
{
    return m_secrets.remove(kService, kAccount);
}

} // namespace zarvo
