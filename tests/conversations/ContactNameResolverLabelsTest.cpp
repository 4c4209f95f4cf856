/*
 * Tests how handles become names that can be shown. canonicalHandle reduces a handle to the key
 * under which contacts are stored, resolvedLabels turns a list of handles into distinct labels,
 * and compactLabel shortens such a list. resolveProfileDisplayName chooses between a stored name
 * and the names behind the handles, and promptSafeDisplayName also keeps an unresolved number out
 * of the result. The tests that need contacts share one small set, built to hold awkward names.
 */
#include "conversations/ContactNameResolver.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Keys are already canonical. The padded name must come out trimmed, the blank one must count as
// no name, and the two spellings of Zoe must fall together.
ContactNameResolver contacts()
{
    return ContactNameResolver({
        { QStringLiteral("5550102000"), QStringLiteral("Coach") },
        { QStringLiteral("5550103000"), QStringLiteral(" Neighbour ") },
        { QStringLiteral("5550104000"), QStringLiteral("Dentist") },
        { QStringLiteral("5550105000"), QStringLiteral("Zo\u00EB") },
        { QStringLiteral("5550106000"), QStringLiteral("ZOE") },
        { QStringLiteral("5550107000"), QStringLiteral("   ") },
        { QStringLiteral("pal@example.com"), QStringLiteral("Pal") },
    });
}

} // namespace

TEST(ContactNameResolverLabelsTest, CanonicalHandles)
{
    struct Case {
        QString handle;
        QString key;
    };
    const std::vector<Case> cases = {
        { QStringLiteral("+1 (555) 010-2000"), QStringLiteral("5550102000") },
        { QStringLiteral("15550102000"), QStringLiteral("5550102000") },
        { QStringLiteral("555-010-2000"), QStringLiteral("5550102000") },
        { QStringLiteral("Pal@Example.COM "), QStringLiteral("pal@example.com") },
        { QStringLiteral("15550102000@s.whatsapp.net"), QStringLiteral("5550102000") },
        { QStringLiteral("5550102"), QStringLiteral("5550102") },
        { QStringLiteral("no digits"), QString() },
    };
    // value_or folds a missing key into an empty string, so an empty expected key stands for "no
    // key". Numbers lose their formatting and the leading 1: 15550102000 becomes 5550102000, while
    // the seven-digit number stays whole.
    for (const Case &c : cases)
        EXPECT_EQ(ContactNameResolver::canonicalHandle(c.handle).value_or(QString()), c.key) << c.handle.toStdString();
}

TEST(ContactNameResolverLabelsTest, HandleLookingTexts)
{
    // An at sign needs no digits and a leading plus passes with two, while bare digits pass here
    // at five, even when spaced apart. The rejected labels mix letters with up to four digits.
    for (const QString &text : { QStringLiteral("a@b"), QStringLiteral(" +44"), QStringLiteral("55501"),
             QStringLiteral("1 2 3 4 5") })
        EXPECT_TRUE(ContactNameResolver::looksLikeHandle(text)) << text.toStdString();
    for (const QString &text : { QStringLiteral("Mom 2"), QStringLiteral("Unit 12"), QStringLiteral("Flat 1234"),
             QString() })
        EXPECT_FALSE(ContactNameResolver::looksLikeHandle(text)) << text.toStdString();
}

TEST(ContactNameResolverLabelsTest, CompactLabels)
{
    // With room for two names, the third is only counted: 3 - 2 gives "+1". A list that just fits
    // gets no suffix.
    const QStringList three { QStringLiteral("Coach"), QStringLiteral("Neighbour"), QStringLiteral("Dentist") };
    EXPECT_EQ(ContactNameResolver::compactLabel(three, 2), QStringLiteral("Coach, Neighbour +1"));
    EXPECT_EQ(ContactNameResolver::compactLabel(three.mid(0, 2), 2), QStringLiteral("Coach, Neighbour"));
    EXPECT_EQ(ContactNameResolver::compactLabel({}, 2), QString());
}

TEST(ContactNameResolverLabelsTest, LabelsFoldCaseAndAccents)
{
    // Labels keep the order of the handles, and the first spelling wins, so "ZOE" is dropped after
    // "Zoë". An unknown number, or one whose contact has a blank name, is shown as the trimmed
    // handle itself. The blank handle gives no label.
    const QStringList labels = contacts().resolvedLabels({ QStringLiteral("+15550105000"), QStringLiteral("5550106000"),
        QStringLiteral("  +15550109999 "), QStringLiteral("+1 555 010 3000"), QStringLiteral("+15550107000"),
        QStringLiteral("  ") });
    EXPECT_EQ(labels,
        (QStringList { QStringLiteral("Zo\u00EB"), QStringLiteral("+15550109999"), QStringLiteral("Neighbour"),
            QStringLiteral("+15550107000") }));
}

TEST(ContactNameResolverLabelsTest, ProfileDisplayNames)
{
    struct Case {
        const char *name;
        QString stored;
        QStringList handles;
        QString expected;
    };
    // A real stored name wins even if the handle is known. A placeholder such as "Conversation 3"
    // gives way only when the handles lead to names. A stored list of numbers is split at the
    // commas and resolved even with no handles passed in. An unresolved number may be shown, but
    // an unresolved e-mail address may not, so that case ends at plain "Conversation".
    const std::vector<Case> cases = {
        { "own name kept", QStringLiteral("  Book Club "), { QStringLiteral("+15550102000") }, QStringLiteral("Book Club") },
        { "placeholder replaced by names", QStringLiteral("Conversation 3"),
            { QStringLiteral("+15550102000"), QStringLiteral("+15550103000"), QStringLiteral("+15550104000") },
            QStringLiteral("Coach, Neighbour +1") },
        { "placeholder kept without names", QStringLiteral("Conversation 3"), { QStringLiteral("+15550109999") },
            QStringLiteral("Conversation 3") },
        { "handle with an unknown number", QStringLiteral("+15550109999"), { QStringLiteral("+15550109999") },
            QStringLiteral("+15550109999") },
        { "comma list of known numbers", QStringLiteral("+15550102000, +15550103000, +15550104000"), {},
            QStringLiteral("Coach, Neighbour +1") },
        { "e-mail resolved", QStringLiteral("pal@example.com"), { QStringLiteral("pal@example.com") }, QStringLiteral("Pal") },
        { "empty", QString(), {}, QStringLiteral("Conversation") },
        { "email label dropped", QString(), { QStringLiteral("someone@example.com") }, QStringLiteral("Conversation") },
    };
    const ContactNameResolver resolver = contacts();
    for (const Case &c : cases)
        EXPECT_EQ(resolver.resolveProfileDisplayName(c.stored, c.handles), c.expected) << c.name;
}

TEST(ContactNameResolverLabelsTest, PromptSafeNames)
{
    const ContactNameResolver resolver = contacts();
    // The same stored number comes back unchanged from resolveProfileDisplayName; here the
    // fallback takes its place.
    EXPECT_EQ(resolver.promptSafeDisplayName(QStringLiteral("+15550109999"), std::nullopt, QStringLiteral("fallback")),
        QStringLiteral("fallback"));
    // Placeholders reveal no handle, so they are kept, and an empty name becomes "Conversation"
    // and not the fallback.
    EXPECT_EQ(resolver.promptSafeDisplayName(QStringLiteral("Conversation 3"), std::nullopt, QStringLiteral("fallback")),
        QStringLiteral("Conversation 3"));
    EXPECT_EQ(resolver.promptSafeDisplayName(QString(), std::nullopt, QStringLiteral("fallback")),
        QStringLiteral("Conversation"));
    // The number resolves to a contact, so the fallback "x" must not appear.
    EXPECT_EQ(resolver.promptSafeDisplayName(
                  QStringLiteral("+15550102000"), QStringList { QStringLiteral("+15550102000") }, QStringLiteral("x")),
        QStringLiteral("Coach"));
}
