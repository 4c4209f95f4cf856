#pragma once

#include "models/ApprovalVerifier.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QString>
#include <optional>

namespace zarvo {

// Approval tags: proof that the user approved one exact thing in this application (a scheduled
// draft, a recurring automation). Draft and automation files are also written by companion
// processes, so a flag in a file is never enough: an automatic send also needs a tag, the
// HMAC-SHA256 of a canonical message under a random 32-byte key that only the secret store
// holds. The tag is the standard base64 text of the 32-byte code (44 characters).
//
// The application makes one instance, so the set of tags minted in this run is shared by every
// caller. All members may be called from any thread.
class ApprovalAuthenticator final : public ApprovalVerifier {
public:
    static constexpr const char *kService = "com.keldara.lumaro.approval-hmac";
    static constexpr const char *kAccount = "approval-hmac-secret-v1";
    static constexpr int kKeySize = 32;

    explicit ApprovalAuthenticator(SecretStore &store);

    // Each element as its length in UTF-8 bytes, ":" and the element, joined with "|":
    // ("d1", "bob", "héllo", "s") gives "2:d1|3:bob|6:héllo|1:s".
    [[nodiscard]] static QString canonicalMessage(
        const QString &id, const QString &recipient, const QString &body, const QString &scope);

    // The message's tag under the approval key; none when no key can be had.
    [[nodiscard]] std::optional<QString> tag(const QString &message) const;

    // Remembers the message's tag as approved for the rest of this run; nothing without a key.
    void recordSessionApproval(const QString &message);

    // True only when the tag is present, a key can be had and the tag is exactly the
    // message's tag: strict base64 (no white space) of the same bytes, compared in constant
    // time. With no tag the key is not looked up (so none is created).
    [[nodiscard]] bool verify(const std::optional<QString> &tag, const QString &message) const;

    // True when the message's tag was minted in this run; otherwise verify() of the stored tag.
    [[nodiscard]] bool isApproved(const std::optional<QString> &tag, const QString &message) const override;

    // Tags of other records the application must recognise as its own, under a key of their own
    // for each purpose: the HMAC-SHA256 of the purpose under the approval key. A tag made for one
    // purpose never passes for another purpose's or for an approval. Same text form and the same
    // strict, constant-time check as approval tags; none or false when no key can be had.
    [[nodiscard]] std::optional<QString> purposeTag(const QString &purpose, const QString &message) const;
    [[nodiscard]] bool verifyPurposeTag(
        const QString &purpose, const std::optional<QString> &tag, const QString &message) const;

private:
    // The key from the store. A new one is made only when the store answers that it holds
    // none (or holds a value of the wrong size): a store that cannot be asked gives no key, so
    // a locked keyring never voids the approvals already granted. Never cached.
    std::optional<QByteArray> secret() const;
    std::optional<QByteArray> rawTag(const QByteArray &key, const QString &message) const;
    std::optional<QByteArray> purposeKey(const QString &purpose) const;
    static bool matches(const std::optional<QString> &tag, const std::optional<QByteArray> &expected);

    SecretStore &m_store;
    mutable QMutex m_keyLock; // serialises reading and creating the key
    mutable QMutex m_sessionLock; // guards m_sessionTags, held for one insertion or test
    QSet<QString> m_sessionTags;
};

} // namespace zarvo
