/*
 * Checks that of the four application states only the active one makes the pane read its list
 * again; the page and the fingerprint are changed beforehand, so that a read would show.
 */
#include "MessagesPaneTestFixture.h"

namespace zarvo {
namespace {

using testing::idsOf;
using testing::listedThread;

using PaneActivationTest = testing::MessagesPaneTestFixture;

TEST_F(PaneActivationTest, ComingToTheFrontReadsTheListAnewOtherStatesDoNot)
{
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 5) });
    firstPage
        = { { listedThread(QStringLiteral("imessage-2"), QStringLiteral("cy@example.com"), 1) }, false };
    fingerprint = QStringLiteral("changed");

    for (const Qt::ApplicationState state :
        { Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended })
        pane->applicationStateChanged(state);
    runner.drain();
    EXPECT_EQ(idsOf(pane->displayedConversations()), QStringList { "imessage-1" });

    // The new page does not hold imessage-1, yet that row stays: what is read joins the installed
    // list, newest first.
    pane->applicationStateChanged(Qt::ApplicationActive);
    runner.drain();
    EXPECT_EQ(idsOf(pane->displayedConversations()), (QStringList { "imessage-2", "imessage-1" }));
}

} // namespace
} // namespace zarvo
