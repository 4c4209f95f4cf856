#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace zarvo {

// Hashes, message authentication, signature checks and random bytes, on OpenSSL's libcrypto.
// Every function is safe to call from any thread.
namespace Crypto {

inline constexpr int kSha256Size = 32;
inline constexpr int kEd25519PublicKeySize = 32;
inline constexpr int kEd25519SignatureSize = 64;

// SHA-256 of the bytes: 32 raw bytes, or 64 lower-case hexadecimal characters.
[[nodiscard]] QByteArray sha256(QByteArrayView data);
[[nodiscard]] QString sha256Hex(QByteArrayView data);

// HMAC-SHA256 of `data` under `key` (any length, also empty): 32 raw bytes. Nothing when
// libcrypto fails, so that a failure can never pass for a tag.
[[nodiscard]] std::optional<QByteArray> hmacSha256(QByteArrayView key, QByteArrayView data);

// True only when `signature` (64 raw bytes) is a valid Ed25519 signature of exactly `message`
// under `publicKey` (32 raw bytes). Keys or signatures of any other length, and keys that
// libcrypto does not accept, give false.
[[nodiscard]] bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);

// `count` bytes from the system's cryptographic random generator; nothing when it fails or
// `count` is negative (never silently zeroes).
[[nodiscard]] std::optional<QByteArray> randomBytes(int count);

// Compares in time that depends only on the length. Different lengths are unequal.
[[nodiscard]] bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

} // namespace Crypto
} // namespace zarvo
