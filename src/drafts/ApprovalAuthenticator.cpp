/*
 * Mints and checks keyed tags over messages, asking the secret store for the key whenever one is
 * needed. Minting runs from secret() through rawTag() to base64 text; checking recomputes the raw
 * code and hands it to matches() with the presented tag. Purpose tags add one step, deriving their
 * key from the purpose first. The session set holds tags, not messages, so a lookup there has to
 * mint the tag again. The two locks are never held together, because a tag is computed before the
 * session lock is taken.
 */
#include "drafts/ApprovalAuthenticator.h"

#include "core/Base64Strict.h"
#include "core/CanonicalJoin.h"
#include "core/Crypto.h"

#include <QMutexLocker>

namespace zarvo {

namespace {

QString service()
{
    return QString::fromLatin1(ApprovalAuthenticator::kService);
}

QString account()
{
    return QString::fromLatin1(ApprovalAuthenticator::kAccount);
}

} // namespace

ApprovalAuthenticator::ApprovalAuthenticator(SecretStore &store)
    : m_store(store)
{
}

QString ApprovalAuthenticator::canonicalMessage(
    const QString &id, const QString &recipient, const QString &body, const QString &scope)
{
    // The order of the four fields is part of what gets tagged, so changing it would void tags
    // already stored.
    return QString::fromUtf8(CanonicalJoin::join({ id, recipient, body, scope }));
}

std::optional<QByteArray> ApprovalAuthenticator::secret() const
{
    // Held across the read and the creation, so that two first uses cannot each store a
    // different key and void each other's tags.
    QMutexLocker locker(&m_keyLock);
    const SecretLookup lookup = m_store.get(service(), account());
    // A found value of another size, say 16 bytes, passes this test and the next one by and ends
    // up replaced below.
    if (lookup.found() && lookup.secret.size() == kKeySize)
        return lookup.secret;
    if (lookup.unavailable())
        return std::nullopt;
    // Nothing stored, or a value of the wrong size (treated as nothing): make a new key.
    const std::optional<QByteArray> fresh = Crypto::randomBytes(kKeySize);
    // The new key is in hand before the old value is removed, so a failure here leaves the store
    // as it was.
    if (!fresh || fresh->size() != kKeySize)
        return std::nullopt;
    if (lookup.found())
        (void)m_store.remove(service(), account());
    // A key that was not stored is not handed out: the next call reads the store again and could
    // not verify tags made under it.
    if (!m_store.set(service(), account(), *fresh).done())
        return std::nullopt;
    return fresh;
}

std::optional<QByteArray> ApprovalAuthenticator::rawTag(const QByteArray &key, const QString &message) const
{
    return Crypto::hmacSha256(key, message.toUtf8());
}

std::optional<QString> ApprovalAuthenticator::tag(const QString &message) const
{
    const std::optional<QByteArray> key = secret();
    if (!key)
        return std::nullopt;
    const std::optional<QByteArray> code = rawTag(*key, message);
    if (!code)
        return std::nullopt;
    return QString::fromLatin1(Base64Strict::encode(*code));
}

void ApprovalAuthenticator::recordSessionApproval(const QString &message)
{
    const std::optional<QString> minted = tag(message);
    if (!minted)
        return;
    QMutexLocker locker(&m_sessionLock);
    m_sessionTags.insert(*minted);
}

bool ApprovalAuthenticator::matches(
    const std::optional<QString> &tag, const std::optional<QByteArray> &expected)
{
    if (!tag || !expected)
        return false;
    // The decoded bytes are compared, not the text; a tag that does not decode counts as no match.
    const std::optional<QByteArray> given = Base64Strict::decode(tag->toUtf8());
    if (!given)
        return false;
    return Crypto::constantTimeEquals(*given, *expected);
}

bool ApprovalAuthenticator::verify(const std::optional<QString> &tag, const QString &message) const
{
    if (!tag)
        return false;
    const std::optional<QByteArray> key = secret();
    if (!key)
        return false;
    return matches(tag, rawTag(*key, message));
}

std::optional<QByteArray> ApprovalAuthenticator::purposeKey(const QString &purpose) const
{
    const std::optional<QByteArray> key = secret();
    if (!key)
        return std::nullopt;
    return rawTag(*key, purpose);
}

std::optional<QString> ApprovalAuthenticator::purposeTag(const QString &purpose, const QString &message) const
{
    const std::optional<QByteArray> key = purposeKey(purpose);
    if (!key)
        return std::nullopt;
    const std::optional<QByteArray> code = rawTag(*key, message);
    if (!code)
        return std::nullopt;
    return QString::fromLatin1(Base64Strict::encode(*code));
}

bool ApprovalAuthenticator::verifyPurposeTag(
    const QString &purpose, const std::optional<QString> &tag, const QString &message) const
{
    if (!tag)
        return false;
    const std::optional<QByteArray> key = purposeKey(purpose);
    if (!key)
        return false;
    return matches(tag, rawTag(*key, message));
}

bool ApprovalAuthenticator::isApproved(const std::optional<QString> &storedTag, const QString &message) const
{
    // The session set is asked first, so a message approved in this run passes even with a missing
    // or outdated stored tag. An edited message yields a different tag and falls through to the
    // stored one.
    if (const std::optional<QString> expected = tag(message)) {
        QMutexLocker locker(&m_sessionLock);
        if (m_sessionTags.contains(*expected))
            return true;
    }
    return verify(storedTag, message);
}

} // namespace zarvo
