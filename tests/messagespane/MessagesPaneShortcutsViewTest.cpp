/*
 * Drives the whole Messages pane with simulated keys and clicks in a real window, then compares
 * what is drawn with the C++ objects behind it. The test class adds compose requests, birthday
 * nudges, shortcuts and list toggles to the base fixture's pane, installs three threads and then
 * shows the window, so a test body starts with a filled list. Input goes through key() and
 * click(), which let pending events run before they return. Results are read by objectName, so
 * those names in the QML are part of what the tests rely on. Conversation lookups wait in
 * searchRunner until a test drains it.
 */
#include "messagespane/MessagesBirthdayNudges.h"
#include "messagespane/MessagesComposeRequests.h"
#include "messagespane/MessagesListToggles.h"
#include "messagespane/MessagesPaneShortcuts.h"

#include "MessagesPaneTestFixture.h"
#include "design/ViewHarness.h"
#include "support/Eventually.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <functional>
#include <limits>

namespace zarvo {
namespace {

using testing::listedThread;

// A birthday controller that has loaded one list.
class LoadedBirthdays final : public BirthdayGeneratorController {
public:
    // The state follows from `list` alone, and load() does nothing, so the list a test sets stays
    // as it is. No stateChanged is emitted here: fill the list before building whatever reads it.
    State state() const override { return list ? State::Loaded : State::Idle; }
    std::optional<BirthdayListResult> result() const override { return list; }
    QString failureReason() const override { return {}; }
    bool gapsLoaded() const override { return true; }
    void load(int, bool) override { }
    void loadGaps() override { }
    std::optional<BirthdayListResult> list;
};

// The pane as the application shows it, with its requests, reminders and keyboard layer.
class PaneViewTest : public testing::MessagesPaneTestFixture {
protected:
    PaneViewTest()
    {
        // The reminder's object name on screen is made of these four values, in the order handle,
        // name, birthday, next occurrence. A change here has to be carried into the birthday test.
        UpcomingBirthday ana;
        ana.name = QStringLiteral("Ana");
        ana.birthday = QStringLiteral("1990-03-01");
        ana.nextOccurrence = QStringLiteral("2026-03-01");
        ana.bestHandle = QStringLiteral("ana@example.com");
        birthdayList.list = BirthdayListResult { 7, { ana } };

        MessagesComposeRequests::Options options = requestOptions();
        options.runner = searchRunner.runner();
        // The pane is passed as parent and deletes the helpers made here. The raw pointers to them
        // last no longer than this pane: another call of makePane() would leave them dangling.
        requests = new MessagesComposeRequests(std::move(options), pane.get());
        MessagesBirthdayNudges::Options nudgeOptions;
        nudgeOptions.generator = &birthdayList;
        nudgeOptions.pane = pane.get();
        nudgeOptions.defaults = &defaults;
        nudgeOptions.clock = &scheduler;
        // Opening a reminder goes through the compose requests, whose lookup runs on searchRunner,
        // so the conversation is not selected until that runner is drained.
        nudgeOptions.openConversation = [this](const QStringList &handles, const QString &name) {
            requests->resolveAndOpenConversation(handles, name);
        };
        nudges = new MessagesBirthdayNudges(std::move(nudgeOptions), pane.get());
        shortcuts = new MessagesPaneShortcuts(pane.get(), pane.get());
        // The lambda reads labelsOn at the time it is called, so a test may switch the labels
        // after construction.
        toggles = new MessagesListToggles(
            defaults, *pane, state.get(), [this] { return labelsOn; }, pane.get());
        // Helpers first, then the list, then the window: the QML finds both its helpers and its
        // rows when its bindings are first evaluated.
        pane->setHelpers(requests, nudges, shortcuts, toggles);
        // One, two and three minutes old, which puts imessage-1 at the top and imessage-3 at the
        // bottom.
        install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("bo@example.com"), 1),
            listedThread(QStringLiteral("imessage-2"), QStringLiteral("cy@example.com"), 2),
            listedThread(QStringLiteral("imessage-3"), QStringLiteral("di@example.com"), 3) });

        showPane(harness);
    }

    // The key goes to the window, not to an item, so focus and shortcut handling decide who gets
    // it, as for a user.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&harness.view(), key, modifiers);
        QCoreApplication::processEvents();
    }
    // ASSERT_NE leaves this helper but not the calling test: a missing item is reported as a
    // failure and the test runs on without the click.
    void click(const QString &objectName)
    {
        QQuickItem *item = harness.find(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        // The event lands on the item's centre and passes through the window's hit testing, so an
        // item covered by another one does not get it.
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(item));
        QCoreApplication::processEvents();
    }
    // False both for an item that does not exist and for one that is hidden, itself or through a
    // parent. It does not tell whether the item lies inside the visible part of a scrolled list.
    bool shows(const QString &objectName) const
    {
        QQuickItem *item = harness.find(objectName);
        return item && item->isVisible();
    }

    testing::ManualRunner searchRunner;
    LoadedBirthdays birthdayList;
    MessagesComposeRequests *requests = nullptr;
    MessagesBirthdayNudges *nudges = nullptr;
    MessagesPaneShortcuts *shortcuts = nullptr;
    MessagesListToggles *toggles = nullptr;
    bool labelsOn = false;
    // As the last member this is destroyed first, so the window is gone before the birthday list
    // here and the pane in the base class that its QML is bound to.
    ViewHarness harness;
};

TEST_F(PaneViewTest, TheShortcutsOpenThePickerAndTheirSheetAndEscapeClosesThem)
{
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(requests->showingCompose());
    EXPECT_TRUE(shows(QStringLiteral("composePicker")));
    key(Qt::Key_Escape);
    EXPECT_FALSE(requests->showingCompose());

    key(Qt::Key_Slash, Qt::ControlModifier);
    ASSERT_TRUE(shortcuts->showingShortcuts());
    QStringList keys;
    // The caps contain arrows, hence fromUtf8. Each must have a row on screen, and their order
    // matters for the comparison with the table below.
    for (const char *cap : { "Ctrl+N", "Ctrl+F", "Ctrl+E", "Alt+↑ / Alt+↓", "Enter", "Ctrl+/" }) {
        EXPECT_TRUE(shows(QStringLiteral("shortcut-") + QString::fromUtf8(cap))) << cap;
        keys.append(QString::fromUtf8(cap));
    }
    QStringList tableKeys;
    for (const MessagesPaneShortcuts::Row &row : MessagesPaneShortcuts::table())
        tableKeys.append(row.keys);
    // Comparing whole lists also catches a row added to the table that this test does not know,
    // which the lookups above would miss.
    EXPECT_EQ(tableKeys, keys);
    key(Qt::Key_Escape);
    EXPECT_FALSE(shortcuts->showingShortcuts());
}

TEST_F(PaneViewTest, SteppingKeysMoveTheSelectionAndStopAtTheEnds)
{
    // The steps build on each other: up stays on 1, down gives 2, then 3, a further down stays on
    // 3, and up returns to 2. Alt, Ctrl and both together all step.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString selected;
    } steps[] = {
        { Qt::Key_Up, Qt::AltModifier, "imessage-1" },
        { Qt::Key_Down, Qt::AltModifier, "imessage-2" },
        { Qt::Key_Down, Qt::ControlModifier, "imessage-3" },
        { Qt::Key_Down, Qt::AltModifier, "imessage-3" },
        { Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier, "imessage-2" },
    };
    for (const auto &step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(selected(), step.selected);
    }
}

// Ctrl+F puts the focus in the search field before the grid opens. The field has to be remembered,
// because the chosen emoji goes to it and the focus returns there afterwards.
TEST_F(PaneViewTest, TheEmojiGridInsertsIntoTheFieldThatHadFocus)
{
    key(Qt::Key_F, Qt::ControlModifier);
    // The trailing space shows that the emoji is put at the cursor after the typed text: "hi "
    // becomes "hi 😀".
    for (const Qt::Key k : { Qt::Key_H, Qt::Key_I, Qt::Key_Space })
        QTest::keyClick(&harness.view(), k);
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(shortcuts->showingEmoji());
    click(QStringLiteral("emoji-0"));
    EXPECT_FALSE(shortcuts->showingEmoji());
    EXPECT_EQ(harness.find(QStringLiteral("conversationSearch"))->property("text").toString(),
        QStringLiteral("hi 😀"));
    EXPECT_TRUE(harness.find(QStringLiteral("conversationSearch"))->hasActiveFocus());
}

// One click on a picker row does two things: it closes the picker and selects that row's thread in
// the pane.
TEST_F(PaneViewTest, TheComposeButtonOpensThePickerWhoseRowsPick)
{
    click(QStringLiteral("composeButton"));
    ASSERT_TRUE(requests->showingCompose());
    click(QStringLiteral("pickerConversation-imessage-2"));
    EXPECT_FALSE(requests->showingCompose());
    EXPECT_EQ(selected(), QStringLiteral("imessage-2"));
}

TEST_F(PaneViewTest, ABirthdayReminderOpensThePersonAndCanBeDismissed)
{
    ASSERT_TRUE(shows(QStringLiteral("birthdayNudge-ana@example.com|Ana|1990-03-01|2026-03-01")));
    click(QStringLiteral("birthdayOpen"));
    // The lookup of the handle is still queued after the click; without this the selection would
    // not have changed yet.
    searchRunner.drain();
    // None of the three installed threads has Ana's handle, so the selection is a new conversation
    // named after the handle.
    EXPECT_EQ(selected(), QStringLiteral("new-ana@example.com"));
    // Ana's is the sole reminder, so dismissing it hides the whole strip. The defaults entry shows
    // that the dismissal is stored and not just hidden in the view.
    click(QStringLiteral("birthdayDismiss"));
    EXPECT_FALSE(shows(QStringLiteral("birthdayNudges")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("messagesBirthdayNudgeDismissed")));
}

// The list's one section is headed "ACTIVE" above its first row, in either order.
TEST_F(PaneViewTest, TheListIsHeadedByItsSection)
{
    for (const MessagesSortOrder order : { MessagesSortOrder::PriorityFirst, MessagesSortOrder::Recent }) {
        SCOPED_TRACE(int(order));
        state->setSortOrder(order);
        QQuickItem *heading = nullptr;
        // The heading is looked up afresh on every try, since changing the order may replace the
        // item and leave an earlier pointer stale.
        ASSERT_TRUE(eventually([&] {
            heading = harness.find(QStringLiteral("sectionHeading"));
            return heading && heading->isVisible();
        }));
        EXPECT_EQ(heading->property("text").toString(), QStringLiteral("ACTIVE"));
        // The highest row drawn lies below it.
        qreal firstRowY = std::numeric_limits<qreal>::max();
        // A std::function, because the lambda has to call itself. It follows childItems(), the
        // visual tree, where the rows are found, and compares scene coordinates so that items with
        // different parents can be measured against each other.
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("conversationRow") && item->isVisible())
                firstRowY = std::min(firstRowY, item->mapToScene(QPointF(0, 0)).y());
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(harness.root());
        // Without a single row found, firstRowY would still be the maximum and the comparison
        // below would pass for nothing.
        ASSERT_LT(firstRowY, std::numeric_limits<qreal>::max());
        EXPECT_LT(heading->mapToScene(QPointF(0, 0)).y(), firstRowY);
        // An item of zero height counts as visible, so its height is checked too.
        EXPECT_GT(heading->height(), 0);
    }
}

TEST_F(PaneViewTest, TheChipsSwitchTheListAndSayWhetherTheyAreOn)
{
    QQuickItem *business = harness.find(QStringLiteral("businessChip"));
    ASSERT_NE(business, nullptr);
    // The chip starts off because the in-memory defaults hold no value yet and a missing one reads
    // as false.
    EXPECT_EQ(business->property("on").toBool(), false);
    click(QStringLiteral("businessChip"));
    EXPECT_TRUE(toggles->hideBusinessThreads());
    EXPECT_EQ(business->property("on").toBool(), true);
    click(QStringLiteral("compactChip"));
    EXPECT_TRUE(pane->compact());
    EXPECT_EQ(harness.find(QStringLiteral("compactChip"))->property("symbol").toString(),
        QStringLiteral("list.bullet"));
    // A screen reader's Toggle and Press switch them as a click does.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(business);
    ASSERT_TRUE(iface && iface->actionInterface());
    // The click above left the filter on, so Toggle turns it off and Press turns it on again; the
    // checked state has to follow.
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(toggles->hideBusinessThreads());
    EXPECT_FALSE(iface->state().checked);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(toggles->hideBusinessThreads());
}

TEST_F(PaneViewTest, TheMenuChipsChooseTheOrderAndTheSideAndReadTheChoice)
{
    EXPECT_FALSE(shows(QStringLiteral("workPersonalChip"))) << "labels are off: three chips";
    QQuickItem *sort = harness.find(QStringLiteral("sortChip"));
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->property("title").toString(), QStringLiteral("Priority"));
    click(QStringLiteral("sortChip"));
    // The menu may need a few turns of the event loop to open, so its item is awaited before it is
    // clicked.
    ASSERT_TRUE(eventually([&] { return shows(QStringLiteral("sortChipItem-recent")); }));
    click(QStringLiteral("sortChipItem-recent"));
    EXPECT_EQ(state->sortOrder(), MessagesSortOrder::Recent);
    EXPECT_EQ(sort->property("title").toString(), QStringLiteral("Recent"));

    labelsOn = true;
    // labelsOn is a plain bool that nobody observes. The signal is emitted by hand to make the
    // view ask again and show the fourth chip.
    toggles->workPersonalEnabledChanged();
    ASSERT_TRUE(shows(QStringLiteral("workPersonalChip")));
    click(QStringLiteral("workPersonalChip"));
    ASSERT_TRUE(eventually([&] { return shows(QStringLiteral("workPersonalChipItem-personal")); }));
    click(QStringLiteral("workPersonalChipItem-personal"));
    EXPECT_EQ(state->workPersonalFilter(), WorkPersonalFilter::Personal);
    EXPECT_EQ(harness.find(QStringLiteral("workPersonalChip"))->property("title").toString(),
        QStringLiteral("Personal"));
}

TEST_F(PaneViewTest, TheClearButtonEmptiesTheSearchAndKeepsTheFocus)
{
    EXPECT_FALSE(shows(QStringLiteral("clearConversationSearch")));
    key(Qt::Key_F, Qt::ControlModifier);
    QQuickItem *search = harness.find(QStringLiteral("conversationSearch"));
    ASSERT_TRUE(search->hasActiveFocus());
    // Sends the text of a space without the key code of one, so the field takes it as typed text
    // and nothing bound to the Space key can react.
    QTest::sendKeyEvent(QTest::Click, &harness.view(), Qt::Key_unknown, QStringLiteral(" "), Qt::NoModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(search->property("text").toString(), QStringLiteral(" "));
    EXPECT_TRUE(shows(QStringLiteral("clearConversationSearch"))) << "a space is text";
    EXPECT_FALSE(pane->isSearching()) << "but no search";
    // The row places the button beside the field once it has laid itself out again.
    QQuickItem *clear = harness.find(QStringLiteral("clearConversationSearch"));
    // click() aims at the button's current centre, so a click before the layout has settled could
    // land on the field instead.
    ASSERT_TRUE(eventually([&] { return clear->x() > search->x() + search->width(); }));
    click(QStringLiteral("clearConversationSearch"));
    EXPECT_TRUE(pane->search().isEmpty());
    EXPECT_FALSE(shows(QStringLiteral("clearConversationSearch")));
    EXPECT_TRUE(search->hasActiveFocus());
}

} // namespace
} // namespace zarvo
