/*
 * Checks how a conversation title is picked from the chat's own name, a resolved contact name and
 * a fallback, and how contact names are found by handle. The title checks are plain calls on
 * strings, while the group titles go through a resolver built in memory from a hash. The keys of
 * that hash are already in canonical form, so the lookups there rely on the same reduction that
 * the handle table spells out. The last test loads a resolver from a JSON file under a temporary
 * home.
 */
#include "conversations/ConversationTitlePolicy.h"
#include "conversations/ContactNameResolver.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Opening with WriteOnly truncates the file, so each call replaces the JSON of the call before.
// The QFile closes when the helper returns, which puts the bytes on disk before load() reads them.
// A failed ASSERT leaves just this helper; the calling test runs on.
void writeTitleContacts(const TempHome &home, const QByteArray &json)
{
    QDir().mkpath(home.file(QStringLiteral(".orrin-mcp")));
    QFile file(home.file(QStringLiteral(".orrin-mcp/contacts-cache.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
}

} // namespace

TEST(ConversationTitlePolicy, PrefersTheContactNameOnlyWhenItIsAFullerForm)
{
    // The resolved name wins when the chat name is its leading part or parts and the resolved name
    // has more. Case and accents don't count: "José" matches "Jose". Parts are compared whole, so
    // neither "Samuel" nor the "C" of "Sam C" matches.
    struct Case {
        const char *chat;
        const char *resolved;
        bool prefer;
    } cases[] = {
        { "sam", "Sam Carter", true },
        { "Samuel", "Sam Carter", false },
        { "Sam C", "Sam Carter", false },
        { "José", "Jose Diaz", true },
        { "Mary", "Mary-Jane Smith", true },
        { "", "Sam Carter", false },
        { "Climbing buddy", "Sam Carter", false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ConversationTitlePolicy::shouldPreferResolvedName(
                      QString::fromUtf8(c.chat), QString::fromUtf8(c.resolved)),
            c.prefer)
            << c.chat << " / " << c.resolved;
    }
    // Hyphen, spaces and underscore all separate, giving Mary, Jane, Smith and x. The double space
    // adds no empty part.
    EXPECT_EQ(ConversationTitlePolicy::nameParts(QStringLiteral("Mary-Jane  Smith_x")).size(), 4);

    namespace P = ConversationTitlePolicy;
    EXPECT_EQ(P::preferredDisplayTitle(
                  QStringLiteral(" Sam "), QStringLiteral("Sam   Carter"), QStringLiteral("h")),
        QStringLiteral("Sam Carter"));
    EXPECT_EQ(P::preferredDisplayTitle(
                  QStringLiteral("Climbing buddy"), QStringLiteral("Sam Carter"), QStringLiteral("h")),
        QStringLiteral("Climbing buddy"));
    // A chat name of whitespace counts as missing. The fallback is returned untouched, outer
    // spaces included, unlike the two names, which are cleaned.
    EXPECT_EQ(P::preferredDisplayTitle(QStringLiteral(" \n\t"), std::nullopt, QStringLiteral(" +1 555 ")),
        QStringLiteral(" +1 555 "));
    EXPECT_EQ(P::preferredDisplayTitle(std::nullopt, QStringLiteral("Ann\nLee"), QStringLiteral("h")),
        QStringLiteral("Ann Lee"));
    EXPECT_EQ(
        P::cleanDisplayName(QStringLiteral("  a \t\n b ")), std::optional<QString>(QStringLiteral("a b")));
    EXPECT_FALSE(P::cleanDisplayName(QStringLiteral(" \n ")).has_value());
}

TEST(ConversationTitlePolicy, GroupTitlesUseFirstNamesAndCountTheRest)
{
    ContactNameResolver resolver(QHash<QString, QString> {
        { QStringLiteral("5550000001"), QStringLiteral("Ann Lee") },
        { QStringLiteral("ben@example.com"), QStringLiteral("Ben") },
        { QStringLiteral("5550000003"), QStringLiteral("Cy   Young") },
    });
    const QStringList five = { QStringLiteral("+1 (555) 000-0001"), QStringLiteral("BEN@example.com"),
        QStringLiteral("+15550000003"), QStringLiteral("dan@example.com"), QStringLiteral("+15550000005") };
    // Three members are named and the other two become "+2".
    EXPECT_EQ(ConversationTitlePolicy::groupTitle(five, resolver), QStringLiteral("Ann, Ben, Cy +2"));
    EXPECT_EQ(ConversationTitlePolicy::groupTitle(five.mid(0, 3), resolver), QStringLiteral("Ann, Ben, Cy"));
    // Without Ann, the third place falls to dan, who has no contact name, so his handle is shown
    // whole.
    EXPECT_EQ(ConversationTitlePolicy::groupTitle(five.mid(1, 4), resolver),
        QStringLiteral("Ben, Cy, dan@example.com +1"));
}

TEST(ContactNameResolver, CanonicalHandles)
{
    // Phone numbers keep their last ten digits: "0044 20 7946 0958 12" has sixteen and becomes
    // 7946095812. Shorter ones such as "123" stay as they are. Addresses are trimmed and
    // lower-cased, and group ids keep their punctuation.
    struct Case {
        const char *handle;
        std::optional<QString> key;
    } cases[] = {
        { "+1 (555) 123-4567", QStringLiteral("5551234567") },
        { "0044 20 7946 0958 12", QStringLiteral("7946095812") },
        { " Sam@Example.COM ", QStringLiteral("sam@example.com") },
        { "15551234567@s.whatsapp.net", QStringLiteral("5551234567") },
        { "123-456@g.us", QStringLiteral("123-456@g.us") },
        { "12036@G.US", QStringLiteral("12036@g.us") },
        { "   ", std::nullopt },
        { "no digits", std::nullopt },
        { "@s.whatsapp.net", std::nullopt },
        { "123", QStringLiteral("123") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContactNameResolver::canonicalHandle(QString::fromUtf8(c.handle)), c.key) << c.handle;
}

TEST(ContactNameResolver, LoadsTheSideFileOrNothing)
{
    TempHome home;
    EXPECT_TRUE(ContactNameResolver::load().isEmpty()); // no file
    // One value that isn't a string spoils the whole file, even for the good entry beside it,
    // while an unknown top-level key does no harm.
    struct Case {
        QByteArray json;
        bool resolves;
    } cases[] = {
        { R"({"handles":{"5551234567":"Sam Carter"},"other":1})", true },
        { R"({"handles":{"5551234567":"Sam Carter","x":2}})", false },
        { R"({"handles":["5551234567"]})", false },
        { R"([{"handles":{}}])", false },
        { R"({"handles":{"5551234567":"Sam)", false },
        { "", false },
    };
    for (const Case &c : cases) {
        writeTitleContacts(home, c.json);
        const ContactNameResolver resolver = ContactNameResolver::load();
        EXPECT_EQ(resolver.name(QStringLiteral("+1 555 123 4567")).has_value(), c.resolves)
            << c.json.constData();
    }
}
