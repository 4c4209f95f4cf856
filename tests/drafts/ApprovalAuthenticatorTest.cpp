/*
 * Checks that an approval tag stands for one exact message under one stored key. The tests build
 * the message from length-prefixed fields, have the authenticator sign it with an HMAC key kept in
 * a secret store, then change the message, the tag, the key or the store's answers. The store
 * outlives each authenticator, so two authenticators on the same store play two runs of the
 * program. Approvals recorded for the session end with the authenticator that took them.
 */
#include "drafts/ApprovalAuthenticator.h"
#include "models/Draft.h"
#include "platform/InMemorySecretStore.h"

#include <QMutex>
#include <gtest/gtest.h>
#include <thread>

using namespace zarvo;

namespace {

const QString kService = QString::fromLatin1(ApprovalAuthenticator::kService);
const QString kAccount = QString::fromLatin1(ApprovalAuthenticator::kAccount);

// Gives the 32 bytes 00, 01 and so on up to 1f, the same key as in the openssl command below, so
// the expected tag can be recomputed outside the code.
QByteArray countingKey()
{
    QByteArray key;
    for (int i = 0; i < 32; ++i)
        key.append(char(i));
    return key;
}

// A store that answers "not found" and refuses every write, like a keyring that can be read but
// not written.
class ReadOnlyEmptyStore final : public SecretStore {
public:
    int sets = 0;
    SecretLookup get(const QString &, const QString &) override { return SecretLookup::makeNotFound(); }
    SecretChange set(const QString &, const QString &, const QByteArray &) override
    {
        ++sets;
        return SecretChange::makeUnavailable(QStringLiteral("read-only"));
    }
    SecretChange remove(const QString &, const QString &) override { return SecretChange::makeNotFound(); }
};

} // namespace

// Each field is written as its length, a colon and its text, with a bar between fields. The length
// counts UTF-8 bytes: héllo has five characters, but é takes two bytes, hence 6. The lengths keep
// fields apart that hold bars or colons themselves: a|b becomes 3:a|b, so its bar can't pass for a
// separator.
TEST(ApprovalAuthenticator, CanonicalMessage)
{
    struct Case {
        const char *id, *recipient, *body, *scope, *message;
    };
    const Case cases[] = {
        { "d1", "bob", "héllo", "s", "2:d1|3:bob|6:héllo|1:s" },
        { "", "", "", "", "0:|0:|0:|0:" },
        { "a|b", "c:d", "1:x|", "s", "3:a|b|3:c:d|4:1:x||1:s" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ApprovalAuthenticator::canonicalMessage(QString::fromUtf8(c.id),
                      QString::fromUtf8(c.recipient), QString::fromUtf8(c.body), QString::fromUtf8(c.scope)),
            QString::fromUtf8(c.message));
    }
}

// The expected tag was computed outside the code with
// printf '%s' '2:d1|3:bob|6:héllo|1:s' | openssl dgst -sha256 -mac HMAC -macopt hexkey:0001..1f -binary |
// base64
TEST(ApprovalAuthenticator, TagIsBase64HmacUnderTheStoredKey)
{
    InMemorySecretStore store;
    ASSERT_TRUE(store.set(kService, kAccount, countingKey()).done());
    ApprovalAuthenticator auth(store);
    const QString message = QStringLiteral("2:d1|3:bob|6:héllo|1:s");
    const auto tag = auth.tag(message);
    ASSERT_TRUE(tag);
    EXPECT_EQ(*tag, QStringLiteral("3oSvItEQOFljPnT3e0+9umlwsrwBw0ncQtV4X1/fLPA="));
    // Base64 turns the 32 bytes of a SHA-256 HMAC into eleven groups of four characters, the last
    // one ending in a padding sign.
    EXPECT_EQ(tag->size(), 44);
    EXPECT_TRUE(auth.verify(tag, message));
}

TEST(ApprovalAuthenticator, TamperedMessagesAndTagsFail)
{
    InMemorySecretStore store;
    ApprovalAuthenticator auth(store);
    const auto message = [](const char *id, const char *recipient, const char *body, const char *scope) {
        return ApprovalAuthenticator::canonicalMessage(QString::fromUtf8(id), QString::fromUtf8(recipient),
            QString::fromUtf8(body), QString::fromUtf8(scope));
    };
    const QString approved = message("d1", "+15551234567", "digest", "scope");
    const auto tag = auth.tag(approved);
    ASSERT_TRUE(tag);
    EXPECT_TRUE(auth.verify(tag, approved));

    for (const QString &other :
        { message("d2", "+15551234567", "digest", "scope"), message("d1", "+15551234568", "digest", "scope"),
            message("d1", "+15551234567", "digesT", "scope"),
            message("d1", "+15551234567", "digest", "scope;executor=mac-00000001") })
        EXPECT_FALSE(auth.verify(tag, other)) << other.toStdString();

    QString flipped = *tag;
    // Another base64 letter keeps the length and the alphabet valid, so only the comparison of the
    // bytes can reject this tag.
    flipped[0] = flipped[0] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // A lenient base64 decoder would accept some of these, so the check has to insist on the exact
    // form. Cutting to 43 characters drops only the padding sign; cutting to 40 leaves 30 bytes
    // instead of 32.
    const std::optional<QString> badTags[] = {
        std::nullopt,
        QString(),
        flipped,
        *tag + QLatin1Char('\n'),
        QLatin1Char(' ') + *tag + QLatin1Char(' '),
        tag->left(43),
        tag->left(40), // valid base64 of fewer bytes
        QStringLiteral("not base64 at all!"),
        QString(*tag).replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_')),
    };
    for (const auto &bad : badTags) {
        if (bad == tag)
            continue; // a random tag without '+' or '/' has no URL-safe variant
        EXPECT_FALSE(auth.verify(bad, approved)) << bad.value_or("(none)").toStdString();
    }
}

TEST(ApprovalAuthenticator, KeyIsMadeOnceOnlyWhenTheStoreHoldsNone)
{
    InMemorySecretStore store;
    ApprovalAuthenticator auth(store);

    // Verifying without a tag never looks the key up, so it creates none.
    EXPECT_FALSE(auth.verify(std::nullopt, QStringLiteral("m")));
    EXPECT_EQ(store.getCount(), 0);
    EXPECT_EQ(store.size(), 0);

    const auto first = auth.tag(QStringLiteral("m"));
    ASSERT_TRUE(first);
    const auto key = store.peek(kService, kAccount);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32);
    // Equal tags for equal messages, together with the single write below, show that the second
    // use took the stored key.
    EXPECT_EQ(auth.tag(QStringLiteral("m")), first);
    EXPECT_EQ(store.setCount(), 1);

    // A value of the wrong size counts as none: a new key replaces it and old tags stop verifying.
    ASSERT_TRUE(store.set(kService, kAccount, QByteArray(16, 'x')).done());
    const auto second = auth.tag(QStringLiteral("m"));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(store.peek(kService, kAccount)->size(), 32);
    // The first tag was made under the key that the 16-byte value overwrote, so it can't match any
    // more.
    EXPECT_FALSE(auth.verify(first, QStringLiteral("m")));
    EXPECT_TRUE(auth.verify(second, QStringLiteral("m")));
}

// A locked store must not be mistaken for an empty one: a new key written then would void the tags
// made under the old one. Hence the write count and the stored key are compared across the outage.
TEST(ApprovalAuthenticator, UnavailableStoreGivesNoKeyAndMakesNone)
{
    InMemorySecretStore store;
    ApprovalAuthenticator auth(store);
    const auto tag = auth.tag(QStringLiteral("m"));
    ASSERT_TRUE(tag);
    const QByteArray key = *store.peek(kService, kAccount);
    const int setsBefore = store.setCount();

    store.setUnavailable(QStringLiteral("The keyring is locked."));
    EXPECT_FALSE(auth.tag(QStringLiteral("m")));
    EXPECT_FALSE(auth.verify(tag, QStringLiteral("m")));
    // An approval recorded during the outage is lost: the last check finds it missing even after
    // the store answers again.
    auth.recordSessionApproval(QStringLiteral("other"));
    EXPECT_FALSE(auth.isApproved(tag, QStringLiteral("m")));
    EXPECT_EQ(store.setCount(), setsBefore); // no fresh key was tried
    EXPECT_EQ(store.removeCount(), 0);

    // Once the store answers again, the key and every stored tag are as before.
    store.setUnavailable(std::nullopt);
    EXPECT_EQ(store.peek(kService, kAccount), key);
    EXPECT_TRUE(auth.verify(tag, QStringLiteral("m")));
    EXPECT_FALSE(auth.isApproved(std::nullopt, QStringLiteral("other")));
}

// A key that could not be saved is not used, since no later run could verify its tags. tag() gives
// nothing rather than sign with bytes held only in memory.
TEST(ApprovalAuthenticator, StoreThatCannotKeepAKeyGivesNoTag)
{
    ReadOnlyEmptyStore store;
    ApprovalAuthenticator auth(store);
    EXPECT_FALSE(auth.tag(QStringLiteral("m")));
    EXPECT_FALSE(auth.tag(QStringLiteral("m")));
    EXPECT_EQ(store.sets, 2); // every use tries again with fresh bytes
    EXPECT_FALSE(auth.verify(QStringLiteral("AAAA"), QStringLiteral("m")));
}

TEST(ApprovalAuthenticator, ConcurrentFirstUsesShareOneKey)
{
    InMemorySecretStore store;
    ApprovalAuthenticator auth(store);
    QMutex mutex;
    QSet<QString> tags;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            // The tag is made before the mutex is taken, so the eight first uses can overlap.
            // Locking earlier would line them up and the race would go untested.
            const auto t = auth.tag(QStringLiteral("m"));
            QMutexLocker locker(&mutex);
            // A thread that got no tag adds an empty string, which the last check would then find
            // in the set.
            tags.insert(t.value_or(QString()));
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(store.setCount(), 1);
    EXPECT_EQ(tags.size(), 1);
    EXPECT_FALSE(tags.contains(QString()));
}

TEST(ApprovalAuthenticator, SessionApprovalsLastForTheRunOnly)
{
    InMemorySecretStore store;
    const QString message = QStringLiteral("2:d1|1:x|1:y|1:z");
    {
        ApprovalAuthenticator run(store);
        EXPECT_FALSE(run.isApproved(std::nullopt, message));
        run.recordSessionApproval(message);
        // Approved even though the stored tag was emptied or altered afterwards.
        EXPECT_TRUE(run.isApproved(std::nullopt, message));
        EXPECT_TRUE(run.isApproved(QStringLiteral("garbage"), message));
        EXPECT_FALSE(run.isApproved(std::nullopt, message + QLatin1Char('!')));
    }
    ApprovalAuthenticator nextRun(store);
    EXPECT_FALSE(nextRun.isApproved(std::nullopt, message));
    EXPECT_TRUE(nextRun.isApproved(nextRun.tag(message), message));
}

TEST(ApprovalAuthenticator, MintedScheduleApprovalSurvivesARestartButNotAnEdit)
{
    InMemorySecretStore store;
    auto decoded = Draft::fromJson(nlohmann::ordered_json::parse(
        R"({"id":"d1","to_handle":"+15551234567","body":"hi","staged_at":"t","scheduled_send_at":"2026-03-02T08:00:00Z","schedule_approved":true})"));
    ASSERT_TRUE(decoded);
    Draft draft = *decoded.value;
    {
        ApprovalAuthenticator run(store);
        run.recordSessionApproval(draft.scheduleApprovalMessage());
        // The message is computed while the draft has no tag, yet it must still match once the tag
        // is in place, so the tag takes no part in scheduleApprovalMessage().
        draft = draft.replacingScheduleApprovalTag(run.tag(draft.scheduleApprovalMessage()));
        ASSERT_TRUE(draft.schedule_approval_tag);
        EXPECT_TRUE(draft.isScheduleAuthenticallyApproved(run));
        EXPECT_TRUE(draft.replacingScheduleApprovalTag(std::nullopt).isScheduleAuthenticallyApproved(run));
    }
    ApprovalAuthenticator nextRun(store);
    EXPECT_TRUE(draft.isScheduleAuthenticallyApproved(nextRun));
    EXPECT_FALSE(draft.replacingScheduleApprovalTag(std::nullopt).isScheduleAuthenticallyApproved(nextRun));
    Draft edited = draft;
    edited.body = QStringLiteral("hi!");
    EXPECT_FALSE(edited.isScheduleAuthenticallyApproved(nextRun));
    Draft reassigned = draft;
    // Naming an executor changes the message just as editing the body does, so the old tag no
    // longer fits.
    reassigned.relay_executor = QStringLiteral("mac-00000001");
    EXPECT_FALSE(reassigned.isScheduleAuthenticallyApproved(nextRun));
}
