#pragma once

#include <QByteArrayView>
#include <QString>

namespace zarvo {

// The signature check of signed documents from the product site (the control manifest and the
// update feed). Keeps no state, logs nothing; any thread.
namespace ControlManifestVerifier {

// True only when signatureBase64 (standard base64, white space allowed around it but not inside)
// is a valid Ed25519 signature of exactly manifestData under publicKeyBase64 (base64 of 32 raw
// bytes). Every failure (empty text, bad base64, wrong key length, unusable key, wrong
// signature) is the same false.
[[nodiscard]] bool verify(
    QByteArrayView manifestData, const QString &signatureBase64, const QString &publicKeyBase64);

} // namespace ControlManifestVerifier
} // namespace zarvo
