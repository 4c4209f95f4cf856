#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace zarvo {

// Hashes, message authentication, signature checks and random bytes, on OpenSSL's libcrypto.
// Every function is safe to call from any thread.
namespace Crypto {

// Starts libcrypto without its clean-up at exit. By default libcrypto frees its global state
// from an exit handler, while a pool thread that used it may still be ending: QThread::wait()
// returns before the thread's thread-local destructors have run, and libcrypto's own one then
// reaches state the exit handler is freeing. The process's memory goes back to the system at
// exit anyway, so nothing is lost by keeping it. Only the first start of libcrypto in the
// process decides, so main calls this before anything else, and every function here (and any
// other direct use of libcrypto) calls it too. Safe to call again and from any thread.
void initialise();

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
