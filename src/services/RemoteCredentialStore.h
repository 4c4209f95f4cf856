#pragma once

#include "platform/SecretStore.h"
#include "services/RemoteHostCredential.h"

#include <optional>

namespace zarvo {

// The one stored copy of the relay credential: an item of the desktop's secret store, replaced in
// one step. There is no other place it is kept.
class RemoteCredentialStore {
public:
    static inline const QString kService = QStringLiteral("com.keldara.lumaro.remote-host");
    static inline const QString kAccount = QStringLiteral("host");

    explicit RemoteCredentialStore(SecretStore &secrets)
        : m_secrets(secrets)
    {
    }

    // Nothing when there is no item, the store cannot answer or the item does not decode.
    [[nodiscard]] std::optional<RemoteHostCredential> load() const;
    SecretChange save(const RemoteHostCredential &credential);
    // NotFound when there was no item; both that and Done mean it is gone.
    SecretChange remove();

private:
    SecretStore &m_secrets;
};

} // namespace zarvo
