/*
 * Makes an Ed25519 key pair on construction and signs test messages with it through OpenSSL,
 * giving the public key and signatures raw or in Base64. A failed key generation throws nothing
 * but leaves the key null, so check isValid first.
 */
#pragma once

#include "core/Base64Strict.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <openssl/evp.h>

namespace zarvo::test {

// A fresh Ed25519 key pair for one test, so that tests sign their own documents.
class Ed25519TestKey {
public:
    Ed25519TestKey()
    {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY *key = nullptr;
        if (ctx && EVP_PKEY_keygen_init(ctx.get()) == 1 && EVP_PKEY_keygen(ctx.get(), &key) == 1)
            m_key.reset(key);
    }

    bool isValid() const { return m_key != nullptr; }

    // An Ed25519 public key is 32 bytes; an empty array means there is no key or OpenSSL refused.
    QByteArray publicKeyRaw() const
    {
        QByteArray out(32, '\0');
        size_t length = 32;
        if (!m_key
            || EVP_PKEY_get_raw_public_key(
                   m_key.get(), reinterpret_cast<unsigned char *>(out.data()), &length)
                != 1)
            return {};
        out.resize(qsizetype(length));
        return out;
    }
    QString publicKeyBase64() const { return QString::fromLatin1(Base64Strict::encode(publicKeyRaw())); }

    QByteArray sign(const QByteArray &message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        QByteArray out(64, '\0');
        size_t length = 64;
        // The digest is null because Ed25519 does its own hashing, and the message goes through in
        // one EVP_DigestSign call instead of piece by piece. The signature is 64 bytes; a failure
        // here gives an empty array.
        if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
            || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
                   reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
                != 1)
            return {};
        return out;
    }
    QByteArray signBase64(const QByteArray &message) const { return Base64Strict::encode(sign(message)); }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key { nullptr, &EVP_PKEY_free };
};

} // namespace zarvo::test
