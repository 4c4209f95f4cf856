/*
 * Tests how handles are turned into cache keys and address book queries, and how the store ends
 * while a lookup is running. Two tables fix the rules: a key is a normalised form for comparing,
 * while a predicate keeps its value closer to the given handle and leaves the matching to the
 * address book. HeldContacts then stops a phone lookup halfway on a second thread, and its counts
 * of lookups entered and left show what the store's end waited for. A held lookup waits without a
 * limit, so a test that starts one must also call release().
 */
#include "services/ContactAvatarStore.h"
#include "platform/FakeContactsSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace zarvo;

namespace {

// Maps the tables' nullptr to no value, which is not the same as a key that is an empty string.
std::optional<QString> q(const char *utf8)
{
    return utf8 ? std::optional<QString>(QString::fromUtf8(utf8)) : std::nullopt;
}

} // namespace

TEST(ContactAvatarStore, CanonicalKeyTable)
{
    struct Case {
        const char *handle;
        const char *key; // nullptr: no key
    };
    // Phone handles keep their last ten digits: 447700900123 has twelve and becomes 7700900123,
    // while 55512 is short and stays whole. In the last row nine of the kept digits come from
    // 1234567890123 and the tenth lies beyond U+FFFF, so cutting by UTF-16 units would give a key
    // one digit short.
    const Case cases[] = {
        { "", nullptr }, { "  \t\n", nullptr }, { "120363041234567890@g.us", nullptr },
        { " 120363041234567890@g.us\n", nullptr },
        { "120363041234567890@G.US", "120363041234567890@g.us" }, // suffixes compare exactly
        { "447700900123@s.whatsapp.net", "7700900123" }, { "12125550150@s.whatsapp.net", "2125550150" },
        { "55512@s.whatsapp.net", "55512" }, { "abc@s.whatsapp.net", nullptr },
        { "  Ann.Lee@Example.COM \n", "ann.lee@example.com" },
        { "user123@example.com", "user123@example.com" }, // never reduced to digits
        { "+1 (212) 555-0150", "2125550150" }, { "tel:+44 7700 900123", "7700900123" }, { "55512", "55512" },
        { "hello", nullptr }, { "١٢٣٤٥", "١٢٣٤٥" }, // Arabic-Indic digits kept as written
        { "+１２３", "１２３" }, // fullwidth digits
        { "1234567890123𝟘", "567890123𝟘" }, // a digit beyond U+FFFF counts as one character
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContactAvatarStore::canonicalKey(QString::fromUtf8(c.handle)), q(c.key)) << c.handle;
}

TEST(ContactAvatarStore, PredicateTable)
{
    using Kind = ContactPredicate::Kind;
    struct Case {
        const char *handle;
        std::optional<Kind> kind;
        const char *value;
    };
    const Case cases[] = {
        { "", std::nullopt, nullptr },
        { "120363041234567890@g.us", std::nullopt, nullptr },
        { "abc@s.whatsapp.net", std::nullopt, nullptr },
        { " 447700900123@s.whatsapp.net ", Kind::PhoneNumber, "+447700900123" }, // all digits, not ten
        { " Ann@Example.com ", Kind::EmailAddress, "Ann@Example.com" }, // not lower-cased
        { " +1 (212) 555-0150 ", Kind::PhoneNumber, "+1 (212) 555-0150" },
        { "hello", std::nullopt, nullptr },
    };
    for (const Case &c : cases) {
        const auto p = ContactAvatarStore::predicate(QString::fromUtf8(c.handle));
        // A case without a kind has nullptr as its value and must not reach the comparisons below.
        if (!c.kind) {
            EXPECT_FALSE(p) << c.handle;
            continue;
        }
        // Stops the test before an empty optional is dereferenced, which would be undefined.
        ASSERT_TRUE(p) << c.handle;
        EXPECT_EQ(p->kind, *c.kind) << c.handle;
        EXPECT_EQ(p->value, QString::fromUtf8(c.value)) << c.handle;
    }
}

TEST(ContactAvatarStore, PredicateRunsAgainstTheAddressBook)
{
    FakeContactsSource contacts;
    Contact ann;
    ann.identifier = QStringLiteral("ann");
    ann.phoneNumbers = { { ContactLabels::mobile, QStringLiteral("+44 7700 900123") } };
    Contact bea;
    bea.identifier = QStringLiteral("bea");
    bea.emailAddresses = { { ContactLabels::home, QStringLiteral("bea@example.com") } };
    contacts.setContacts({ ann, bea });

    // The predicate asks for +447700900123 and the card holds +44 7700 900123, so a hit shows that
    // spacing does not matter.
    const auto byWhatsApp = ContactAvatarStore::predicate(QStringLiteral("447700900123@s.whatsapp.net"));
    ASSERT_TRUE(byWhatsApp);
    const auto phoneHits = byWhatsApp->matchingIdentifiers(contacts);
    ASSERT_TRUE(phoneHits.ok());
    EXPECT_EQ(phoneHits.value(), QStringList { QStringLiteral("ann") });

    // The predicate keeps the capitals, so it is the address book that has to ignore case here.
    const auto byMail = ContactAvatarStore::predicate(QStringLiteral("BEA@example.com"));
    ASSERT_TRUE(byMail);
    const auto mailHits = byMail->matchingIdentifiers(contacts);
    ASSERT_TRUE(mailHits.ok());
    EXPECT_EQ(mailHits.value(), QStringList { QStringLiteral("bea") });

    // A failed read must come back as an error and not as an empty list, which would mean that
    // nobody matched.
    contacts.setReadFailure(QStringLiteral("locked"));
    EXPECT_FALSE(byMail->matchingIdentifiers(contacts).ok());
}

namespace {

// An address book whose phone lookups wait until they are let go, and that says whether one is
// inside it.
class HeldContacts : public ContactsSource {
public:
    ContactsAuthorization authorizationStatus() const override { return ContactsAuthorization::Authorized; }
    void requestAccess(std::function<void(ContactsAccessReply)>) override { }
    ContactsResult<QList<Contact>> allContacts() const override { return m_book.allContacts(); }
    ContactsResult<QStringList> identifiersMatchingEmailAddress(const QString &address) const override
    {
        return m_book.identifiersMatchingEmailAddress(address);
    }
    ContactsResult<QList<Contact>> contactsMatchingName(const QString &query) const override
    {
        return m_book.contactsMatchingName(query);
    }
    std::optional<QByteArray> thumbnailImageData(const QString &identifier) const override
    {
        return m_book.thumbnailImageData(identifier);
    }
    ContactsResult<QStringList> identifiersMatchingPhoneNumber(const QString &number) const override
    {
        {
            // The lock covers just the counting and the wait, and the wait gives the mutex up
            // while it sleeps, so the test thread can still call entered() and release().
            std::unique_lock lock(m_mutex);
            ++m_entered;
            // Wakes waitUntilEntered(). Two waits with different conditions share this variable,
            // so waking a single waiter could pick the wrong one.
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        }
        // The book is read without the mutex, and m_left goes up after the read, so left() == 1
        // means that the lookup is done with the book.
        auto ids = m_book.identifiersMatchingPhoneNumber(number);
        const std::lock_guard lock(m_mutex);
        ++m_left;
        return ids;
    }
    void waitUntilEntered() const
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered > 0; });
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        // Stays true, so lookups that come after release() do not stop at all.
        m_released = true;
        m_changed.notify_all();
    }
    int entered() const
    {
        const std::lock_guard lock(m_mutex);
        return m_entered;
    }
    int left() const
    {
        const std::lock_guard lock(m_mutex);
        return m_left;
    }

private:
    FakeContactsSource m_book;
    // The lookup is const in the interface yet has to lock, signal and count, hence the mutable
    // members.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable int m_entered = 0;
    mutable int m_left = 0;
    bool m_released = false;
};

} // namespace

// The address book may go with the store (the application makes it the store's child): a store
// let go while a lookup reads it waits for the lookup to leave, and a lookup that had not started
// by then reads nothing.
TEST(ContactAvatarStore, AStoreLetGoLeavesNoLookupInsideTheAddressBook)
{
    {
        HeldContacts contacts;
        // The job gets a real thread, since one thread has to be inside the lookup while another
        // destroys the store. This works for a single job: assigning to a thread that is still
        // joinable ends the process.
        std::thread lookup;
        auto store = std::make_unique<ContactAvatarStore>(contacts,
            ContactAvatarStore::Options {
                [&](std::function<void()> job) { lookup = std::thread(std::move(job)); } });
        EXPECT_TRUE(store->avatar(QStringLiteral("+447700900123")).isNull());
        // Without this wait the store could go before the lookup had started, which is the case of
        // the second block.
        contacts.waitUntilEntered();
        // reset() is expected to block this thread, so another one has to release the lookup. The
        // 50 ms give reset() time to begin first; a store that did not wait would then be gone
        // while left() is still 0.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            contacts.release();
        });
        store.reset();
        EXPECT_EQ(contacts.left(), 1) << "the store went while its lookup was still reading";
        // Both threads use contacts by reference, so they must end before it is destroyed.
        releaser.join();
        lookup.join();
    }
    {
        HeldContacts contacts;
        // Released beforehand, so a lookup that did enter the book would be counted instead of
        // hanging the test.
        contacts.release();
        std::function<void()> queued;
        auto store = std::make_unique<ContactAvatarStore>(contacts,
            ContactAvatarStore::Options { [&](std::function<void()> job) { queued = std::move(job); } });
        (void)store->avatar(QStringLiteral("+447700900123"));
        // Calling an empty std::function would throw, so the test stops here if no job was queued.
        ASSERT_TRUE(queued);
        store.reset();
        queued();
        EXPECT_EQ(contacts.entered(), 0);
    }
}
