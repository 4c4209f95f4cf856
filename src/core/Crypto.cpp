/*
 * Wraps libcrypto calls for hashing, authentication, signatures and random bytes behind Qt byte
 * types. Each operation first makes sure that the library has been started, then checks its sizes,
 * and only then passes raw pointers on. Failures become an empty optional or false, never a partly
 * filled buffer.
 */
#include "core/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <limits>
#include <memory>

namespace zarvo::Crypto {

namespace {

const unsigned char *bytes(QByteArrayView data)
{
    // libcrypto may refuse a null pointer even with a zero length.
    static const unsigned char empty = 0;
    return data.isEmpty() ? &empty : reinterpret_cast<const unsigned char *>(data.data());
}

struct PkeyDeleter {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

} // namespace

void initialise()
{
    // A failure here leaves libcrypto to start itself at its first use, as it would without us.
    [[maybe_unused]] static const bool started = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
}

QByteArray sha256(QByteArrayView data)
{
    initialise();
    QByteArray digest(kSha256Size, Qt::Uninitialized);
    // The one-shot SHA256() cannot fail: it uses no provider lookup and no allocation.
    SHA256(bytes(data), static_cast<size_t>(data.size()), reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

QString sha256Hex(QByteArrayView data)
{
    return QString::fromLatin1(sha256(data).toHex());
}

std::optional<QByteArray> hmacSha256(QByteArrayView key, QByteArrayView data)
{
    initialise();
    // HMAC() takes the key length as an int, so a longer key would be cut short by the cast.
    if (key.size() > std::numeric_limits<int>::max())
        return std::nullopt;
    QByteArray mac(kSha256Size, Qt::Uninitialized);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), bytes(key), static_cast<int>(key.size()), bytes(data),
            static_cast<size_t>(data.size()), reinterpret_cast<unsigned char *>(mac.data()), &length)
        || length != kSha256Size)
        return std::nullopt;
    return mac;
}

bool ed25519Verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature)
{
    initialise();
    // The calls below pass the fixed sizes instead of the views' own, so a shorter view would be
    // read past its end.
    if (publicKey.size() != kEd25519PublicKeySize || signature.size() != kEd25519SignatureSize)
        return false;
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), kEd25519PublicKeySize));
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    // The digest argument is null because Ed25519 does its own hashing and accepts no separate
    // digest.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a valid signature. Errors may be negative, which would count as true without
    // the comparison.
    return EVP_DigestVerify(ctx.get(), bytes(signature), kEd25519SignatureSize, bytes(message),
               static_cast<size_t>(message.size()))
        == 1;
}

std::optional<QByteArray> randomBytes(int count)
{
    initialise();
    if (count < 0)
        return std::nullopt;
    QByteArray out(count, Qt::Uninitialized);
    // A count of 0 gives an empty array rather than nothing, without asking the generator.
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        return std::nullopt;
    return out;
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    initialise();
    // CRYPTO_memcmp takes one length for both sides, so unequal sizes must be settled first.
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(bytes(a), bytes(b), static_cast<size_t>(a.size())) == 0;
}

} // namespace zarvo::Crypto
