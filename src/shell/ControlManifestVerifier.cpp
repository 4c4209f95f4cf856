/*
 * Checks a detached Ed25519 signature: both texts are trimmed and strictly decoded, and only then
 * does the raw data go to the crypto call.
 */
#include "shell/ControlManifestVerifier.h"

#include "core/Base64Strict.h"
#include "core/Crypto.h"

namespace zarvo::ControlManifestVerifier {

bool verify(QByteArrayView manifestData, const QString &signatureBase64, const QString &publicKeyBase64)
{
    const QByteArray signatureText = signatureBase64.trimmed().toUtf8();
    const QByteArray keyText = publicKeyBase64.trimmed().toUtf8();
    if (signatureText.isEmpty() || keyText.isEmpty())
        return false;
    const auto signature = Base64Strict::decode(signatureText);
    const auto key = Base64Strict::decode(keyText);
    // The two null tests come first because key->size() and the dereferences below need decoded
    // values.
    if (!signature || !key || key->size() != Crypto::kEd25519PublicKeySize)
        return false;
    return Crypto::ed25519Verify(*key, manifestData, *signature);
}

} // namespace zarvo::ControlManifestVerifier
