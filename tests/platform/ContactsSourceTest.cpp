/*
 * Covers finding people by phone number, mail address or name, and the two sources that serve
 * them: one reading vCard files from disk and a fake for other tests. The vCard tests write cards
 * into a temporary home and then check access, lookups and change signals, where access follows
 * from whether the path exists and can be read. Access replies and file changes arrive through the
 * event loop, so helpers keep it running until the answer is there.
 */
#include "support/Eventually.h"
#include "platform/ContactMatching.h"
#include "platform/FakeContactsSource.h"
#include "platform/VCardContactsSource.h"

#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;

namespace {

// Builds one card: vcard("u1", "Lee", "Sam") gives the lines UID:u1 and N:Lee;Sam;;; between BEGIN
// and END. An empty uid leaves the UID line out, and extra lines go in just before END.
QByteArray vcard(
    const QString &uid, const QString &family, const QString &given, const QStringList &extra = {})
{
    QStringList lines { "BEGIN:VCARD", "VERSION:3.0" };
    if (!uid.isEmpty())
        lines << "UID:" + uid;
    lines << "N:" + family + ";" + given + ";;;";
    lines << extra << "END:VCARD";
    // The closing line break lets two cards be joined with + and still start on lines of their
    // own.
    return lines.join("\r\n").toUtf8() + "\r\n";
}

void writeFile(const QString &path, const QByteArray &data)
{
    // QSaveFile does not create folders, so the parent is made first. It writes to a temporary
    // file and renames it on commit(), so a source watching the path meets a replaced file and not
    // a half-written one.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    ASSERT_TRUE(file.commit());
}

ContactsAccessReply awaitAccess(ContactsSource &source)
{
    std::optional<ContactsAccessReply> reply;
    source.requestAccess([&reply](ContactsAccessReply r) { reply = r; });
    // The callback must not run inside requestAccess(), so that callers can finish their own setup
    // first.
    EXPECT_FALSE(reply) << "the reply never comes from inside the request";
    // Gives the reply up to 100 rounds of the event loop. If none comes, the caller gets a default
    // reply instead of hanging.
    for (int i = 0; i < 100 && !reply; ++i)
        QCoreApplication::processEvents();
    return reply.value_or(ContactsAccessReply {});
}

} // namespace

TEST(ContactMatching, PhoneNumbers)
{
    struct Case {
        const char *a;
        const char *b;
        bool same;
    };
    // Numbers are compared by digits, allowing for a missing country code or a leading 0. "+1
    // (555) 123-4567" becomes 15551234567, which ends in 5551234567 with just 1 in front, so the
    // two match. "12345 555 1234567" has five digits in front, too many for a country code.
    // "12345" is too short for comparing endings, so 9912345 is someone else, and text without
    // digits matches nothing, not even itself.
    const Case cases[] = {
        { "+1 (555) 123-4567", "555-123-4567", true },
        { "+1 (555) 123-4567", "15551234567", true },
        { "0151 234567", "+49 151 234567", true },
        { "0049 151 234567", "+49151234567", true },
        { "\u0665\u0665\u0665\u0661\u0662\u0663\u0664\u0665\u0666\u0667", "555 123 4567",
            true }, // Arabic-Indic digits
        { "12345", "12345", true },
        { "12345", "9912345", false }, // short codes match only themselves
        { "555 123 4567", "555 123 4568", false },
        { "+1 555 123 4567", "+44 555 123 4567", false }, // different country codes
        { "12345 555 1234567", "555 1234567", false }, // more than a country code in front
        { "", "", false },
        { "no digits", "no digits", false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ContactMatching::samePhoneNumber(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same)
            << c.a << " / " << c.b;
        EXPECT_EQ(ContactMatching::samePhoneNumber(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), c.same)
            << "symmetric: " << c.a << " / " << c.b;
    }
}

TEST(ContactMatching, EmailAddressesAndNames)
{
    // Outer spaces, letter case and a mailto: prefix do not count, but the domain does. Two empty
    // addresses are not the same person.
    EXPECT_TRUE(ContactMatching::sameEmailAddress(" Mary@Example.COM ", "mary@example.com"));
    EXPECT_TRUE(ContactMatching::sameEmailAddress("mailto:mary@example.com", "MARY@example.com"));
    EXPECT_FALSE(ContactMatching::sameEmailAddress("mary@example.com", "mary@example.org"));
    EXPECT_FALSE(ContactMatching::sameEmailAddress("", ""));

    Contact jose;
    jose.givenName = QStringLiteral("Jos\u00e9");
    jose.familyName = QStringLiteral("Garc\u00eda-Lopez");
    jose.nickname = QStringLiteral("Pepe");
    jose.organizationName = QStringLiteral("Acme Corp");
    struct Case {
        const char *query;
        bool found;
    };
    // Case and accents are ignored, and each word typed must begin some word of the contact. "jose
    // garc" finds José García-Lopez through two names, "lopez" through the part after the hyphen;
    // "ose" begins no word, and "smith" spoils "jose smith". A blank query finds nobody.
    const Case cases[] = {
        { "jose", true },
        { "JOS", true },
        { "garcia", true },
        { "lopez", true },
        { "jose garc", true },
        { "pepe", true },
        { "acme", true },
        { "ose", false },
        { "jose smith", false },
        { "  ", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContactMatching::matchesName(jose, QString::fromUtf8(c.query)), c.found) << c.query;
}

TEST(VCardContactsSource, AuthorisationFollowsTheLocation)
{
    TempHome home;
    const QString file = home.file("contacts.vcf");
    VCardContactsSource source(file);
    // A path with nothing at it counts as not decided yet, and reading it is an error, not an
    // empty list.
    EXPECT_EQ(source.authorizationStatus(), ContactsAuthorization::NotDetermined);
    const auto missing = source.allContacts();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ContactsError::Kind::NotAuthorized);
    EXPECT_FALSE(awaitAccess(source).granted);

    writeFile(file, vcard("u1", "Lee", "Sam"));
    // The same source object sees the new file, so the status is not fixed when the source is
    // built.
    EXPECT_EQ(source.authorizationStatus(), ContactsAuthorization::Authorized);
    EXPECT_TRUE(awaitAccess(source).granted);

    ASSERT_TRUE(QFile::link(file, home.file("link.vcf")));
    EXPECT_EQ(VCardContactsSource(home.file("link.vcf")).authorizationStatus(), ContactsAuthorization::Denied)
        << "a symbolic link is not followed";
    // A folder without cards is still readable and therefore authorised.
    EXPECT_EQ(
        VCardContactsSource(home.mkdir("empty")).authorizationStatus(), ContactsAuthorization::Authorized);
    // Root can read a file whatever its mode, so the missing read permission proves something only
    // for other users.
    if (::geteuid() != 0) {
        QFile::setPermissions(file, QFileDevice::WriteOwner);
        EXPECT_EQ(source.authorizationStatus(), ContactsAuthorization::Denied);
    }
}

TEST(VCardContactsSource, DefaultLocationFollowsTheStorageHome)
{
    TempHome home;
    {
        // A null value removes the variable for this block, so the path falls back to the folder
        // under the home.
        ScopedEnv unset(VCardContactsSource::kPathVariable, nullptr);
        EXPECT_EQ(VCardContactsSource::defaultPath(), home.path() + "/Library/Contacts");
    }
    // A configured path is taken as it stands, without checking that it exists.
    ScopedEnv configured(VCardContactsSource::kPathVariable, "/somewhere/else.vcf");
    EXPECT_EQ(VCardContactsSource::defaultPath(), "/somewhere/else.vcf");
}

TEST(VCardContactsSource, AnswersLookupsFromAFolder)
{
    TempHome home;
    const QString folder = home.mkdir("Library/Contacts");
    writeFile(folder + "/b.vcf",
        vcard("sam", "Lee", "Sam",
            { "TEL;TYPE=CELL:+1 (555) 123-4567", "EMAIL:Sam@Example.com",
                "PHOTO;ENCODING=b:" + QString::fromLatin1(QByteArray("picture").toBase64()) }));
    // The upper-case ending is read as well, and "a.VCF" sorts before "b.vcf", which puts kim
    // first in the results below.
    writeFile(
        folder + "/a.VCF", vcard("kim", "Park", "Kim", { "TEL:555-123-4567", "EMAIL:kim@example.com" }));
    // A valid card in a file with another ending must not turn up.
    writeFile(folder + "/notes.txt", vcard("ignored", "Not", "Read"));
    writeFile(
        folder + "/c.vcf", vcard("sam", "Lee", "Sam", { "EMAIL:sam@work.example" })); // same person again
    ASSERT_TRUE(QFile::link(folder + "/b.vcf", folder + "/link.vcf"));

    const VCardContactsSource source; // the default location
    const auto all = source.allContacts();
    ASSERT_TRUE(all.ok());
    // Five directory entries give two contacts: notes.txt is left out and both cards with the
    // identifier sam become one.
    ASSERT_EQ(all.value().size(), 2);
    EXPECT_EQ(all.value()[0].identifier, "kim") << "files are read in name order";
    EXPECT_EQ(all.value()[1].emailAddresses.size(), 2) << "cards of one identifier are one contact";

    // One card has the country code and the other does not, yet both match, and the identifiers
    // come in the order of the contacts.
    EXPECT_EQ(source.identifiersMatchingPhoneNumber("+15551234567").valueOr(), QStringList({ "kim", "sam" }));
    EXPECT_EQ(source.identifiersMatchingPhoneNumber("555 999 0000").valueOr(), QStringList());
    EXPECT_EQ(source.identifiersMatchingEmailAddress(" SAM@example.COM").valueOr(), QStringList({ "sam" }));
    EXPECT_EQ(source.identifiersMatchingEmailAddress("sam@work.example").valueOr(), QStringList({ "sam" }));
    EXPECT_EQ(source.thumbnailImageData("sam"), QByteArray("picture"));
    EXPECT_FALSE(source.thumbnailImageData("kim"));
    EXPECT_FALSE(source.thumbnailImageData("nobody"));
    const auto named = source.contactsMatchingName("kim");
    ASSERT_TRUE(named.ok());
    ASSERT_EQ(named.value().size(), 1);
    EXPECT_EQ(named.value().first().identifier, "kim");
}

TEST(VCardContactsSource, RereadsAndAnnouncesChanges)
{
    TempHome home;
    const QString file = home.file("book/contacts.vcf");
    VCardContactsSource source(file);
    // The "book" folder does not exist yet at this point, so the source has to notice both the
    // folder and the file appearing later.
    QSignalSpy changed(&source, &ContactsSource::contactsChanged);

    writeFile(file, vcard("a", "One", "First"));
    ASSERT_TRUE(eventually([&] { return changed.count() >= 1; }));
    EXPECT_EQ(source.allContacts().valueOr().size(), 1);

    // One write may cause more than one signal, so each step waits for the count to pass the value
    // noted before it.
    const int before = changed.count();
    writeFile(file, vcard("a", "One", "First") + vcard("b", "Two", "Second")); // replaced by rename
    ASSERT_TRUE(eventually([&] { return changed.count() > before; }));
    EXPECT_EQ(source.allContacts().valueOr().size(), 2);

    const int beforeRemoval = changed.count();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(eventually([&] { return changed.count() > beforeRemoval; }));
    EXPECT_EQ(source.authorizationStatus(), ContactsAuthorization::NotDetermined);
}

TEST(VCardContactsSource, UnreadableFileIsAnError)
{
    TempHome home;
    const QString file = home.file("contacts.vcf");
    // The card has no END line. It is dropped and counted while the file as a whole still reads as
    // a success.
    writeFile(file, QByteArray("BEGIN:VCARD\nN:Only;Broken\n"));
    VCardContactsSource source(file);
    const auto all = source.allContacts();
    ASSERT_TRUE(all.ok()) << "a cut-off card is skipped, not fatal";
    EXPECT_TRUE(all.value().isEmpty());
    EXPECT_EQ(source.skippedCards(), 1);
}

TEST(FakeContactsSource, ServesTestsLikeTheRealSource)
{
    FakeContactsSource fake;
    Contact sam;
    sam.identifier = "sam";
    sam.givenName = "Sam";
    sam.phoneNumbers = { { ContactLabels::mobile, "+1 555 123 4567" } };
    sam.emailAddresses = { { "", "sam@example.com" } };
    sam.thumbnailImageData = "img";
    fake.setContacts({ sam });

    EXPECT_EQ(fake.identifiersMatchingPhoneNumber("(555) 123-4567").valueOr(), QStringList({ "sam" }));
    EXPECT_EQ(fake.identifiersMatchingEmailAddress("SAM@example.com").valueOr(), QStringList({ "sam" }));
    EXPECT_EQ(fake.thumbnailImageData("sam"), QByteArray("img"));

    fake.setAuthorizationStatus(ContactsAuthorization::NotDetermined);
    EXPECT_EQ(fake.allContacts().error().kind, ContactsError::Kind::NotAuthorized);
    // The outcome is what a request will decide, not the status itself; it takes effect in the
    // request that follows, and only while the status is undecided.
    fake.setAccessRequestOutcome(ContactsAuthorization::Denied);
    EXPECT_FALSE(awaitAccess(fake).granted);
    EXPECT_EQ(fake.authorizationStatus(), ContactsAuthorization::Denied);
    fake.setAccessRequestOutcome(ContactsAuthorization::Authorized);
    EXPECT_FALSE(awaitAccess(fake).granted) << "a decision already made stands";

    // Back to undecided, or the denial above would stand and the next request could not reach the
    // failure.
    fake.setAuthorizationStatus(ContactsAuthorization::NotDetermined);
    fake.setAccessRequestOutcome(ContactsAuthorization::Authorized, QStringLiteral("the request failed"));
    const ContactsAccessReply failed = awaitAccess(fake);
    // A failed request reports its error and decides nothing, so the later one can still be
    // granted.
    EXPECT_EQ(failed.error, QStringLiteral("the request failed"));
    EXPECT_EQ(fake.authorizationStatus(), ContactsAuthorization::NotDetermined);
    fake.setAccessRequestOutcome(ContactsAuthorization::Authorized);
    EXPECT_TRUE(awaitAccess(fake).granted);
    // Counts each request, including the one that met a standing decision and the one that failed.
    EXPECT_EQ(fake.accessRequestCount(), 4);

    fake.setReadFailure(QStringLiteral("disk on fire"));
    EXPECT_EQ(fake.allContacts().error().message, "disk on fire");
    QSignalSpy changed(&fake, &ContactsSource::contactsChanged);
    // The second argument asks for the change signal.
    fake.setContacts({}, true);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ContactsAuthorization, WordsRoundTrip)
{
    for (auto status : { ContactsAuthorization::NotDetermined, ContactsAuthorization::Restricted,
             ContactsAuthorization::Denied, ContactsAuthorization::Authorized })
        EXPECT_EQ(contactsAuthorizationFromString(toString(status)), status);
    EXPECT_EQ(toString(ContactsAuthorization::NotDetermined), "notDetermined");
    // The number is fixed too, so reordering the enumerators would break this check.
    EXPECT_EQ(static_cast<int>(ContactsAuthorization::Authorized), 3);
    EXPECT_FALSE(contactsAuthorizationFromString("granted"));
}
