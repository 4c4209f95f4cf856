#include "preferences/VadivozArireKeychain.h"

#include "platform/SecretStore.h"

#include <QStringDecoder>

namespace zarvo {

QString VadivozArireKeychain::account(VadivozArireProvider provider)
{
    return QStringLiteral("texting-voice-api-key-") + toString(provider);
}

std::optional<QString> VadivozArireKeychain::loadAPIKey(VadivozArireProvider provider) const
{
    const SecretLookup lookup = m_store.get(QString::fromLatin1(kService), account(provider));
    if (!lookup.found())
        return std::nullopt;
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(lookup.secret);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace zarvo
