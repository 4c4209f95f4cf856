/*
 * Drives the QML view of the usage section with key presses and mouse clicks, then checks both the
 * ledger and the items on screen. The fixture loads the view into a shown, active window and hands
 * it a section object as a context property; helpers find items by name. Input goes from the view
 * through the section to the ledger, and the result comes back through the section to the items,
 * in places only after events have been processed or the window has been laid out.
 */
#include "aiusage/AIUsageLedger.h"
#include "aiusage/AIUsageSettingsSection.h"

#include "core/IsoDate.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// The harness is declared last and so destroyed first: the window and its QML must be gone before
// the section they are bound to, and the section before its ledger.
class AIUsageSectionView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The theme is one shared instance, so TearDown has to switch this back or it would carry
        // over into later tests.
        Theme::instance()->setReduceMotion(true);
        AIUsageLedger::Options options;
        options.clock = &clock;
        options.timeZone = QTimeZone::utc();
        ledger = std::make_unique<AIUsageLedger>(options);
        section = std::make_unique<AIUsageSettingsSection>(*ledger, nullptr);
        // This must come before the load, because the QML below looks up usageSection while it is
        // being created.
        harness.view().rootContext()->setContextProperty(QStringLiteral("usageSection"), section.get());
        ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import Zarvo.AIUsage
AIUsageSettingsSectionView { width: 460; section: usageSection }
)")) << harness.lastError().toStdString();
        harness.show();
        // A fatal failure in SetUp skips the test body, so a window that did not appear is
        // reported once, here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness.view()));
        // Typed keys reach the field only in the active window.
        harness.view().requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.view()));
    }
    void TearDown() override { Theme::instance()->setReduceMotion(false); }

    // A missing item records a failure with its name but does not stop the test; shown and click
    // then deal with the null.
    QQuickItem *item(const char *name)
    {
        QQuickItem *found = harness.find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Visibility includes the parents, so an item in a hidden row counts as not shown. An item
    // expected to be hidden must still exist, or item reports a failure.
    bool shown(const char *name)
    {
        QQuickItem *i = item(name);
        return i && i->isVisible();
    }
    // Sends one key per byte to the window, so the text must be plain ASCII and the field must
    // have been clicked first to hold the focus.
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(&harness.view(), *c);
    }
    // Events are processed after the click so that queued reactions have run before the caller
    // checks. The assertion leaves just this helper, not the calling test.
    void click(const char *name)
    {
        QQuickItem *i = item(name);
        ASSERT_TRUE(i);
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(i));
        QCoreApplication::processEvents();
    }

    TempHome home;
    VirtualClock clock { *IsoDate::parse(std::string_view("2026-04-15T12:00:00Z")) };
    std::unique_ptr<AIUsageLedger> ledger;
    std::unique_ptr<AIUsageSettingsSection> section;
    ViewHarness harness;
};

} // namespace

TEST_F(AIUsageSectionView, TypingACapAndPressingReturnStoresIt)
{
    EXPECT_FALSE(shown("usageCapRemove"));
    EXPECT_FALSE(shown("usageCapProgress"));
    click("usageCapField");
    type("$25");
    EXPECT_FALSE(ledger->database().budget.monthlyCapUSD); // nothing until Return
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    // The field takes the stored cap and the row gains its Remove button in the next passes.
    (void)QTest::qWaitFor([&] { return ledger->database().budget.monthlyCapUSD.has_value() && shown("usageCapRemove"); }, 5000);
    (void)QTest::qWaitFor([&] { return !QQuickTest::qIsPolishScheduled(&harness.view()); }, 5000);
    // The results of the waits above are dropped. If one runs out, the checks from here on fail
    // and show which value is wrong.
    EXPECT_EQ(ledger->database().budget.monthlyCapUSD, 25.0);
    EXPECT_EQ(item("usageCapField")->property("text").toString(), "25");
    EXPECT_TRUE(shown("usageCapRemove"));
    EXPECT_TRUE(shown("usageCapProgress"));

    // A bad entry snaps back to the stored cap through "Set".
    click("usageCapField");
    // Selecting everything makes the new text replace "25" instead of being added to it.
    QTest::keyClick(&harness.view(), Qt::Key_A, Qt::ControlModifier);
    type("abc");
    click("usageCapSet");
    EXPECT_EQ(ledger->database().budget.monthlyCapUSD, 25.0);
    EXPECT_EQ(item("usageCapField")->property("text").toString(), "25");

    click("usageCapRemove");
    EXPECT_FALSE(ledger->database().budget.monthlyCapUSD);
    EXPECT_EQ(item("usageCapField")->property("text").toString(), "");
}

// Text typed into the cap field without Return or "Set" lasts only while the section is on
// screen: shown again, or built again, the field reads the stored cap.
TEST_F(AIUsageSectionView, TheCapFieldShowsTheStoredCapEachTimeTheSectionComesOnScreen)
{
    ledger->setMonthlyCap(25.0);
    QCoreApplication::processEvents();
    ASSERT_EQ(item("usageCapField")->property("text").toString(), "25");
    click("usageCapField");
    // Without this the typed 40 would join the 25 already in the field, and the draft would not
    // read "40".
    QTest::keyClick(&harness.view(), Qt::Key_A, Qt::ControlModifier);
    type("40");
    EXPECT_EQ(section->capText(), "40");

    harness.root()->setVisible(false);
    EXPECT_EQ(item("usageCapField")->property("text").toString(), "40") << "nothing changes while hidden";
    // Becoming visible is what resets the draft: the section drops the typed 40 and takes the
    // stored 25 again. The ledger keeps 25 throughout.
    harness.root()->setVisible(true);
    EXPECT_EQ(section->capText(), "25");
    EXPECT_EQ(item("usageCapField")->property("text").toString(), "25");
    EXPECT_EQ(ledger->database().budget.monthlyCapUSD, 25.0);

    // The section outlives the view that is replaced below, so this draft is still in it when the
    // new view is built, and the new view has to reset it.
    section->setCapText(QStringLiteral("40"));
    ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import Zarvo.AIUsage
AIUsageSettingsSectionView { width: 460; section: usageSection }
)")) << harness.lastError().toStdString();
    EXPECT_EQ(section->capText(), "25");
    EXPECT_EQ(item("usageCapField")->property("text").toString(), "25");
}

TEST_F(AIUsageSectionView, ClearAndTheSwitchFollowTheLedger)
{
    EXPECT_FALSE(shown("usageClear"));
    AIUsageEvent e;
    e.id = AIUsageEvent::newID();
    e.timestamp = QStringLiteral("2026-04-10T00:00:00.000Z");
    e.lab = QStringLiteral("eq");
    e.costUSD = 1.25;
    e.costBasis = AICostBasis::Exact;
    ledger->record(e);
    // Lets the view catch up with the ledger before its items are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown("usageClear"));
    EXPECT_EQ(item("usageTotal")->property("text").toString(), "$1.25");
    EXPECT_EQ(item("usageCallCount")->property("text").toString(), "1 call");
    EXPECT_TRUE(shown("usageBreakdown"));

    // Enforcement can be switched off without a cap. The note then keeps its no-cap text, since
    // there is nothing to enforce.
    click("usageEnforce");
    EXPECT_FALSE(ledger->database().budget.enforce);
    EXPECT_EQ(item("usageBudgetNote")->property("text").toString(),
        "No cap set — features run freely. Set one to get warnings as you approach it.");

    // Clearing removes the events alone. The switch is part of the budget, which has to survive.
    click("usageClear");
    EXPECT_TRUE(ledger->database().events.isEmpty());
    EXPECT_FALSE(shown("usageClear"));
    EXPECT_FALSE(shown("usageBreakdown"));
    EXPECT_FALSE(ledger->database().budget.enforce); // the switch stays
}
