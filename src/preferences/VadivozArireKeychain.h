#pragma once

#include "preferences/VadivozArireProvider.h"

#include <QString>
#include <optional>

namespace zarvo {

class SecretStore;

// The user's own LLM API keys, one secret-store item per vendor (service
// "com.keldara.lumaro.texting-voice", account "texting-voice-api-key-<provider>", the key's
// UTF-8 bytes). Keeps no copy and no cache: every read asks the store, so a key saved or
// removed anywhere is seen by the next read. Only reading is here; saving and removing belong
// to the texting-style controller.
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

private:
    SecretStore &m_store;
};

} // namespace zarvo
