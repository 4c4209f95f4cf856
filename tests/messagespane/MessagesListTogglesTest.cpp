#include "messagespane/MessagesListToggles.h"

#include "MessagesPaneTestFixture.h"

namespace zarvo {
namespace {

using testing::idsOf;
using testing::listedThread;

using ListTogglesTest = testing::MessagesPaneTestFixture;

TEST_F(ListTogglesTest, EachSwitchIsStoredAtOnceAndTheListFollowsWithoutARead)
{
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1),
        listedThread(QStringLiteral("imessage-2"), QStringLiteral("72345"), 2) });
    MessagesListToggles toggles(defaults, *pane);
    EXPECT_FALSE(toggles.hideBusinessThreads());
    EXPECT_EQ(toggles.businessTooltip(), QStringLiteral("Hide business threads"));

    fingerprint = QStringLiteral("would show a read");
    firstPage = {};
    toggles.setHideBusinessThreads(true);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("messagesHideBusinessThreads")), true);
    EXPECT_EQ(idsOf(pane->displayedConversations()), QStringList { "imessage-1" });
    EXPECT_EQ(toggles.businessTooltip(), QStringLiteral("Hiding business threads — click to show all"));
    EXPECT_TRUE(runner.jobs.empty());
    toggles.setHideBusinessThreads(false);
    EXPECT_EQ(idsOf(pane->displayedConversations()), (QStringList { "imessage-1", "imessage-2" }));

    toggles.setCompact(true);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("messagesCompact")), true);
    EXPECT_TRUE(pane->compact());
    EXPECT_EQ(toggles.compactTooltip(), QStringLiteral("Compact view — click to expand"));
}

TEST_F(ListTogglesTest, TheStoredCompactSwitchIsAppliedWhenThePaneStarts)
{
    defaults.setValue(QStringLiteral("messagesCompact"), true);
    MessagesListToggles toggles(defaults, *pane);
    EXPECT_TRUE(pane->compact());
}

} // namespace
} // namespace zarvo
