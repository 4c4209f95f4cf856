/*
 * Checks the rules behind the console rail without building a controller: which tools exist, which
 * pass the edition, flags and enabled set, how a saved order is applied, which pane an item opens
 * and which picture accompanies it. Many tests walk a table of cases and compare tools by id. The
 * routing test passes the output of visibleExperienceTools to ConsoleRouting::route, so it depends
 * on the filtering rules checked earlier. Adding or renaming a tool means updating the expected id
 * lists here.
 */
#include "console/ConsoleToolPolicy.h"
#include "console/ConsoleRouting.h"
#include "console/ZarvoSidebarAsset.h"
#include "shell/ConsoleNavigation.h"
#include "preferences/ToolCatalog.h"
#include "shell/ToolRegistry.h"

#include "ConsoleFakes.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Keeps the order of the tools, so comparing the result checks sequence as well as membership.
QStringList ids(const QList<ConsoleTool> &tools)
{
    QStringList out;
    for (const ConsoleTool &t : tools)
        out << t.id;
    return out;
}

// This includes babysitter, so when that tool is missing from a result built with this set, its
// flag removed it and not the user's choice.
QSet<QString> allEnabled()
{
    return ToolCatalog::allToolIDs();
}

TEST(ToolRegistry, CatalogueHoldsTheTenToolsWithTheirItemsAndFlags)
{
    const QList<ConsoleTool> &all = ToolRegistry::all();
    EXPECT_EQ(ids(all),
        QStringList({ "messages", "chatterfold", "dontGhost", "birthdays", "keepTabs", "workPersonal", "eq",
            "textingAnalytics", "vadivozArire", "babysitter" }));
    // The registry and ToolCatalog each keep a list of ids. They are compared as sets because only
    // membership has to agree, and a tool added to one must be added to the other.
    const QStringList catalogueList = ids(all);
    const QSet<QString> catalogueIds(catalogueList.begin(), catalogueList.end());
    EXPECT_EQ(catalogueIds, ToolCatalog::allToolIDs());
    for (const ConsoleTool &t : all) {
        SCOPED_TRACE(t.id.toStdString());
        EXPECT_FALSE(t.introSummary.isEmpty());
        EXPECT_FALSE(t.introHowItWorks.isEmpty());
        EXPECT_FALSE(t.introPrivacyNote.isEmpty());
        // Messages and the style tool have item kinds of their own; the other eight are addressed
        // by tool id.
        if (t.id == "messages")
            EXPECT_EQ(t.item, ConsoleItem::messages());
        else if (t.id == "vadivozArire")
            EXPECT_EQ(t.item, ConsoleItem::of(ConsoleItem::Kind::vadivozArire));
        else
            EXPECT_EQ(t.item, ConsoleItem::tool(t.id));
        EXPECT_EQ(t.hasIntroView, t.id != "messages" && t.id != "vadivozArire");
        EXPECT_EQ(t.featureFlag.has_value(), t.id == "babysitter");
        EXPECT_EQ(t.requiresAPIKey, t.id == "eq" || t.id == "vadivozArire" || t.id == "babysitter");
    }
    const ConsoleTool *birthdays = ToolRegistry::find("birthdays");
    ASSERT_NE(birthdays, nullptr);
    EXPECT_EQ(birthdays->title, "Birthday Texts");
    EXPECT_EQ(birthdays->sidebarTitle, "Birthdays");
    EXPECT_EQ(birthdays->systemImage, "birthday.cake");
    // Lookup is case-sensitive, and an unknown id gives a null pointer.
    EXPECT_EQ(ToolRegistry::find("DontGhost"), nullptr);
}

TEST(ToolRegistry, FlagFilterAsksOnlyForFlaggedToolsAndFirstRunListNeverOffersStyle)
{
    int asked = 0;
    // Turns every flag off and counts the questions, which shows that a tool without a flag is
    // never looked up.
    const auto off = [&](LMRFeatureFlag) {
        ++asked;
        return false;
    };
    // Ten tools minus the single flagged one leaves 9, after exactly one question.
    EXPECT_EQ(ToolRegistry::visibleTools(ToolRegistry::all(), off).size(), 9);
    EXPECT_EQ(asked, 1);
    asked = 0;
    EXPECT_TRUE(ToolRegistry::visibleTools({}, off).isEmpty());
    EXPECT_EQ(asked, 0);

    // Eight remain of the ten: the style tool is not offered and babysitter is held back by its
    // flag. This list has an order of its own, different from the registry's.
    EXPECT_EQ(ToolRegistry::visibleChoosableToolIDs(off),
        QStringList({ "chatterfold", "messages", "birthdays", "keepTabs", "dontGhost", "eq",
            "textingAnalytics", "workPersonal" }));
    // With the flag on, babysitter joins at the end for 9 in all, and the style tool is still left
    // out.
    const QStringList on = ToolRegistry::visibleChoosableToolIDs([](LMRFeatureFlag) { return true; });
    EXPECT_EQ(on.size(), 9);
    EXPECT_EQ(on.last(), "babysitter");
    EXPECT_FALSE(on.contains("vadivozArire"));

    const auto recap = ToolRegistry::toolsForExperienceMode(AppExperienceMode::ChatterfoldOnly);
    EXPECT_EQ(ids(ToolRegistry::visibleTools(recap, off)), QStringList({ "chatterfold" }));
}

TEST(ConsoleToolPolicy, RailOrderFromFlagsEnabledSetAndSavedOrder)
{
    // One combination of edition, flag values and saved order, with the lab tools it should give.
    // A local override outranks the remote value in both directions.
    struct Case {
        const char *name;
        AppExperienceMode mode;
        FeatureFlagValues overrides;
        FeatureFlagValues remote;
        QString saved;
        QStringList ordered;
    };
    // The default order of the lab tools, which is not the order in which the registry lists them.
    const QStringList builtIn { "dontGhost", "eq", "birthdays", "keepTabs", "chatterfold", "workPersonal",
        "textingAnalytics" };
    // Saved ids come first in their saved order, and tools they don't mention follow in built-in
    // order. For "workPersonal,eq,workPersonal" the second workPersonal is ignored, so the list
    // opens with workPersonal, eq and continues with dontGhost. In the recap edition neither the
    // saved order nor the flag matters.
    const Case cases[] = {
        { "nothing saved", AppExperienceMode::Full, {}, {}, "", builtIn },
        { "override on beats remote off", AppExperienceMode::Full, { { "babysitter", true } },
            { { "babysitter", false } }, "", builtIn + QStringList { "babysitter" } },
        { "override off beats remote on", AppExperienceMode::Full, { { "babysitter", false } },
            { { "babysitter", true } }, "", builtIn },
        { "remote on", AppExperienceMode::Full, {}, { { "babysitter", true } }, "",
            builtIn + QStringList { "babysitter" } },
        { "one saved id", AppExperienceMode::Full, {}, {}, "eq",
            { "eq", "dontGhost", "birthdays", "keepTabs", "chatterfold", "workPersonal",
                "textingAnalytics" } },
        { "first occurrence counts", AppExperienceMode::Full, {}, {}, "workPersonal,eq,workPersonal",
            { "workPersonal", "eq", "dontGhost", "birthdays", "keepTabs", "chatterfold",
                "textingAnalytics" } },
        { "empty pieces dropped", AppExperienceMode::Full, {}, {}, ",,eq,,",
            { "eq", "dontGhost", "birthdays", "keepTabs", "chatterfold", "workPersonal",
                "textingAnalytics" } },
        { "untrimmed id matches nothing", AppExperienceMode::Full, {}, {}, " eq,unknown", builtIn },
        { "saved babysitter first when flagged on", AppExperienceMode::Full, { { "babysitter", true } }, {},
            "babysitter", QStringList { "babysitter" } + builtIn },
        { "recap edition", AppExperienceMode::ChatterfoldOnly, { { "babysitter", true } }, {}, "eq",
            { "chatterfold" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The inputs are filled by position: edition, overrides, remote values, enabled set, saved
        // order. The two flag maps share a type, so swapping them would still compile; the
        // override cases would then fail.
        ConsoleToolInputs in { c.mode, c.overrides, c.remote, allEnabled(), c.saved };
        EXPECT_EQ(ids(ConsoleToolPolicy::orderedLabTools(in)), c.ordered);
    }
}

TEST(ConsoleToolPolicy, HiddenToolsStayOrderedButLeaveTheVisibleLists)
{
    QSet<QString> enabled = allEnabled();
    enabled.remove("eq");
    enabled.remove("messages");
    ConsoleToolInputs in { AppExperienceMode::Full, {}, {}, enabled, "" };
    // Ordering ignores the enabled set, so a tool the user hides keeps its place and can still be
    // listed for editing. visibleTools is the step that drops it.
    EXPECT_TRUE(ids(ConsoleToolPolicy::orderedLabTools(in)).contains("eq"));
    EXPECT_FALSE(ids(ConsoleToolPolicy::visibleTools(in)).contains("eq"));
    // This list is wider than the lab tools, since it also covers messages and the style tool.
    // Tools leave it for either reason: eq and messages are switched off, babysitter lacks its
    // flag.
    const QStringList routable = ids(ConsoleToolPolicy::visibleExperienceTools(in));
    EXPECT_FALSE(routable.contains("eq"));
    EXPECT_FALSE(routable.contains("messages"));
    EXPECT_FALSE(routable.contains("babysitter"));
    EXPECT_TRUE(routable.contains("vadivozArire"));
    // The style tool depends on the edition and has to be requested separately, as it is not one
    // of the lab tools.
    ASSERT_TRUE(ConsoleToolPolicy::styleTool(AppExperienceMode::Full).has_value());
    EXPECT_EQ(ConsoleToolPolicy::styleTool(AppExperienceMode::Full)->id, "vadivozArire");
    EXPECT_FALSE(ConsoleToolPolicy::styleTool(AppExperienceMode::ChatterfoldOnly).has_value());
}

TEST(ConsoleToolPolicy, MovingALabToolLandsItOnTheTargetsPlace)
{
    // Dereferences the lookup without a check, so each id passed in must exist in the registry.
    const auto tools = [](QStringList order) {
        QList<ConsoleTool> out;
        for (const QString &id : order)
            out << *ToolRegistry::find(id);
        return out;
    };
    const QList<ConsoleTool> four = tools({ "dontGhost", "eq", "birthdays", "keepTabs" });
    struct Case {
        const char *dragged;
        const char *target;
        std::optional<QString> order;
    };
    // The dragged tool takes the index its target had. Moving down, dontGhost goes from 0 to 2 and
    // ends up after birthdays; moving up, keepTabs goes from 3 to 1 and ends up before eq. There
    // is no new order when both ids are the same or when either is not in the list.
    const Case cases[] = {
        { "dontGhost", "birthdays", QString("eq,birthdays,dontGhost,keepTabs") },
        { "keepTabs", "eq", QString("dontGhost,keepTabs,eq,birthdays") },
        { "eq", "eq", std::nullopt },
        { "babysitter", "eq", std::nullopt },
        { "eq", "babysitter", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " before " + c.target);
        EXPECT_EQ(ConsoleToolPolicy::movedLabToolOrder(four, c.dragged, c.target), c.order);
    }
    // The new value holds exactly the ordered tools: ids saved for tools no longer listed drop out.
    ConsoleToolInputs in { AppExperienceMode::Full, {}, {}, allEnabled(), "babysitter,eq" };
    // Before the move eq leads the order, because babysitter is saved but its flag is off.
    // textingAnalytics is last and takes index 0, which pushes eq to second place.
    const auto moved = ConsoleToolPolicy::movedLabToolOrder(
        ConsoleToolPolicy::orderedLabTools(in), "textingAnalytics", "eq");
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(*moved, "textingAnalytics,eq,dontGhost,birthdays,keepTabs,chatterfold,workPersonal");
}

TEST(ConsoleToolPolicy, BadgeCountsAndSettingsAttention)
{
    using test::draft;
    // "a" and "b" are active and "c" is scheduled. "d" has a scheduled time but was sent, and "e"
    // was sent without one, so neither is counted anywhere.
    const QList<Draft> drafts {
        draft("a"),
        draft("b"),
        draft("c", std::nullopt, QString("2026-03-05T15:07:00Z")),
        draft("d", QString("2026-03-01T10:00:00Z"), QString("2026-03-05T15:07:00Z")),
        draft("e", QString("2026-03-01T10:00:00Z")),
    };
    EXPECT_EQ(ConsoleToolPolicy::activeDraftCount(drafts), 2);
    EXPECT_EQ(ConsoleToolPolicy::scheduledDraftCount(drafts), 1);

    struct Case {
        bool imessageOn, imessageDown, whatsappOn, whatsappAttention, expected;
    };
    // A problem matters only for a service that is switched on. In the second row both services
    // have trouble but both are off, so no attention is needed; in the fourth the trouble belongs
    // to WhatsApp while only iMessage is on.
    const Case cases[] = {
        { true, true, false, false, true },
        { false, true, false, true, false },
        { true, false, true, true, true },
        { true, false, false, true, false },
        { true, false, true, false, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConsoleToolPolicy::settingsNeedsAttention(
                      c.imessageOn, c.imessageDown, c.whatsappOn, c.whatsappAttention),
            c.expected);
}

TEST(ConsoleRouting, EveryItemRoutesToAPane)
{
    // Two tools are switched off by hand and babysitter is out through its flag, so the table can
    // cover both ways in which a tool becomes unavailable.
    QSet<QString> enabled = allEnabled();
    enabled.remove("eq");
    enabled.remove("vadivozArire");
    const auto visible
        = ConsoleToolPolicy::visibleExperienceTools({ AppExperienceMode::Full, {}, {}, enabled, "" });
    struct Case {
        ConsoleItem item;
        ConsolePane pane;
        const char *toolId;
    };
    using K = ConsoleItem::Kind;
    // Items with a kind of their own keep their pane whatever the visible list holds, while a tool
    // item needs its id in that list and otherwise falls back to Drafts. That is why the style
    // tool opens its pane under its own kind but lands on Drafts as a tool item.
    const Case cases[] = {
        { ConsoleItem::messages(), ConsolePane::messages, "" },
        { ConsoleItem::of(K::drafts), ConsolePane::drafts, "" },
        { ConsoleItem::of(K::automations), ConsolePane::automations, "" },
        { ConsoleItem::of(K::vadivozArire), ConsolePane::vadivozArire,
            "" }, // hidden from the rail, still shown
        { ConsoleItem::of(K::scheduled), ConsolePane::scheduled, "" },
        { ConsoleItem::of(K::history), ConsolePane::history, "" },
        { ConsoleItem::settings(), ConsolePane::settings, "" },
        { ConsoleItem::tool("dontGhost"), ConsolePane::tool, "dontGhost" },
        { ConsoleItem::tool("messages"), ConsolePane::messages, "" },
        { ConsoleItem::tool("eq"), ConsolePane::drafts, "" }, // switched off
        { ConsoleItem::tool("babysitter"), ConsolePane::drafts, "" }, // flag off
        { ConsoleItem::tool("DontGhost"), ConsolePane::drafts, "" }, // ids compare exactly
        { ConsoleItem::tool("vadivozArire"), ConsolePane::drafts, "" }, // switched off
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item.description().toStdString());
        const ConsoleRoute r = ConsoleRouting::route(c.item, visible);
        EXPECT_EQ(r.pane, c.pane);
        EXPECT_EQ(r.tool ? r.tool->id : QString(), QString(c.toolId));
    }
}

TEST(ConsoleRouting, NormalisationWritesOnlyWhatChangesAndFeaturesAreNamed)
{
    using K = ConsoleItem::Kind;
    const ConsoleItem recap = ConsoleItem::tool("chatterfold");
    struct Case {
        AppExperienceMode mode;
        std::optional<ConsoleItem> selection;
        ConsoleItem normalized;
        bool writes;
    };
    // The full edition replaces only a missing selection and even keeps an unknown tool id,
    // leaving the fallback to routing. The recap edition keeps Settings and the recap tool, and
    // sends the rest of these selections to the recap tool.
    const Case cases[] = {
        { AppExperienceMode::Full, std::nullopt, ConsoleItem::messages(), true },
        { AppExperienceMode::Full, ConsoleItem::of(K::history), ConsoleItem::of(K::history), false },
        { AppExperienceMode::Full, ConsoleItem::tool("nope"), ConsoleItem::tool("nope"), false },
        { AppExperienceMode::ChatterfoldOnly, std::nullopt, recap, true },
        { AppExperienceMode::ChatterfoldOnly, ConsoleItem::settings(), ConsoleItem::settings(), false },
        { AppExperienceMode::ChatterfoldOnly, recap, recap, false },
        { AppExperienceMode::ChatterfoldOnly, ConsoleItem::of(K::drafts), recap, true },
        { AppExperienceMode::ChatterfoldOnly, ConsoleItem::tool("eq"), recap, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selection ? c.selection->description().toStdString() : "none");
        EXPECT_EQ(ConsoleNavigation::normalizedSelection(c.selection, c.mode), c.normalized);
        // Has a value only if normalising changes the selection, so a caller can skip the write
        // when there is nothing to correct.
        const auto write = ConsoleRouting::selectionToWrite(c.selection, c.mode);
        EXPECT_EQ(write.has_value(), c.writes);
        if (write) {
            EXPECT_EQ(*write, c.normalized);
        }
    }

    struct Feature {
        std::optional<ConsoleItem> item;
        std::optional<QString> feature;
    };
    // Several items can share one feature name, as scheduled, history and workPersonal do with
    // "messages". The style tool reports the same name under both of its item forms. An item
    // without a name, such as keepTabs, gives no value, so there is nothing to report for it.
    const Feature features[] = {
        { std::nullopt, std::nullopt },
        { ConsoleItem::of(K::scheduled), QString("messages") },
        { ConsoleItem::of(K::history), QString("messages") },
        { ConsoleItem::of(K::automations), QString("automations") },
        { ConsoleItem::settings(), QString("settings") },
        { ConsoleItem::of(K::vadivozArire), QString("texting_style") },
        { ConsoleItem::tool("vadivozArire"), QString("texting_style") },
        { ConsoleItem::tool("birthdays"), QString("birthday_texts") },
        { ConsoleItem::tool("workPersonal"), QString("messages") },
        { ConsoleItem::tool("keepTabs"), std::nullopt },
        { ConsoleItem::tool("messages"), std::nullopt },
    };
    for (const Feature &f : features)
        EXPECT_EQ(ConsoleRouting::analyticsFeature(f.item), f.feature);
}

TEST(ConsoleItem, DescriptionsRoundTrip)
{
    using K = ConsoleItem::Kind;
    for (const ConsoleItem &item :
        { ConsoleItem::messages(), ConsoleItem::of(K::drafts), ConsoleItem::of(K::history),
            ConsoleItem::settings(), ConsoleItem::tool("eq"), ConsoleItem::tool("") }) {
        EXPECT_EQ(ConsoleItem::fromDescription(item.description()), item);
    }
    // Parsing is strict: kind names are case-sensitive and a tool id must stand in quotation
    // marks, as in tool("eq").
    EXPECT_FALSE(ConsoleItem::fromDescription("Messages").has_value());
    EXPECT_FALSE(ConsoleItem::fromDescription("tool(eq)").has_value());
}

TEST(ZarvoSidebarAsset, BrandPictureFollowsTheSelection)
{
    using K = ConsoleItem::Kind;
    struct Case {
        std::optional<ConsoleItem> selection;
        AppExperienceMode mode;
        const char *image;
    };
    // An item without a transparent picture of its own falls back to the plain one. The edition is
    // applied before the picture is chosen, so Drafts has its own picture in the full edition but
    // not in the recap one.
    const Case cases[] = {
        { ConsoleItem::messages(), AppExperienceMode::Full, "zarvo-plain" },
        { std::nullopt, AppExperienceMode::Full, "zarvo-plain" },
        { ConsoleItem::of(K::drafts), AppExperienceMode::Full, "zarvo-feature-drafts-transparent" },
        { ConsoleItem::of(K::scheduled), AppExperienceMode::Full, "zarvo-feature-scheduled-transparent" },
        { ConsoleItem::of(K::history), AppExperienceMode::Full, "zarvo-plain" },
        { ConsoleItem::of(K::automations), AppExperienceMode::Full, "zarvo-plain" },
        { ConsoleItem::tool("keepTabs"), AppExperienceMode::Full, "zarvo-plain" },
        { ConsoleItem::tool("babysitter"), AppExperienceMode::Full, "zarvo-plain" },
        { ConsoleItem::tool("eq"), AppExperienceMode::Full, "zarvo-feature-eq-transparent" },
        { ConsoleItem::tool("workPersonal"), AppExperienceMode::Full, "zarvo-feature-rorivazir-transparent" },
        // The recap-only edition shows the recap tool for Drafts.
        { ConsoleItem::of(K::drafts), AppExperienceMode::ChatterfoldOnly, "zarvo-plain" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selection ? c.selection->description().toStdString() : "none");
        EXPECT_EQ(ZarvoSidebarAssets::railImageName(c.selection, c.mode), QString(c.image));
    }
    // An unknown tool id yields the classic asset instead of failing.
    EXPECT_EQ(ZarvoSidebarAssets::forSelection(ConsoleItem::tool("nope")), ZarvoSidebarAsset::classic);
    EXPECT_EQ(zarvoSidebarAssetFromString("zarvo-keep-tabs-scene"), ZarvoSidebarAsset::keepTabs);
    // railImageName can return this name, but it is not the name of an asset and so does not parse
    // back to one.
    EXPECT_FALSE(zarvoSidebarAssetFromString("zarvo-plain").has_value());
    // The inset depends on the asset: at size 100 the drafts picture is inset by 3.5 and the shell
    // one not at all.
    EXPECT_DOUBLE_EQ(ZarvoSidebarAssets::imageInset(ZarvoSidebarAsset::drafts, 100), 3.5);
    EXPECT_DOUBLE_EQ(ZarvoSidebarAssets::imageInset(ZarvoSidebarAsset::shellClassic, 100), 0);
}

} // namespace
} // namespace zarvo
