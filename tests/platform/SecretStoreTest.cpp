/*
 * Holds a secret store contract and applies it to an in-memory store and, where a Secret Service
 * is provided, to the libsecret one. The remaining tests cover the third answer beside found and
 * not found: unavailable, which says nothing about whether a secret exists. The in-memory store is
 * switched into that state by hand, while the libsecret store reaches it through a bus address
 * that cannot be connected to.
 */
#include "platform/InMemorySecretStore.h"
#include "platform/LibsecretSecretStore.h"

#include <QUuid>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;

namespace {

// One behaviour contract, run against each store that can be reached here.
void exerciseStore(SecretStore &store, const QString &service)
{
    // The length is explicit because the literal starts with a NUL and would otherwise be taken as
    // empty; the two NULs, 0x01, three letters, 0xff and the newline make 8 bytes.
    const QByteArray binary("\x00\x01key\xff\n\x00", 8);

    // The contract expects a service with nothing stored under it yet. Removing a missing pair
    // answers not found, not done.
    EXPECT_TRUE(store.get(service, "alice").notFound());
    EXPECT_TRUE(store.remove(service, "alice").notFound());

    ASSERT_TRUE(store.set(service, "alice", binary).done());
    SecretLookup got = store.get(service, "alice");
    ASSERT_TRUE(got.found());
    EXPECT_EQ(got.secret, binary) << "bytes, including NUL, survive the round trip";

    ASSERT_TRUE(store.set(service, "alice", "second").done());
    EXPECT_EQ(store.get(service, "alice").secret, "second") << "a second set replaces, not duplicates";

    // Neighbouring pairs are separate items, also when their concatenations are equal.
    ASSERT_TRUE(store.set(service + "x", "lice", "other").done());
    ASSERT_TRUE(store.set(service, "bob", "bob's").done());
    EXPECT_EQ(store.get(service, "alice").secret, "second");
    EXPECT_EQ(store.get(service + "x", "lice").secret, "other");
    EXPECT_TRUE(store.get(service, "ALICE").notFound()) << "accounts are matched exactly";

    EXPECT_TRUE(store.remove(service, "alice").done());
    EXPECT_TRUE(store.get(service, "alice").notFound());
    EXPECT_TRUE(store.get(service, "bob").found()) << "a removal touches only its own pair";

    // These removals leave the store as it was found: the in-memory test then expects size 0, and
    // a real keyring keeps no leftovers.
    EXPECT_TRUE(store.remove(service, "bob").done());
    EXPECT_TRUE(store.remove(service + "x", "lice").done());
}

} // namespace

TEST(InMemorySecretStore, KeepsSecretsPerPair)
{
    InMemorySecretStore store;
    exerciseStore(store, "app.zarvo.test");
    EXPECT_EQ(store.size(), 0);
}

TEST(InMemorySecretStore, UnavailableAnswersNeitherFoundNorNotFoundAndKeepsContents)
{
    InMemorySecretStore store;
    ASSERT_TRUE(store.set("svc", "acct", "k1").done());
    store.setUnavailable(QStringLiteral("locked"));

    const SecretLookup missing = store.get("svc", "other");
    EXPECT_TRUE(missing.unavailable());
    EXPECT_FALSE(missing.notFound()) << "a caller must not take this as leave to create a key";
    EXPECT_EQ(missing.error, "locked");

    const SecretChange write = store.set("svc", "acct", "k2");
    EXPECT_TRUE(write.unavailable());
    EXPECT_TRUE(store.remove("svc", "acct").unavailable());
    // Peek still reads while the store is unavailable, which is how the refused set and remove are
    // shown to have left k1 in place.
    EXPECT_EQ(store.peek("svc", "acct"), QByteArray("k1")) << "failed calls change nothing";

    store.setUnavailable(std::nullopt);
    EXPECT_EQ(store.get("svc", "acct").secret, "k1");
    // Refused calls are counted too, and peek is not: one refused and one answered get make 2, the
    // first set and the refused one make 2, and the single remove was refused.
    EXPECT_EQ(store.getCount(), 2);
    EXPECT_EQ(store.setCount(), 2);
    EXPECT_EQ(store.removeCount(), 1);
}

TEST(LibsecretSecretStore, RoundTripsThroughTheSecretService)
{
    // Without this exact value the test is skipped, so an ordinary run does not touch the user's
    // own keyring.
    if (qgetenv("ZARVO_SECRET_SERVICE_AVAILABLE") != "1")
        GTEST_SKIP() << "needs an unlocked Secret Service on the session bus (scripts/test.sh provides one)";
    LibsecretSecretStore store;
    // A service name of its own, so parallel runs on one keyring cannot meet.
    const QString service = "app.zarvo.test." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    exerciseStore(store, service);
}

TEST(LibsecretSecretStore, NoSessionBusIsUnavailableNotNotFound)
{
    // libsecret keeps its bus connection for the life of the process, so the check runs in a
    // fresh copy of this binary that starts with an address nobody listens on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray address = "unix:path=/nonexistent/zarvo-no-bus-" + QByteArray::number(::getpid());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qunsetenv("DISPLAY");
    // Expectations failing in the child would not reach the parent, so the outcome travels as the
    // exit code: 0 only if get, set and remove all report unavailable and the lookup carries an
    // error text. Using _exit skips exit handlers and static destructors.
    EXPECT_EXIT(
        {
            LibsecretSecretStore store;
            const SecretLookup got = store.get("app.zarvo.test", "nobody");
            const SecretChange put = store.set("app.zarvo.test", "nobody", "secret");
            const SecretChange del = store.remove("app.zarvo.test", "nobody");
            const bool ok
                = got.unavailable() && !got.error.isEmpty() && put.unavailable() && del.unavailable();
            ::_exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
