/*
 * Checks that the avatar store looks up a contact photo once, in the background, and gives a null
 * image until the photo is there. AvatarRig queues the store's jobs instead of running them, so a
 * test can count them before it lets them go. Asking for an avatar queues a job, runJobs() runs it
 * and lets its result reach the store, and a later ask for the same key is answered from what was
 * remembered, be it a photo or a failure. The last test holds the store by pointer so that a job
 * can outlive it.
 */
#include "services/ContactAvatarStore.h"

#include "platform/FakeContactsSource.h"
#include "support/Eventually.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

QByteArray png(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Contact person(const QString &id, const QString &phone, QByteArray picture)
{
    Contact c;
    c.identifier = id;
    c.givenName = id;
    c.phoneNumbers = { { QStringLiteral("mobile"), phone } };
    c.thumbnailImageData = std::move(picture);
    return c;
}

struct AvatarRig {
    FakeContactsSource contacts;
    QList<std::function<void()>> jobs;
    // Declared last, so it is destroyed first, while the contacts and the job list it refers to
    // still exist.
    ContactAvatarStore store { contacts, { [this](std::function<void()> job) { jobs << std::move(job); } } };

    void runJobs()
    {
        // Each job leaves the list before it runs, so a job may queue another one and the loop
        // picks that up too.
        while (!jobs.isEmpty())
            jobs.takeFirst()();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(ContactAvatarCacheTest, EachKeyIsLookedUpOnceAndItsPhotoPublished)
{
    AvatarRig rig;
    rig.contacts.setContacts(
        { person(QStringLiteral("ann"), QStringLiteral("+1 415 555 0100"), png(8, 8, Qt::red)) });
    QSignalSpy published(&rig.store, &ContactAvatarStore::imagesChanged);

    // These four reduce to the key 4155550100: 14155550100 keeps its last ten digits, and blanks,
    // punctuation and the WhatsApp suffix fall away.
    for (const char *handle :
        { "+1 (415) 555-0100", "4155550100", " +14155550100 ", "14155550100@s.whatsapp.net" })
        EXPECT_TRUE(rig.store.avatar(QString::fromLatin1(handle)).isNull()) << handle;
    EXPECT_EQ(rig.jobs.size(), 1);
    // None of these has a key, so the job count stays at one.
    for (const char *handle : { "", "  ", "12036302@g.us", "no digits" })
        EXPECT_TRUE(rig.store.avatar(QString::fromLatin1(handle)).isNull()) << handle;
    EXPECT_EQ(rig.jobs.size(), 1);

    rig.runJobs();
    EXPECT_EQ(published.count(), 1);
    const QImage photo = rig.store.avatar(QStringLiteral("(415) 555-0100"));
    ASSERT_FALSE(photo.isNull());
    EXPECT_EQ(photo.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(rig.jobs.isEmpty());
}

TEST(ContactAvatarCacheTest, FailuresAreSilentAndNotRetried)
{
    AvatarRig rig;
    rig.contacts.setContacts({
        person(QStringLiteral("broken"), QStringLiteral("555 0101"), QByteArrayLiteral("not a picture")),
        person(QStringLiteral("good"), QStringLiteral("555 0101"), png(8, 8, Qt::blue)),
        person(QStringLiteral("plain"), QStringLiteral("555 0102"), QByteArray()),
        person(QStringLiteral("huge"), QStringLiteral("555 0103"), png(3000, 3000, Qt::green)),
        person(QStringLiteral("fits"), QStringLiteral("555 0104"), png(1000, 1000, Qt::green)),
    });
    QSignalSpy published(&rig.store, &ContactAvatarStore::imagesChanged);
    for (const char *handle : { "5550101", "5550102", "5550103", "5550104" })
        rig.store.avatar(QString::fromLatin1(handle));
    rig.runJobs();
    EXPECT_TRUE(rig.store.avatar(QStringLiteral("5550101")).isNull()); // the first picture decides
    EXPECT_TRUE(rig.store.avatar(QStringLiteral("5550102")).isNull());
    EXPECT_TRUE(rig.store.avatar(QStringLiteral("5550103")).isNull()); // over the decode limit
    EXPECT_FALSE(rig.store.avatar(QStringLiteral("5550104")).isNull());
    // Of the four lookups just the one for 5550104 yields a photo, so the failures raise no
    // signal.
    EXPECT_EQ(published.count(), 1);
    // The second round of asks queued nothing: a failed key is remembered like a found one.
    EXPECT_TRUE(rig.jobs.isEmpty());
}

TEST(ContactAvatarCacheTest, WithoutAccessNothingIsReadEvenAfterAGrant)
{
    AvatarRig rig;
    rig.contacts.setContacts(
        { person(QStringLiteral("ann"), QStringLiteral("555 0100"), png(8, 8, Qt::red)) });
    rig.contacts.setAuthorizationStatus(ContactsAuthorization::Denied);
    EXPECT_TRUE(rig.store.avatar(QStringLiteral("5550100")).isNull());
    EXPECT_TRUE(rig.jobs.isEmpty());
    rig.contacts.setAuthorizationStatus(ContactsAuthorization::Authorized);
    // The answer given while access was denied is remembered for this key, so the grant does not
    // start a lookup.
    EXPECT_TRUE(rig.store.avatar(QStringLiteral("5550100")).isNull());
    EXPECT_TRUE(rig.jobs.isEmpty());
    EXPECT_EQ(rig.contacts.readCount(), 0);
}

TEST(ContactAvatarCacheTest, APhotoArrivingAfterTheStoreWentAwayIsDropped)
{
    FakeContactsSource contacts;
    contacts.setContacts({ person(QStringLiteral("ann"), QStringLiteral("555 0100"), png(8, 8, Qt::red)) });
    QList<std::function<void()>> jobs;
    auto store = std::make_unique<ContactAvatarStore>(
        contacts, ContactAvatarStore::Options { [&](std::function<void()> job) { jobs << std::move(job); } });
    // Queues the job without running it, so it is still waiting when the store goes.
    store->avatar(QStringLiteral("5550100"));
    store.reset();
    ASSERT_EQ(jobs.size(), 1);
    jobs.takeFirst()();
    QCoreApplication::processEvents(); // nothing to deliver to, nothing crashes
}
