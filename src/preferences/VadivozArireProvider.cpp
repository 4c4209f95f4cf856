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

QString displayName(VadivozArireProvider provider)
{
    return provider == VadivozArireProvider::OpenAI ? QStringLiteral("ChatGPT") : QStringLiteral("Claude");
}

std::optional<VadivozArireProvider> inferVadivozArireProvider(const QString &pastedText)
{
    const QString key = pastedText.trimmed();
    if (key.startsWith(QLatin1String("sk-ant-")))
        return VadivozArireProvider::Anthropic;
    if (key.startsWith(QLatin1String("sk-")))
        return VadivozArireProvider::OpenAI;
    return std::nullopt;
}

} // namespace zarvo
