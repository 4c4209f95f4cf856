/*
 * Tests how a typed text becomes a list of contact matches and how one contact is condensed into a
 * match. searchContacts() respects the access state, trims the text, reads the source and limits
 * the result, while contactMatch() picks the handle to message, the keys and the saved birthday.
 * The searches run against a fake source whose access and failures can be set; the finer rules are
 * tested on contactMatch() directly, with one contact for each table row.
 */
#include "services/ContactSearch.h"

#include "platform/FakeContactsSource.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

Contact searchPerson(const QString &given, const QString &family, QStringList phones, QStringList mails = {})
{
    Contact contact;
    // Built from the name alone, so two people made with the same name also get the same
    // identifier.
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
    // The second Anna Berg repeats the identifier, name and phone of the first but has no e-mail
    // address, so the handles checked below show that the first one was kept.
    source.setContacts({ searchPerson("Anna", "Berg", { "+15551234567" }, { "anna@example.org" }),
        searchPerson("Anna", "Berg", { "+15551234567" }),
        searchPerson("Annika", "Holm", {}, { "annika@example.org" }), searchPerson("Annabel", "Lee", {}),
        nameless });
    // The blanks and the line break around the text must not take part in the search; 12 is the
    // most matches wanted.
    const QList<ContactMatch> matches = ContactSearch::searchContacts(source, QStringLiteral("  Ann \n"), 12);
    ASSERT_EQ(matches.size(), 3);
    EXPECT_EQ(matches[0].name, "Anna Berg");
    EXPECT_EQ(matches[0].bestHandle, "+15551234567");
    // Keys are normalised, +15551234567 to its last ten digits, while bestHandle keeps the number
    // as saved.
    EXPECT_EQ(matches[0].handles, QStringList({ "5551234567", "anna@example.org" }));
    EXPECT_EQ(matches[1].bestHandle, "annika@example.org");
    EXPECT_FALSE(matches[2].bestHandle); // kept: a picker shows no row for it
    // Three people match, so a limit of two cuts the list.
    EXPECT_EQ(ContactSearch::searchContacts(source, QStringLiteral("Ann"), 2).size(), 2);
}

TEST(ContactSearch, NothingForShortTextsWithoutAccessOrOnAReadFailure)
{
    FakeContactsSource source;
    source.setContacts({ searchPerson("Anna", "Berg", { "+15551234567" }) });
    source.setAuthorizationStatus(ContactsAuthorization::Denied);
    // Denied access gives an empty list and no error, although the source holds a match.
    EXPECT_TRUE(ContactSearch::searchContacts(source, QStringLiteral("Anna"), 12).isEmpty());
    source.setAuthorizationStatus(ContactsAuthorization::Authorized);
    // Trimmed, this is a single character and too short; the two characters of the next check are
    // enough.
    EXPECT_TRUE(ContactSearch::searchContacts(source, QStringLiteral(" A "), 12).isEmpty());
    EXPECT_EQ(ContactSearch::searchContacts(source, QStringLiteral("An"), 12).size(), 1);
    source.setReadFailure(QStringLiteral("unreadable"));
    // To the caller a failed read looks the same as no match.
    EXPECT_TRUE(ContactSearch::searchContacts(source, QStringLiteral("Anna"), 12).isEmpty());
}

// The handle to message a contact by is its mobile number wherever it stands, then its iPhone
// number, then its first phone, then its first e-mail address; a blank value does not count.
TEST(ContactSearch, TheBestHandleIsTheMobileNumberBeforeAnEarlierLandline)
{
    struct Case {
        const char *what;
        QList<ContactLabeledValue> phones;
        QStringList mails;
        std::optional<QString> best;
    };
    // The label decides and not the position: in the first row the mobile number stands third and
    // still wins. The result is the saved text without the blanks around it, so it keeps its
    // punctuation and is not reduced to a key.
    const Case cases[] = {
        { "landline listed first", { { "home", "+1 617 555 0100" }, { "work", "+1 617 555 0101" }, { "mobile", " +1 (617) 555-0103 " } }, {},
            QStringLiteral("+1 (617) 555-0103") },
        { "iPhone after a landline", { { "home", "+16175550100" }, { "iPhone", "+16175550104" } }, {}, QStringLiteral("+16175550104") },
        { "mobile before iPhone, whatever the order", { { "iPhone", "+16175550104" }, { "mobile", "+16175550105" } }, {},
            QStringLiteral("+16175550105") },
        { "a blank mobile falls back to the first phone", { { "home", "+16175550100" }, { "mobile", "  " } }, {},
            QStringLiteral("+16175550100") },
        { "no phone: the first e-mail", {}, { " Grace@Example.org ", "g@example.net" }, QStringLiteral("Grace@Example.org") },
        { "a blank first phone: the first e-mail", { { "home", " " } }, { "g@example.net" }, QStringLiteral("g@example.net") },
        { "nothing to message", {}, {}, std::nullopt },
    };
    for (const Case &c : cases) {
        Contact contact;
        // Searches leave out nameless contacts, so each row gets a name in order to yield a match.
        contact.givenName = QStringLiteral("Grace");
        contact.familyName = QStringLiteral("Kim");
        contact.phoneNumbers = c.phones;
        for (const QString &mail : c.mails)
            contact.emailAddresses.append({ QStringLiteral("home"), mail });
        const std::optional<ContactMatch> match = ContactSearch::contactMatch(contact);
        ASSERT_TRUE(match) << c.what;
        EXPECT_EQ(match->bestHandle, c.best) << c.what;
    }
}

// `handles` holds contact keys, as the contacts side file keys a person: phones first, no repeats,
// values without a key left out.
TEST(ContactSearch, HandlesAreContactKeys)
{
    Contact contact;
    contact.givenName = QStringLiteral("Grace");
    // The first and third numbers both reduce to 6175550100, one written with the country code and
    // one without, so a single key stands for both.
    contact.phoneNumbers = { { "home", "+1 (617) 555-0100" }, { "mobile", "617.555.0103" }, { "other", "(617) 555-0100" },
        { "other", "no digits" } };
    contact.emailAddresses = { { "home", "Grace@Example.org" } };
    const std::optional<ContactMatch> match = ContactSearch::contactMatch(contact);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->handles, QStringList({ "6175550100", "6175550103", "grace@example.org" }));
    // The mobile number wins here too and keeps its dots, while its key in the list above is bare
    // digits.
    EXPECT_EQ(match->bestHandle, "617.555.0103");
}

// A contact can hold a birthday in three places: the birthday itself, a date in another calendar,
// or a labelled date. Each row fills at most one of them, so each place is tested alone.
TEST(ContactSearch, TheSavedBirthdayKeepsADayWithoutAYear)
{
    struct Case {
        const char *what;
        std::optional<ContactDate> birthday;
        std::optional<ContactCalendarDate> other;
        QList<ContactLabeledDate> dates;
        std::optional<QString> saved;
    };
    // A date without a year is written as month and day, 12-25, and one with a year as 1990-03-05,
    // both padded with zeros. The Hebrew date, 1 Tishri 5785, is converted to the Gregorian
    // 2024-10-03. A labelled date counts if its label says birthday, also inside the _$!<...>!$_
    // wrapper.
    const Case cases[] = {
        { "day and month only", ContactDate { std::nullopt, 12, 25 }, {}, {}, QStringLiteral("12-25") },
        { "with its year", ContactDate { 1990, 3, 5 }, {}, {}, QStringLiteral("1990-03-05") },
        { "a birthday-labelled date", {}, {}, { { "_$!<Birthday>!$_", { std::nullopt, 7, 4 } } }, QStringLiteral("07-04") },
        { "a Hebrew date with its year", {}, ContactCalendarDate { "hebrew", 5785, 1, 1 }, {}, QStringLiteral("2024-10-03") },
        { "an anniversary is no birthday", {}, {}, { { "anniversary", { 2010, 6, 1 } } }, std::nullopt },
        { "none", {}, {}, {}, std::nullopt },
    };
    for (const Case &c : cases) {
        Contact contact;
        contact.givenName = QStringLiteral("Grace");
        contact.birthday = c.birthday;
        contact.nonGregorianBirthday = c.other;
        contact.dates = c.dates;
        const std::optional<ContactMatch> match = ContactSearch::contactMatch(contact);
        ASSERT_TRUE(match) << c.what;
        EXPECT_EQ(match->savedBirthday, c.saved) << c.what;
    }
}

} // namespace
