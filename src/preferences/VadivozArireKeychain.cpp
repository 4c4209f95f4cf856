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

std::optional<VadivozArireError> VadivozArireKeychain::saveAPIKey(
    const QString &key, VadivozArireProvider provider) const
{
    const SecretChange change = m_store.set(QString::fromLatin1(kService), account(provider), key.toUtf8());
    if (change.done())
        return std::nullopt;
    // The store's reason only: never the key.
    const QString reason = change.error.isEmpty() ? QStringLiteral("not saved") : change.error;
    return VadivozArireError::writeFailed(QStringLiteral("Secret store: ") + reason);
}

void VadivozArireKeychain::deleteAPIKey(VadivozArireProvider provider) const
{
    (void)m_store.remove(QString::fromLatin1(kService), account(provider));
}

} // namespace zarvo
