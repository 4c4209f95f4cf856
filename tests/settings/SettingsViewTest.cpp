/*
 * Loads the real settings pane into a small window and checks what ends up on screen: the scroll
 * position, which groups are visible and in what order. Requests go in through the focus
 * controller, the view model passes them to the view, and a cleared target tells the test that the
 * request has been served. Geometry is read only after settle(), since positions are not final
 * until a frame has been drawn. A Loader around the pane lets a test destroy and recreate the view
 * while the model lives on.
 */
#include "settings/SettingsViewModel.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "platform/InMemoryDefaults.h"
#include "preferences/SettingsStore.h"
#include "support/TempHome.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The pane over a real view model, in a window short enough that every group must scroll.
class SettingsViewFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The theme is one shared instance, so the reduced motion set here would carry over into
        // later tests if TearDown() did not switch it off again.
        Theme::instance()->setReduceMotion(true);
        Theme::instance()->setSystemDark(false);
    }
    void TearDown() override { Theme::instance()->setReduceMotion(false); }

    // Requests may be set before or after this call. The QML starts with a null model, which keeps
    // the Loader inactive; setting the property afterwards is what creates the pane, so the pane
    // has its model from the start.
    void load()
    {
        SettingsViewModel::Options options;
        options.settings = &settings;
        options.focus = &focus;
        options.defaults = &defaults;
        model = std::make_unique<SettingsViewModel>(std::move(options));
        ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import Zarvo.Settings
Item {
    width: 480
    height: 220
    property var model: null
    Loader {
        objectName: "host"
        anchors.fill: parent
        active: parent.model !== null
        sourceComponent: SettingsView { model: parent.parent.model }
    }
}
)")) << harness.lastError().toStdString();
        harness.root()->setProperty("model", QVariant::fromValue(static_cast<QObject *>(model.get())));
        harness.show();
        settle();
    }
    // Lets the window lay out and draw what changed (positioners place their children then).
    void settle()
    {
        // The spy exists before the update is asked for, so the frame can't slip by unseen. The
        // wait ends at the first frame, or after five seconds.
        QSignalSpy frames(&harness.view(), &QQuickWindow::frameSwapped);
        harness.view().update();
        frames.wait(5000);
    }
    // A missing item is recorded as a failure, but the null pointer still goes back to the caller,
    // since EXPECT does not stop the test.
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = harness.find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Where an item's top sits in the visible area of the scroller.
    qreal topInViewport(const char *name) const
    {
        // Measured in the scroller's own coordinates: 0 is flush with its top edge, and a negative
        // value means the item begins above it.
        QQuickItem *scroller = item("settingsScroller");
        return item(name)->mapToItem(scroller, QPointF(0, 0)).y();
    }
    qreal contentY() const { return item("settingsScroller")->property("contentY").toReal(); }
    // The largest scroll offset the content allows. Content 900 high in a scroller 220 high could
    // move by 680 at most.
    qreal limit() const
    {
        QQuickItem *scroller = item("settingsScroller");
        return scroller->property("contentHeight").toReal() - scroller->height();
    }

    TempHome home;
    SettingsStore settings { home.path() };
    SettingsFocusController focus;
    InMemoryDefaults defaults;
    // Members are destroyed in reverse order, so the window and its view go first, then the model,
    // and last the store, controller and defaults the model points to. Keep this order when adding
    // members.
    std::unique_ptr<SettingsViewModel> model;
    ViewHarness harness;
};

TEST_F(SettingsViewFrame, ATargetWhileShowingOpensAdvancedAndBringsItsGroupToTheTop)
{
    load();
    QQuickItem *advanced = item("advancedContent");
    ASSERT_NE(advanced, nullptr);
    EXPECT_FALSE(advanced->isVisible());
    EXPECT_EQ(contentY(), 0);

    focus.setTarget(SettingsSection::ai);
    // The target is cleared when the scroll is requested, so this waits for the request to be
    // served. The settle() after it lets the new position be laid out.
    QTRY_VERIFY_WITH_TIMEOUT(!focus.target().has_value(), 5000);
    settle();
    EXPECT_TRUE(advanced->isVisible());
    ASSERT_GT(contentY(), 0);
    // A group near the end can't always reach the top. With a limit of 680, a group that starts at
    // 700 stops 20 below the top edge, so at the limit the test asks only that the group's top has
    // not scrolled out of sight.
    if (contentY() < limit())
        EXPECT_NEAR(topInViewport("group:advanced"), 0, 0.5);
    else
        EXPECT_GT(topInViewport("group:advanced"), -0.5);
}

TEST_F(SettingsViewFrame, SchedulingScrollsWithoutOpeningAdvanced)
{
    load();
    focus.setTarget(SettingsSection::scheduling);
    QTRY_VERIFY_WITH_TIMEOUT(!focus.target().has_value(), 5000);
    settle();
    EXPECT_FALSE(item("advancedContent")->isVisible());
    ASSERT_GT(contentY(), 0);
    if (contentY() < limit())
        EXPECT_NEAR(topInViewport("slot:scheduledMessagesSection"), 0, 0.5);
    else
        EXPECT_GT(topInViewport("slot:scheduledMessagesSection"), -0.5);
}

TEST_F(SettingsViewFrame, ARequestMadeBeforeOpeningIsServedWhenThePaneAppears)
{
    focus.setTarget(SettingsSection::diagnostics);
    load();
    QTRY_VERIFY_WITH_TIMEOUT(!focus.target().has_value(), 5000);
    settle();
    EXPECT_TRUE(item("advancedContent")->isVisible());
    EXPECT_GT(contentY(), 0);
}

// Opened at a section a second time in one run, as from another pane: the request waits for the
// new view, which opens Advanced and brings the group into sight like the first one did.
TEST_F(SettingsViewFrame, OpeningAtASectionWorksEveryTimeInARun)
{
    load();
    QQuickItem *host = item("host");
    ASSERT_NE(host, nullptr);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        focus.setTarget(SettingsSection::ai);
        QTRY_VERIFY_WITH_TIMEOUT(!focus.target().has_value(), 5000);
        settle();
        EXPECT_TRUE(item("advancedContent")->isVisible());
        EXPECT_GT(contentY(), 0);

        // The user goes to another pane, which asks for the section again.
        host->setProperty("active", false);
        settle();
        focus.setTarget(SettingsSection::ai);
        QCoreApplication::processEvents();
        EXPECT_TRUE(focus.target().has_value()) << "kept for the view to come";
        // The request is withdrawn before the pane returns. Left in place, it would open Advanced
        // on appearance and hide whether the new view starts closed.
        focus.setTarget(std::nullopt);
        host->setProperty("active", true);
        settle();
        EXPECT_FALSE(item("advancedContent")->isVisible()) << "a new view starts closed";
    }
    // Asked for while no view is there, served once one appears.
    host->setProperty("active", false);
    settle();
    focus.setTarget(SettingsSection::ai);
    host->setProperty("active", true);
    QTRY_VERIFY_WITH_TIMEOUT(!focus.target().has_value(), 5000);
    settle();
    EXPECT_TRUE(item("advancedContent")->isVisible());
    EXPECT_GT(contentY(), 0);
}

TEST_F(SettingsViewFrame, DeveloperGroupOnlyWithTheUserDefault)
{
    load();
    EXPECT_FALSE(item("group:developer")->isVisible());
    defaults.setValue(QStringLiteral("developerModeEnabled"), true);
    // The model is told to read the defaults again; the pane has already appeared and will not do
    // so for that reason here.
    model->refreshDefaults();
    settle();
    QQuickItem *developer = item("group:developer");
    EXPECT_TRUE(developer->isVisible());
    // Between the Advanced group and the footer.
    EXPECT_GT(developer->y(), item("group:advanced")->y());
    EXPECT_LT(developer->y(), item("versionFooter")->y());
}

TEST_F(SettingsViewFrame, TheDisclosureOpensAndClosesByHand)
{
    load();
    QQuickItem *disclosure = item("advancedDisclosure");
    // Scrolls the pane so that the disclosure comes within reach of a real mouse click. Messaging
    // is used because it does not open Advanced itself, which leaves the first click to do the
    // opening.
    focus.setTarget(SettingsSection::messaging);
    QTRY_VERIFY_WITH_TIMEOUT(!focus.target().has_value(), 5000);
    settle();
    QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(disclosure));
    EXPECT_TRUE(model->advancedExpanded());
    // Opening changes the layout, so a frame is drawn before the disclosure's centre is worked out
    // again for the second click.
    settle();
    QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(disclosure));
    EXPECT_FALSE(model->advancedExpanded());
}

} // namespace
} // namespace zarvo
