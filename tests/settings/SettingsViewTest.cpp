#include "settings/SettingsViewModel.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "platform/InMemoryDefaults.h"
#include "preferences/SettingsStore.h"
#include "support/TempHome.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The pane over a real view model, in a window short enough that every group must scroll.
class SettingsViewFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Theme::instance()->setReduceMotion(true);
        Theme::instance()->setSystemDark(false);
    }
    void TearDown() override { Theme::instance()->setReduceMotion(false); }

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
        QTest::qWait(0);
    }
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = harness.find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Where an item's top sits in the visible area of the scroller.
    qreal topInViewport(const char *name) const
    {
        QQuickItem *scroller = item("settingsScroller");
        return item(name)->mapToItem(scroller, QPointF(0, 0)).y();
    }
    qreal contentY() const { return item("settingsScroller")->property("contentY").toReal(); }
    qreal limit() const
    {
        QQuickItem *scroller = item("settingsScroller");
        return scroller->property("contentHeight").toReal() - scroller->height();
    }

    TempHome home;
    SettingsStore settings { home.path() };
    SettingsFocusController focus;
    InMemoryDefaults defaults;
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
    QTRY_VERIFY_WITH_TIMEOUT(!focus.target().has_value(), 5000);
    QTest::qWait(0);
    EXPECT_TRUE(advanced->isVisible());
    ASSERT_GT(contentY(), 0);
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
    QTest::qWait(0);
    EXPECT_FALSE(item("advancedContent")->isVisible());
    EXPECT_GT(contentY(), 0);
    EXPECT_NEAR(topInViewport("slot:scheduledMessagesSection"), 0, 0.5);
}

TEST_F(SettingsViewFrame, ARequestMadeBeforeOpeningIsServedWhenThePaneAppears)
{
    focus.setTarget(SettingsSection::diagnostics);
    load();
    QTRY_VERIFY_WITH_TIMEOUT(!focus.target().has_value(), 5000);
    QTest::qWait(0);
    EXPECT_TRUE(item("advancedContent")->isVisible());
    EXPECT_GT(contentY(), 0);
}

TEST_F(SettingsViewFrame, DeveloperGroupOnlyWithTheUserDefault)
{
    load();
    EXPECT_FALSE(item("group:developer")->isVisible());
    defaults.setValue(QStringLiteral("developerModeEnabled"), true);
    model->refreshDefaults();
    QTest::qWait(0);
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
    focus.setTarget(SettingsSection::messaging);
    QTRY_VERIFY_WITH_TIMEOUT(!focus.target().has_value(), 5000);
    QTest::qWait(0);
    QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(disclosure));
    EXPECT_TRUE(model->advancedExpanded());
    QTest::qWait(0);
    QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(disclosure));
    EXPECT_FALSE(model->advancedExpanded());
}

} // namespace
} // namespace zarvo
