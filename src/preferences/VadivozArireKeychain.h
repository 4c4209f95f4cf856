#pragma once

#include "preferences/VadivozArireError.h"
#include "preferences/VadivozArireProvider.h"

#include <QString>
#include <optional>

namespace zarvo {

class SecretStore;

// The user's own LLM API keys, one secret-store item per vendor (service
// "com.keldara.lumaro.texting-voice", account "texting-voice-api-key-<provider>", the key's
// UTF-8 bytes). Keeps no copy and no cache: every read asks the store, so a key saved or
// removed anywhere is seen by the next read. Saving and removing are driven by the
// texting-style controller; every other caller only reads. There is no plaintext fallback:
// when the secret store cannot be asked, nothing is saved and nothing is read.
class VadivozArireKeychain {
public:
    static constexpr const char *kService = "com.keldara.lumaro.texting-voice";

    explicit VadivozArireKeychain(SecretStore &store)
        : m_store(store)
    {
    }

    static QString account(VadivozArireProvider provider);

    // The key saved for the vendor, exactly as stored; none when there is no item, the store
    // cannot be asked, or the bytes are not valid UTF-8. Changes nothing.
    [[nodiscard]] std::optional<QString> loadAPIKey(VadivozArireProvider provider) const;

    // Stores the text (untrimmed, untested) as the vendor's key, replacing any earlier key in
    // one step: a failed save leaves the earlier key in place. None on success, else
    // writeFailed with the store's reason.
    [[nodiscard]] std::optional<VadivozArireError> saveAPIKey(
        const QString &key, VadivozArireProvider provider) const;

    // Removes the vendor's key; a missing key or a store that cannot be asked is not reported.
    void deleteAPIKey(VadivozArireProvider provider) const;

private:
    SecretStore &m_store;
};

} // namespace zarvo
