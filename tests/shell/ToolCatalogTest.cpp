/*
 * Checks the tool ID lists and their permission needs, and the URLs the site serves. The tests
 * call static functions on literal input, so they share no state and can run in any order.
 */
#include "shell/SiteURLs.h"
#include "preferences/ToolCatalog.h"

#include <gtest/gtest.h>

using namespace zarvo;
using Needs = ToolCatalog::PermissionNeeds;

TEST(ToolCatalog, ListsAndOrder)
{
    // One more than the choosable list below, so the two lists must be changed separately.
    EXPECT_EQ(ToolCatalog::allToolIDs().size(), 10);
    EXPECT_EQ(ToolCatalog::chatDbToolIDs(), ToolCatalog::allToolIDs());
    EXPECT_EQ(ToolCatalog::chatterfoldOnlyToolIDs(), QSet<QString>{"chatterfold"});
    const QStringList expected{"chatterfold", "messages", "birthdays", "keepTabs", "dontGhost", "eq",
        "textingAnalytics", "workPersonal", "babysitter"};
    EXPECT_EQ(ToolCatalog::choosableToolIDs(), expected);
    for (const QString &id : expected)
        EXPECT_TRUE(ToolCatalog::allToolIDs().contains(id)) << id.toStdString();
}

TEST(ToolCatalog, PermissionNeedsTable)
{
    struct Case {
        QSet<QString> chosen;
        bool whatsapp;
        Needs expected;
    };
    // The WhatsApp flag matters just for "messages" here: it turns on the third need there, while
    // "birthdays" with "textingAnalytics" leaves that need off. An empty choice or an unknown ID
    // asks for nothing, even with the flag set.
    const Case cases[] = {
        {{"chatterfold"}, false, {true, false, false}},
        {{"vadivozArire"}, true, {true, false, false}},
        {{"messages"}, true, {true, true, true}},
        {{"messages"}, false, {true, true, false}},
        {{"birthdays", "textingAnalytics"}, true, {true, true, false}},
        {{"babysitter"}, false, {true, true, false}},
        {{}, true, {false, false, false}},
        {{"unknownTool"}, true, {false, false, false}},
    };
    for (const Case &c : cases) {
        const Needs got = ToolCatalog::permissionNeeds(c.chosen, c.whatsapp);
        EXPECT_EQ(got, c.expected) << QStringList(c.chosen.values()).join(',').toStdString();
    }
}

TEST(SiteURLs, PathsBelowTheOrigin)
{
    const QUrl origin("https://example.test/");
    // With or without its leading slash, the path must end up one slash below the origin.
    EXPECT_EQ(SiteURLs::withPath(origin, "/control.json").toString(), "https://example.test/control.json");
    EXPECT_EQ(SiteURLs::withPath(origin, "terms.html").toString(), "https://example.test/terms.html");
    EXPECT_FALSE(SiteURLs::base().toString().endsWith('/'));
    EXPECT_EQ(SiteURLs::base().scheme(), "https");
    EXPECT_EQ(SiteURLs::controlManifest().path(), "/control.json");
    EXPECT_EQ(SiteURLs::controlSignature().path(), "/control.json.sig");
    EXPECT_EQ(Legal::termsURL().path(), "/terms.html");
    EXPECT_EQ(Legal::privacyURL().path(), "/privacy.html");
}
