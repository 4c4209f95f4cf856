#include "preferences/VadivozArireProvider.h"

namespace zarvo {

QString toString(VadivozArireProvider provider)
{
    return provider == VadivozArireProvider::OpenAI ? QStringLiteral("openai") : QStringLiteral("anthropic");
}

std::optional<VadivozArireProvider> vadivozArireProviderFromString(const QString &raw)
{
    for (VadivozArireProvider provider : kAllVadivozArireProviders) {
        if (raw == toString(provider))
            return provider;
    }
    return std::nullopt;
}

} // namespace zarvo
