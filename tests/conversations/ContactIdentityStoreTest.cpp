/*
 * Tests the store that maps message handles to contact identifiers. registerHandles reduces
 * handles to contact keys and starts one lookup per new key; results arrive later, and a scheduled
 * flush then publishes them together through identifiersChanged. A test therefore waits in two
 * steps: first for the lookups in real time, then for the flush by advancing the virtual clock.
 * Reading identifiers between the two still gives the old state.
 */
#include "conversations/ContactIdentityStore.h"
#include "support/Eventually.h"
#include "platform/FakeContactsSource.h"
#include "support/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zarvo;

namespace {

Contact contact(const QString &identifier, QStringList phones, QStringList emails = {})
{
    Contact c;
    c.identifier = identifier;
    c.givenName = identifier;
    for (const QString &phone : phones)
        c.phoneNumbers.append({ ContactLabels::mobile, phone });
    for (const QString &email : emails)
        c.emailAddresses.append({ ContactLabels::home, email });
    return c;
}

class ContactIdentityStoreTest : public ::testing::Test {
protected:
    ContactIdentityStoreTest()
    {
        contacts.setContacts({
            contact("dana", { "+1 (555) 123-4567" }, { "Dana@Example.com" }),
            contact("dana-duplicate", { "555 123 4567" }),
            contact("lee", { "+44 7700 900123" }),
        });
    }

    // True means that the results are in, not that they are published; publication still needs
    // scheduler.advance.
    [[nodiscard]] bool settled() const
    {
        return eventually([this] { return store.lookupsInFlight() == 0; });
    }

    // The order matters: the store is built from references to the two members above it, so it
    // must be created after them and destroyed before them.
    FakeContactsSource contacts;
    VirtualScheduler scheduler;
    ContactIdentityStore store { contacts, scheduler };
};

} // namespace

TEST_F(ContactIdentityStoreTest, LooksUpEachKeyOnceAndPublishesOneBurstAfterTheDelay)
{
    QSignalSpy changes(&store, &ContactIdentityStore::identifiersChanged);
    store.registerHandles({
        "+1 (555) 123-4567",
        "5551234567", // same contact key as the line above: no second lookup
        "dana@example.com", "447700900123@s.whatsapp.net",
        "+15550000000", // no contact
        "   ", // no contact key
        "120363012345678901@g.us", // a group id has no key
    });
    ASSERT_TRUE(settled());
    // Seven handles make four keys: 5551234567 (twice), the e-mail address, 7700900123 and
    // 5550000000. The blank handle and the group id make none.
    EXPECT_EQ(contacts.readCount(), 4);
    EXPECT_TRUE(store.identifiers().isEmpty());

    scheduler.advance(ContactIdentityStore::kFlushDelayMs - 1);
    EXPECT_EQ(changes.count(), 0);
    scheduler.advance(1);
    EXPECT_EQ(changes.count(), 1);
    const ConversationConsolidationPolicy::ContactIdentities expected = {
        { "5551234567", "dana" }, // the first matching contact wins
        { "dana@example.com", "dana" },
        { "7700900123", "lee" },
    };
    EXPECT_EQ(store.identifiers(), expected);

    // Nothing is looked up twice, including keys that found no contact.
    store.registerHandles({ "555-123-4567", "+1 555 000 0000", "DANA@example.com" });
    ASSERT_TRUE(settled());
    EXPECT_EQ(contacts.readCount(), 4);
    scheduler.advance(1000);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ContactIdentityStoreTest, EachResultRestartsTheDelay)
{
    QSignalSpy changes(&store, &ContactIdentityStore::identifiersChanged);
    store.registerHandles({ "+15551234567" });
    ASSERT_TRUE(settled());
    // The literal times hold only while the flush delay is above 150 ms and at most 200 ms. The
    // second result comes at 150, so nothing is due at 300, and by 350 a full 200 ms have passed
    // since it.
    scheduler.advance(150);
    store.registerHandles({ "+447700900123" });
    ASSERT_TRUE(settled());
    scheduler.advance(150); // 300 ms after the first result, 150 ms after the second
    EXPECT_EQ(changes.count(), 0);
    scheduler.advance(50);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(store.identifiers().size(), 2);
}

TEST_F(ContactIdentityStoreTest, NothingHappensUntilAccessIsGranted)
{
    for (ContactsAuthorization status : { ContactsAuthorization::NotDetermined, ContactsAuthorization::Denied,
             ContactsAuthorization::Restricted }) {
        contacts.setAuthorizationStatus(status);
        store.registerHandles({ "+15551234567" });
        ASSERT_TRUE(settled());
    }
    EXPECT_EQ(contacts.readCount(), 0);

    contacts.setAuthorizationStatus(ContactsAuthorization::Authorized);
    // Registers the same handle again. Had the refused calls above marked its key as looked up,
    // this one would be skipped.
    store.registerHandles({ "+15551234567" });
    ASSERT_TRUE(settled());
    scheduler.advance(ContactIdentityStore::kFlushDelayMs);
    EXPECT_EQ(store.identifiers().value("5551234567"), "dana");
}

TEST_F(ContactIdentityStoreTest, FailedReadIsNotRetriedAndPublishesNothing)
{
    QSignalSpy changes(&store, &ContactIdentityStore::identifiersChanged);
    contacts.setReadFailure(QStringLiteral("The address book could not be read."));
    store.registerHandles({ "+15551234567" });
    ASSERT_TRUE(settled());
    // Cleared only after the first lookup has settled, so that lookup surely fails. From here a
    // second read would succeed, and a retry would show up in both counts.
    contacts.setReadFailure(std::nullopt);
    store.registerHandles({ "+15551234567" });
    ASSERT_TRUE(settled());
    scheduler.advance(1000);
    EXPECT_EQ(contacts.readCount(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(store.identifiers().isEmpty());
}

TEST(ContactIdentityStoreLifetime, ResultsForAStoreThatIsGoneAreDropped)
{
    // Builds its own objects instead of using the fixture, whose store lives until the end of the
    // test.
    FakeContactsSource contacts;
    contacts.setContacts({ contact("dana", { "+15551234567" }) });
    VirtualScheduler scheduler;
    {
        ContactIdentityStore store(contacts, scheduler);
        store.registerHandles({ "+15551234567", "+15557654321" });
    } // waits for the running lookups; their results are already on their way back
    // Gives results posted to this thread the chance to run now that their store is gone; none may
    // schedule a flush.
    QCoreApplication::processEvents();
    scheduler.advance(1000);
    EXPECT_EQ(scheduler.pendingCount(), 0);

    // A store destroyed between a result and its publication publishes nothing either.
    auto store = std::make_unique<ContactIdentityStore>(contacts, scheduler);
    store->registerHandles({ "+15551234567" });
    ASSERT_TRUE(eventually([&] { return store->lookupsInFlight() == 0; }));
    // The one pending entry is the flush. Destroying the store must cancel it, or the clock would
    // later call into a dead object.
    EXPECT_EQ(scheduler.pendingCount(), 1);
    store.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(1000);
}
