/*
 * Checks the decisions behind onboarding as plain calls that turn a set of chosen tool
 * identifiers, with a flag or an ordered list where needed, into a text, a selection or a landing
 * pane. ToolCatalog turns the chosen tools into three permission flags and OnboardingPolicy turns
 * such flags into the footnote, so the two footnote tests cover the two halves of one path. The
 * tests share one fixed tool order and build no model or view, so none depends on another.
 * Expected sentences are compared exactly, so a change of wording has to be made here too.
 */
#include "onboarding/OnboardingPolicy.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Needs = ToolCatalog::PermissionNeeds;

QSet<QString> idSet(std::initializer_list<const char *> ids)
{
    QSet<QString> out;
    for (const char *id : ids)
        out.insert(QString::fromLatin1(id));
    return out;
}

// Later tests take the first eight entries as a shorter offer. That works only while eq is among
// them and babysitter is not, so reordering the catalogue can break those tests.
const QStringList kOrder = ToolCatalog::choosableToolIDs();

TEST(OnboardingPolicy, FootnoteListsWhatTheChoiceAsksFor)
{
    const QString history = QStringLiteral(
        "Nothing is read up front — each tool asks for access to your Messages history the first time you use it.");
    const QString contacts = QStringLiteral("Contacts stays optional; it only improves names and birthdays.");
    const QString pairing = QStringLiteral("WhatsApp pairing opens right after this.");
    struct Case {
        Needs needs;
        QString text;
    };
    // The first flag brings the history sentence, the second the contacts sentence and the third
    // the pairing sentence, in that order and joined by single spaces. With all three false a
    // fixed sentence is returned, not an empty string.
    const Case cases[] = {
        { { false, false, false }, QStringLiteral("No access is requested up front.") },
        { { true, false, false }, history },
        { { true, true, false }, history + QLatin1Char(' ') + contacts },
        { { true, true, true }, history + QLatin1Char(' ') + contacts + QLatin1Char(' ') + pairing },
        // The pairing sentence alone replaces the "nothing requested" one.
        { { false, false, true }, pairing },
    };
    for (const Case &c : cases)
        EXPECT_EQ(OnboardingPolicy::permissionsFootnoteText(c.needs), c.text);
}

TEST(OnboardingPolicy, FootnoteFollowsTheChosenTools)
{
    // The recap tool reads the history but no address book; WhatsApp counts only with Messages.
    EXPECT_EQ(ToolCatalog::permissionNeeds(idSet({ "chatterfold" }), true), (Needs { true, false, false }));
    EXPECT_EQ(ToolCatalog::permissionNeeds(idSet({ "messages" }), true), (Needs { true, true, true }));
    EXPECT_EQ(ToolCatalog::permissionNeeds({}, false), (Needs { false, false, false }));
}

TEST(OnboardingPolicy, LandingPanePrefersMessagesThenTheFixedOrder)
{
    struct Case {
        QSet<QString> chosen;
        ConsoleItem item;
    };
    // Messages wins when it is chosen. Otherwise the first chosen entry in kOrder decides, because
    // a QSet has no order of its own: babysitter and chatterfold together give chatterfold. An
    // empty set, or one holding just an unknown identifier, falls back to Messages.
    const Case cases[] = {
        { idSet({ "messages", "birthdays" }), ConsoleItem::messages() },
        { idSet({ "birthdays", "workPersonal" }), ConsoleItem::tool(QStringLiteral("birthdays")) },
        { idSet({ "babysitter", "chatterfold" }), ConsoleItem::tool(QStringLiteral("chatterfold")) },
        { idSet({ "workPersonal", "eq" }), ConsoleItem::tool(QStringLiteral("eq")) },
        { idSet({ "unknownTool" }), ConsoleItem::messages() },
        { {}, ConsoleItem::messages() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(OnboardingPolicy::landingSelection(c.chosen, kOrder), c.item) << c.item.description().toStdString();
}

TEST(OnboardingPolicy, TitlesOfTheHeaderAndTheButton)
{
    EXPECT_EQ(OnboardingPolicy::headerTitle(false), QStringLiteral("Welcome"));
    EXPECT_EQ(OnboardingPolicy::headerTitle(true), QStringLiteral("Continue setup"));
    struct Case {
        QSet<QString> chosen;
        bool returning;
        const char *title;
    };
    // Chatterfold as the single choice takes precedence over the returning flag, so both flag
    // values give the same title. With eq added the flag decides: true gives Continue Setup, false
    // gives Get Started.
    const Case cases[] = {
        { idSet({ "chatterfold" }), false, "Start Chatterfold" },
        { idSet({ "chatterfold" }), true, "Start Chatterfold" },
        { idSet({ "chatterfold", "eq" }), true, "Continue Setup" },
        { idSet({ "chatterfold", "eq" }), false, "Get Started" },
        { {}, false, "Get Started" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(OnboardingPolicy::primaryButtonTitle(c.chosen, c.returning), QString::fromLatin1(c.title));
}

TEST(OnboardingPolicy, SelectionFollowsTheOfferedTools)
{
    const QStringList withoutSitter = kOrder.mid(0, 8);
    // A tool that stops being offered leaves the selection; nothing left selects everything.
    EXPECT_EQ(
        OnboardingPolicy::prunedSelection(idSet({ "babysitter", "eq" }), withoutSitter), idSet({ "eq" }));
    EXPECT_EQ(OnboardingPolicy::prunedSelection(idSet({ "babysitter" }), withoutSitter),
        QSet<QString>(withoutSitter.begin(), withoutSitter.end()));
    // A tool newly offered is not chosen by it.
    EXPECT_EQ(OnboardingPolicy::prunedSelection(idSet({ "eq" }), kOrder), idSet({ "eq" }));
}

TEST(OnboardingPolicy, InitialSelectionFromWhatIsStored)
{
    const QStringList offered = kOrder.mid(0, 8);
    const QSet<QString> all(offered.begin(), offered.end());
    // Either flag being false is enough to ignore the stored tools and select the whole offer;
    // this case and the next one each clear one of them.
    EXPECT_EQ(OnboardingPolicy::initialSelection(false, true, idSet({ "eq" }), offered), all);
    EXPECT_EQ(OnboardingPolicy::initialSelection(true, false, idSet({ "chatterfold" }), offered), all);
    // With both flags true the stored set is used but cut down: babysitter is not offered and
    // vadivozArire is not kept, which leaves eq.
    EXPECT_EQ(OnboardingPolicy::initialSelection(
                  true, true, idSet({ "eq", "babysitter", "vadivozArire" }), offered),
        idSet({ "eq" }));
    EXPECT_EQ(OnboardingPolicy::initialSelection(true, true, idSet({ "babysitter" }), offered), all);
}

TEST(OnboardingPolicy, TheStyleToolFollowsMessages)
{
    // vadivozArire is derived when the choice is stored: it is added along with messages and
    // dropped without it, even when the caller passes it in. A caller therefore does not have to
    // keep the two in step.
    EXPECT_EQ(OnboardingPolicy::storedTools(idSet({ "messages", "eq" })),
        idSet({ "messages", "eq", "vadivozArire" }));
    EXPECT_EQ(OnboardingPolicy::storedTools(idSet({ "eq", "vadivozArire" })), idSet({ "eq" }));
}

TEST(OnboardingPolicy, CaptionsFallBackToTheIntroduction)
{
    // keepTabs has no caption of its own, so the introduction comes back unchanged; eq has one,
    // which wins over the text passed in.
    EXPECT_EQ(OnboardingPolicy::toolCaption(QStringLiteral("keepTabs"), QStringLiteral("Keep the people you care about in orbit.")),
        QStringLiteral("Keep the people you care about in orbit."));
    EXPECT_EQ(OnboardingPolicy::toolCaption(QStringLiteral("eq"), QStringLiteral("ignored")),
        QStringLiteral("A second read on tone before you reply."));
}

} // namespace
} // namespace zarvo
