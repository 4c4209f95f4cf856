/*
 * Loads the permission gate card and the attention card into a real window and checks that they
 * take up layout space just while they have something to say. The fixture owns the gate and the
 * banner behind the cards and feeds them from plain members, so a test changes a member, triggers
 * a new probe or refresh(), lets the event loop or the layout run, and then measures the items.
 * Clicks go through the window to show that a button reaches the function given to the banner.
 */
#include "permissions/DaemonAttentionBanner.h"
#include "permissions/FullDiskAccessGate.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"

#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <cerrno>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The cards as panes host them: the gate under a header and the attention card above it, over
// the real pieces with their inputs set by the test.
class PermissionCardsView : public ::testing::Test {
protected:
    // The theme is one shared instance, so what is set here outlasts the fixture; TearDown
    // switches reduced motion off again for the tests that follow.
    void SetUp() override
    {
        Theme::instance()->setReduceMotion(true);
        Theme::instance()->setSystemDark(false);
    }
    void TearDown() override { Theme::instance()->setReduceMotion(false); }

    void load()
    {
        // Both properties of the root start as null and the cards bind to them, so the scene loads
        // before it has any model. The object names are what item() searches for.
        ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import Zarvo.Permissions
Column {
    width: 420
    property QtObject gate: null
    property QtObject attention: null
    DaemonAttentionCard { objectName: "attention"; width: parent.width; banner: parent.attention }
    Rectangle { objectName: "header"; width: parent.width; height: 40 }
    PermissionGateCard { objectName: "gate"; width: parent.width; gate: parent.gate }
}
)")) << harness.lastError().toStdString();
    }
    // Assigns a model to the root and then runs the event loop once, so that work queued by the
    // assignment is done before the caller looks at the items.
    void set(const char *property, QObject *value)
    {
        harness.root()->setProperty(property, QVariant::fromValue(value));
        QTest::qWait(0);
    }
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = harness.find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(QQuickItem *i)
    {
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(i));
    }

    ViewHarness harness;
    // Declared before gate because the gate's open function reads and counts through these two
    // members.
    int openError = EACCES;
    int opens = 0;
    FullDiskAccessGate gate { QStringLiteral("Messages"),
        ChatDbProbe { QStringLiteral("/home/sam/Library/Messages/chat.db"), [this](const QByteArray &) {
                         ++opens;
                         return openError;
                     } } };
    // The banner gets a copy of this through a function, so a test can edit it at any time, but
    // the change shows after attention.refresh().
    DaemonAttentionBanner::Inputs inputs { true, DaemonStatus::running(1), false, {} };
    int restarts = 0;
    DaemonAttentionBanner attention { { [this] { return inputs; }, [this] { ++restarts; }, {}, {} } };
};

TEST_F(PermissionCardsView, GateProbesWhenShownAndTakesNoSpaceOnceReadable)
{
    load();
    set("attention", &attention);
    set("gate", &gate);
    harness.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness.view()));

    // No test code has called probe() here, so the open comes from the card itself. The check is a
    // lower bound because the exact number of probes is not part of the rule.
    EXPECT_GE(opens, 1);
    QQuickItem *card = item("gate");
    ASSERT_TRUE(card && card->isVisible());
    EXPECT_GT(card->height(), 14 + 40);
    EXPECT_EQ(item("gateTitle")->property("text").toString(), QStringLiteral("Allow access to your messages"));
    EXPECT_TRUE(item("gateExplanation")->property("text").toString().contains("chat.db"));
    EXPECT_FALSE(item("gateSettingsButton")->isVisible());
    // Nothing needs attention: the attention card takes no space, padding included.
    EXPECT_EQ(item("attention")->height(), 0);
    EXPECT_EQ(item("header")->y(), 0);

    openError = 0;
    gate.applicationStateChanged(Qt::ApplicationActive);
    QTest::qWait(0);
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(card->height(), 0);
}

TEST_F(PermissionCardsView, AttentionRowRunsItsAction)
{
    load();
    // Set before the gate is attached, so that its first probe already succeeds and the gate card
    // stays out of the layout.
    openError = 0;
    set("gate", &gate);
    set("attention", &attention);
    harness.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness.view()));

    inputs.imessageStatus = DaemonStatus::crashLooping(5);
    attention.refresh();
    // The card's rows and the header below it settle at the next layout.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&harness.view(), 10000));
    QQuickItem *card = item("attention");
    ASSERT_TRUE(card->isVisible());
    EXPECT_GT(card->height(), 8);
    // The column has no spacing, so the header starts exactly where the attention card ends.
    EXPECT_EQ(item("header")->y(), card->height());
    QQuickItem *restart = item("attentionAction_restartIMessage");
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(restart->property("text").toString(), QStringLiteral("Restart"));
    click(restart);
    EXPECT_EQ(restarts, 1);
}

} // namespace
} // namespace zarvo
