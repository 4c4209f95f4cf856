/*
 * Drives the automations pane as a user would, through a QML view loaded over a real store, and
 * checks what the named items show. Each test builds its own ViewFixture, puts any automations it
 * needs into the store, calls load() once, and then finds items by object name. Clicks travel from
 * the view through the pane model to the store, and the tests read both ends afterwards. The last
 * test measures the colour contrast of a chosen weekday in the light and dark schemes.
 */
#include "automations/AutomationStore.h"
#include "automations/AutomationsPaneModel.h"

#include "design/Formatters.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "platform/InMemorySecretStore.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using namespace zarvo;

namespace {

// Searches depth first, testing an item before its children, so when several items share an object
// name the first one in child order wins. The walk follows the visual tree. A null result means
// that nothing matched or that the starting item was null.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// The pane over a real store in a temporary home.
struct ViewFixture {
    // Members are destroyed in reverse order, so the declaration order matters here: the harness
    // with its view goes first, then the pane it points to, then the store, and the temporary home
    // last.
    TempHome home;
    // The clock is virtual and starts on Thursday 8 January 2026 at 09:00 UTC, which keeps dates
    // in the pane independent of the day the test runs.
    VirtualScheduler scheduler { QDateTime(QDate(2026, 1, 8), QTime(9, 0), QTimeZone::utc()) };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    Formatters formatters { scheduler, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc() };
    AutomationStore store { scheduler, approvals, home.file(QStringLiteral(".orrin-mcp/automations.json")) };
    std::unique_ptr<AutomationsPaneModel> pane;
    ViewHarness harness;

    // Builds the pane and shows it. Tests that need stored automations create them before this
    // call, so that the pane opens on them.
    bool load()
    {
        Theme::instance()->setReduceMotion(true);
        // The injected functions remove outside influences: contact search finds nobody, jobs run
        // at once on the calling thread so no test has to wait for them, and calendar and region
        // are fixed to UTC, Sunday first and the United States.
        AutomationsPaneModel::Dependencies deps { store, nullptr, nullptr, scheduler, formatters,
            [](const QString &, int) { return QList<ContactMatch> {}; }, [](std::function<void()> job) { job(); },
            [] { return LocalCalendar(QTimeZone::utc(), Qt::Sunday); }, [] { return QLocale::UnitedStates; } };
        pane = std::make_unique<AutomationsPaneModel>(std::move(deps));
        // The QML below binds its model to paneModel while loading, so the property has to exist
        // first. The context gets a plain pointer and the fixture keeps ownership.
        harness.view().rootContext()->setContextProperty("paneModel", pane.get());
        QString error;
        const bool ok = harness.loadInline(
            "import QtQuick\nimport Zarvo.Automations\nAutomationsView { width: 1100; height: 1000; model: paneModel }",
            &error);
        // ASSERT macros need a void function, so a failure is recorded here and also returned for
        // the test to stop on.
        EXPECT_TRUE(ok) << error.toStdString();
        harness.view().resize(1100, 1000);
        harness.show();
        return ok;
    }
    QQuickItem *item(const QString &name) const { return findIn(harness.root(), name); }
    // The ASSERT leaves only this helper when the item is missing. The test itself carries on
    // after a failed click.
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(target));
    }
};

} // namespace

TEST(AutomationsView, AnEmptyStoreShowsTheEmptyStateAndANewForm)
{
    ViewFixture f;
    ASSERT_TRUE(f.load());
    ASSERT_NE(f.item(QStringLiteral("emptyState")), nullptr);
    EXPECT_TRUE(f.item(QStringLiteral("emptyState"))->isVisible());
    EXPECT_EQ(f.item(QStringLiteral("editorTitle"))->property("text").toString(), "New automation");
    EXPECT_EQ(f.item(QStringLiteral("saveButton"))->property("text").toString(), "Create Automation");
    // A new form has no content yet, so it cannot be saved, and with no proposal there is nothing
    // to approve.
    EXPECT_FALSE(f.item(QStringLiteral("saveButton"))->isEnabled());
    EXPECT_FALSE(f.item(QStringLiteral("approveButton"))->isVisible());
    EXPECT_TRUE(f.item(QStringLiteral("weekdayPicker"))->isVisible());
    EXPECT_EQ(f.item(QStringLiteral("searchHint"))->property("text").toString(),
        "Type at least two letters to search Contacts.");
}

TEST(AutomationsView, AProposalIsApprovedFromTheEditor)
{
    ViewFixture f;
    AutomationStore::NewAutomation r;
    r.title = QStringLiteral("Rent");
    r.toHandle = QStringLiteral("+15551234567");
    r.body = QStringLiteral("Rent is due on Friday.");
    r.cadence = AutomationCadence::monthly;
    // Two days after the virtual start is 10 January at 09:00, so the run lies in the future.
    r.nextRunAt = f.scheduler.now().addDays(2);
    // std::get throws if create() returned anything but an automation, which ends the test here.
    MessageAutomation made = std::get<MessageAutomation>(f.store.create(r));
    made.approvalStatus = AutomationApprovalStatus::pending;
    made.proposedBy = QStringLiteral("Claude");
    // A false result means the update went through. The automation is now a pending proposal, and
    // the checks below depend on that.
    ASSERT_FALSE(f.store.update(made));
    ASSERT_TRUE(f.load());

    EXPECT_EQ(f.item(QStringLiteral("proposalLine"))->property("text").toString(), "1 proposal need approval.");
    EXPECT_EQ(f.item(QStringLiteral("rowChip"))->property("text").toString(), "Needs approval");
    EXPECT_EQ(f.item(QStringLiteral("proposalNotice"))->property("text").toString(),
        "Proposed by Claude. Review and approve before it can run.");
    EXPECT_FALSE(f.item(QStringLiteral("pauseButton"))->isEnabled());
    // The cadence is monthly, so there are no weekdays to pick.
    EXPECT_FALSE(f.item(QStringLiteral("weekdayPicker"))->isVisible());
    ASSERT_TRUE(f.item(QStringLiteral("approveButton"))->isVisible());
    EXPECT_EQ(f.item(QStringLiteral("approveButton"))->property("text").toString(), "Approve Automation");

    f.click(QStringLiteral("approveButton"));
    // The store is asked first, which shows that the click produced an approval that authenticates
    // and not just a changed label. The view has to follow without a reload.
    EXPECT_TRUE(f.store.isAuthenticallyApproved(f.store.automations().first()));
    EXPECT_FALSE(f.item(QStringLiteral("approveButton"))->isVisible());
    EXPECT_TRUE(f.item(QStringLiteral("pauseButton"))->isEnabled());
    EXPECT_FALSE(f.item(QStringLiteral("proposalLine"))->isVisible());
    EXPECT_EQ(f.item(QStringLiteral("statusPill"))->property("pill").toMap().value(QStringLiteral("label")).toString(),
        "Active");
}

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright it looks. Black gives 0 and white gives 1.
double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Putting the lighter colour on top makes the argument order irrelevant. The result runs from 1
// for equal colours to 21 for black on white, which is 1.05 / 0.05.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// A chosen weekday reads in both schemes: its letter stands out from the accent it sits on.
TEST(AutomationsView, AChosenWeekdayIsReadableInBothSchemes)
{
    for (const char *mode : { "light", "dark" }) {
        ViewFixture f;
        ASSERT_TRUE(f.load());
        f.harness.setAppearance(QString::fromLatin1(mode));
        // Toggling blindly would clear the day if the form had already chosen it.
        if (!f.pane->selectedWeekdays().contains(2))
            f.pane->toggleWeekday(2);
        QCoreApplication::processEvents();
        QQuickItem *chip = f.item(QStringLiteral("weekday_2"));
        QQuickItem *label = f.item(QStringLiteral("weekdayLabel_2"));
        ASSERT_NE(chip, nullptr);
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(chip->property("chosen").toBool());
        const QColor ground = chip->property("color").value<QColor>();
        const QColor ink = label->property("color").value<QColor>();
        // 4.5 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(contrast(ground, ink), 4.5) << mode << " " << ground.name().toStdString() << " on "
                                             << ink.name().toStdString();
    }
}
