#include "services/ContactSearch.h"

#include "platform/FakeContactsSource.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

Contact person(const QString &given, const QString &family, QStringList phones, QStringList mails = {})
{
    Contact contact;
    contact.identifier = given + family;
    contact.givenName = given;
    contact.familyName = family;
    for (const QString &phone : phones)
        contact.phoneNumbers.append({ QStringLiteral("mobile"), phone });
    for (const QString &mail : mails)
        contact.emailAddresses.append({ QStringLiteral("home"), mail });
    return contact;
}

TEST(ContactSearch, MatchesCarryTheirBestHandleWithoutNamelessContactsOrRepeats)
{
    FakeContactsSource source;
    source.setAuthorizationStatus(ContactsAuthorization::Authorized);
    Contact nameless;
    nameless.phoneNumbers.append({ QStringLiteral("mobile"), QStringLiteral("+15550000009") });
    source.setContacts({ person("Anna", "Berg", { "+15551234567" }, { "anna@example.org" }),
        person("Anna", "Berg", { "+15551234567" }), person("Annika", "Holm", {}, { "annika@example.org" }),
        person("Annabel", "Lee", {}), nameless });
    const QList<ContactMatch> matches = ContactSearch::searchContacts(source, QStringLiteral("  Ann \n"), 12);
    ASSERT_EQ(matches.size(), 3);
    EXPECT_EQ(matches[0].name, "Anna Berg");
    EXPECT_EQ(matches[0].bestHandle, "+15551234567");
    EXPECT_EQ(matches[0].handles, QStringList({ "+15551234567", "anna@example.org" }));
    EXPECT_EQ(matches[1].bestHandle, "annika@example.org");
    EXPECT_FALSE(matches[2].bestHandle); // kept: a picker shows no row for it
    EXPECT_EQ(ContactSearch::searchContacts(source, QStringLiteral("Ann"), 2).size(), 2);
}

TEST(ContactSearch, NothingForShortTextsWithoutAccessOrOnAReadFailure)
{
    FakeContactsSource source;
    source.setContacts({ person("Anna", "Berg", { "+15551234567" }) });
    source.setAuthorizationStatus(ContactsAuthorization::Denied);
    EXPECT_TRUE(ContactSearch::searchContacts(source, QStringLiteral("Anna"), 12).isEmpty());
    source.setAuthorizationStatus(ContactsAuthorization::Authorized);
    EXPECT_TRUE(ContactSearch::searchContacts(source, QStringLiteral(" A "), 12).isEmpty());
    EXPECT_EQ(ContactSearch::searchContacts(source, QStringLiteral("An"), 12).size(), 1);
    source.setReadFailure(QStringLiteral("unreadable"));
    EXPECT_TRUE(ContactSearch::searchContacts(source, QStringLiteral("Anna"), 12).isEmpty());
}

} // namespace
