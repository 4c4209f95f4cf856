/*
 * Checks the switches and menus above the conversation list: hiding business threads, the compact
 * view, the sort order and the work or personal side. The two switches are kept in the stored
 * defaults, while the sort order and the side live on the view state, so menus and titles follow
 * that state even when something else changes it. The pane redraws from the threads it already
 * holds, which the tests prove by finding no job on the runner after a choice. The view state is
 * optional, and without it the menus have nothing to offer.
 */
#include "messagespane/MessagesListToggles.h"

#include "MessagesPaneTestFixture.h"

namespace zarvo {
namespace {

using testing::idsOf;
using testing::listedThread;

using ListTogglesTest = testing::MessagesPaneTestFixture;

// The thread from the short number 72345 counts as business and the email thread does not, so the
// switch leaves imessage-1 alone. Turning it off brings both rows back in their old order, which
// shows that the hidden thread was filtered out and not discarded.
TEST_F(ListTogglesTest, EachSwitchIsStoredAtOnceAndTheListFollowsWithoutARead)
{
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1),
        listedThread(QStringLiteral("imessage-2"), QStringLiteral("72345"), 2) });
    MessagesListToggles toggles(defaults, *pane);
    EXPECT_FALSE(toggles.hideBusinessThreads());
    EXPECT_EQ(toggles.businessTooltip(), QStringLiteral("Hide business threads"));

    // Sets a trap for a read: the source now reports a change and holds an empty first page, so a
    // list that was read again would lose its rows.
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

// The value is stored before the toggles are built, and building them is enough to make the pane
// compact. No setter call is needed.
TEST_F(ListTogglesTest, TheStoredCompactSwitchIsAppliedWhenThePaneStarts)
{
    defaults.setValue(QStringLiteral("messagesCompact"), true);
    MessagesListToggles toggles(defaults, *pane);
    EXPECT_TRUE(pane->compact());
}

// Writes each entry as title, a star if checked, then "=" and its value, for example
// "Priority*=priorityFirst". One comparison so covers the wording, the order, the values and the
// check mark.
QStringList menuOf(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &item : items) {
        const QVariantMap map = item.toMap();
        out.append(map.value("title").toString() + (map.value("checked").toBool() ? "*" : "") + "="
            + map.value("value").toString());
    }
    return out;
}

TEST_F(ListTogglesTest, TheSortMenuShowsTheOrderAndChoosingRedrawsWithoutARead)
{
    MessagesListToggles toggles(defaults, *pane, state.get());
    EXPECT_EQ(toggles.sortTitle(), QStringLiteral("Priority"));
    EXPECT_EQ(menuOf(toggles.sortItems()), (QStringList { "Priority*=priorityFirst", "Recent=recent" }));

    // Drops jobs queued during setup, so that an empty queue further down speaks only for the
    // choice of order.
    runner.jobs.clear();
    int changes = 0;
    QObject::connect(&toggles, &MessagesListToggles::changed, [&] { ++changes; });
    toggles.chooseSort(QStringLiteral("recent"));
    EXPECT_EQ(state->sortOrder(), MessagesSortOrder::Recent);
    EXPECT_EQ(toggles.sortTitle(), QStringLiteral("Recent"));
    EXPECT_EQ(menuOf(toggles.sortItems()), (QStringList { "Priority=priorityFirst", "Recent*=recent" }));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(runner.jobs.empty()) << "a new order is derived, not read";

    // A value that is no order (letter case counts) changes nothing.
    for (const char *raw : { "Recent", "priority", "" })
        toggles.chooseSort(QString::fromLatin1(raw));
    EXPECT_EQ(state->sortOrder(), MessagesSortOrder::Recent);
    EXPECT_EQ(changes, 1);
}

TEST_F(ListTogglesTest, TheWorkPersonalMenuShowsOnlyWhileLabelsAreOn)
{
    bool labelsOn = false;
    // The callback reads labelsOn by reference, so the test can flip it later. The flip alone
    // sends no signal; workPersonalEnabledChanged() is what makes the toggles announce it.
    MessagesListToggles toggles(defaults, *pane, state.get(), [&] { return labelsOn; });
    EXPECT_FALSE(toggles.workPersonalShown());
    int changes = 0;
    QObject::connect(&toggles, &MessagesListToggles::changed, [&] { ++changes; });
    labelsOn = true;
    toggles.workPersonalEnabledChanged();
    EXPECT_TRUE(toggles.workPersonalShown());
    EXPECT_EQ(changes, 1);

    // The cases build on each other: the last one passes "Work" with a capital, which is no value,
    // so the filter must still be the Personal set just before.
    const struct {
        const char *choose;
        WorkPersonalFilter filter;
        const char *title;
        QStringList menu;
    } cases[] = {
        { "all", WorkPersonalFilter::All, "All", { "All*=all", "Work=work", "Personal=personal" } },
        { "work", WorkPersonalFilter::Work, "Work", { "All=all", "Work*=work", "Personal=personal" } },
        { "personal", WorkPersonalFilter::Personal, "Personal",
            { "All=all", "Work=work", "Personal*=personal" } },
        { "Work", WorkPersonalFilter::Personal, "Personal", { "All=all", "Work=work", "Personal*=personal" } },
    };
    for (const auto &c : cases) {
        toggles.chooseWorkPersonal(QString::fromLatin1(c.choose));
        EXPECT_EQ(state->workPersonalFilter(), c.filter) << c.choose;
        EXPECT_EQ(toggles.workPersonalTitle(), QString::fromLatin1(c.title)) << c.choose;
        EXPECT_EQ(menuOf(toggles.workPersonalItems()), c.menu) << c.choose;
    }

    // A side chosen elsewhere (a deep link, another view) reaches the chip too.
    state->setWorkPersonalFilter(WorkPersonalFilter::Work);
    EXPECT_EQ(toggles.workPersonalTitle(), QStringLiteral("Work"));
}

TEST_F(ListTogglesTest, WithoutAViewStateTheMenusAreEmptyAndTheSideChipHidden)
{
    // The label callback says yes, yet the side chip stays hidden because there is no view state
    // to hold a choice. The sort title falls back to "Priority", and choosing an order leaves the
    // fixture's own state untouched.
    MessagesListToggles toggles(defaults, *pane, nullptr, [] { return true; });
    EXPECT_EQ(toggles.sortTitle(), QStringLiteral("Priority"));
    EXPECT_TRUE(toggles.sortItems().isEmpty());
    EXPECT_FALSE(toggles.workPersonalShown());
    toggles.chooseSort(QStringLiteral("recent"));
    EXPECT_EQ(state->sortOrder(), MessagesSortOrder::PriorityFirst);
}

} // namespace
} // namespace zarvo
