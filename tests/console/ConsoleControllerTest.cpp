/*
 * Drives a real ConsoleController against in-memory collaborators and checks the rail rows,
 * badges, pane routing, tool reordering and support links it exposes. A ConsoleFixture owns the
 * collaborators, hands their addresses over through Options and records the controller's callbacks
 * in plain members. Tests change state either through the controller or directly on a collaborator
 * such as settings, drafts or defaults, then read the result back from the controller. Work the
 * controller defers runs when a test calls scheduler.runDue().
 */
#include "console/ConsoleController.h"

#include "console/RailHoverMachine.h"
#include "platform/FakeUrlOpener.h"
#include "platform/InMemoryDefaults.h"
#include "preferences/SettingsStore.h"
#include "shell/ConsoleNavigation.h"
#include "shell/SiteURLs.h"

#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include "ConsoleFakes.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::draft;

// Takes the place of the automation store and reaches the controller as a QObject, with its counts
// exposed as properties. Q_OBJECT on a class declared in a .cpp file is why the matching .moc file
// is included at the end.
class AutomationCounts : public QObject {
    Q_OBJECT
    Q_PROPERTY(int enabledCount MEMBER enabledCount NOTIFY countsChanged)
    Q_PROPERTY(int pendingApprovalCount MEMBER pendingApprovalCount NOTIFY countsChanged)
public:
    int enabledCount = 0;
    int pendingApprovalCount = 0;
signals:
    // Assigning a MEMBER property's field directly does not emit its notify signal, so a test sets
    // both counts first and then emits this once.
    void countsChanged();
};

// Member order matters here: home comes before settings, which is built from its path, and the
// controller comes last so that it is destroyed first, while the objects it was given pointers to
// still exist.
struct ConsoleFixture {
    TempHome home;
    SettingsStore settings { home.path() };
    ConsoleNavigation nav;
    InMemoryDefaults defaults;
    VirtualScheduler scheduler;
    test::FakeConsoleDrafts drafts;
    AutomationCounts automations;
    QStringList features;
    QStringList windows;
    bool imessageDown = false;
    FakeUrlOpener opener;
    int aboutShown = 0;
    std::unique_ptr<ConsoleController> controller;

    explicit ConsoleFixture(bool startWithoutSelection = false)
    {
        // The selection is cleared before the controller is built, so the controller starts with
        // nothing selected and appeared() has something to repair.
        if (startWithoutSelection)
            nav.setSelection(std::nullopt);
        ConsoleController::Options options;
        options.nav = &nav;
        options.settings = &settings;
        options.drafts = &drafts;
        options.defaults = &defaults;
        options.scheduler = &scheduler;
        options.trackFeatureViewed = [this](const QString &f) { features << f; };
        options.openWindow = [this](const QString &w) { windows << w; };
        // The callback reads the field at call time, so a test can set imessageDown after
        // construction and the next settingsRow() reflects it.
        options.imessageServiceDown = [this] { return imessageDown; };
        options.automationStore = &automations;
        options.urlOpener = &opener;
        options.appVersion = "1.4.2";
        options.showAbout = [this] { ++aboutShown; };
        controller = std::make_unique<ConsoleController>(std::move(options));
    }

    // Flattens the rail to one string per row, with "|" for a separator, so a single list
    // comparison covers content, order and grouping.
    QStringList rowItems() const
    {
        QStringList items;
        for (const QVariant &row : controller->railRows()) {
            const QVariantMap map = row.toMap();
            items << (map.value("type") == "separator" ? QStringLiteral("|") : map.value("item").toString());
        }
        return items;
    }
    // Returns the first row with this item, or an empty map. Values read from an empty map convert
    // to 0 or false, so a missing row looks like one without a badge.
    QVariantMap rowFor(const QString &item) const
    {
        for (const QVariant &row : controller->railRows()) {
            if (row.toMap().value("item") == item)
                return row.toMap();
        }
        return {};
    }
};

TEST(ConsoleController, RailRowsFollowTheEditionConnectorAndEditMode)
{
    ConsoleFixture f;
    // These are the lab tools in built-in order. The babysitter tool is absent because its feature
    // flag is not on in this fixture.
    const QStringList labs { "tool(\"dontGhost\")", "tool(\"eq\")", "tool(\"birthdays\")",
        "tool(\"keepTabs\")", "tool(\"chatterfold\")", "tool(\"workPersonal\")",
        "tool(\"textingAnalytics\")" };
    EXPECT_EQ(f.rowItems(),
        QStringList({ "messages", "|", "drafts", "scheduled", "automations", "|" }) + labs
            + QStringList({ "|", "vadivozArire", "history" }));
    EXPECT_EQ(f.rowFor("tool(\"textingAnalytics\")").value("title").toString(), "Analytics");
    EXPECT_EQ(f.rowFor("tool(\"textingAnalytics\")").value("help").toString(), "Texting Analytics");
    // Every row opens a pane under the name the row shows (a lab tool's short name).
    for (const QVariant &value : f.controller->railRows()) {
        const QVariantMap row = value.toMap();
        if (row.value("type") != "row")
            continue;
        SCOPED_TRACE(row.value("item").toString().toStdString());
        f.controller->select(row.value("item").toString());
        EXPECT_EQ(f.controller->paneTitle(), row.value("title").toString());
    }
    f.controller->select("messages");

    // Switching the connector off removes the drafts group and the closing style and history group
    // together with their separators, so no separator is left dangling.
    f.controller->setAiConnectorEnabled(false);
    EXPECT_EQ(f.rowItems(), QStringList({ "messages", "|" }) + labs);
    f.controller->setAiConnectorEnabled(true);

    // Edit mode takes the lab tools out of the rail rows, as they are then served by
    // labEditRows(). The closing group goes too, while the separator after automations stays.
    f.controller->rail()->setEditing(true);
    EXPECT_EQ(f.rowItems(), QStringList({ "messages", "|", "drafts", "scheduled", "automations", "|" }));
    // A hidden tool keeps its place in the edit list, so there are still seven rows and eq is
    // still the second, now with shown set to false.
    f.controller->setToolEnabled("eq", false);
    const QVariantList edit = f.controller->labEditRows();
    ASSERT_EQ(edit.size(), 7);
    EXPECT_EQ(edit[1].toMap().value("id").toString(), "eq");
    EXPECT_FALSE(edit[1].toMap().value("shown").toBool());

    // The edition is changed on the settings object, not through the controller, which has to pick
    // it up for its next rows.
    f.settings.setAppExperienceMode(AppExperienceMode::ChatterfoldOnly);
    f.controller->rail()->setEditing(false);
    EXPECT_EQ(f.rowItems(), QStringList({ "messages", "|", "tool(\"chatterfold\")" }));
}

TEST(ConsoleController, CountsAndMarksOfTheRail)
{
    ConsoleFixture f;
    // One draft of each sort: "a" is plain, "b" is scheduled and "c" is already sent. The drafts
    // and scheduled badges are therefore 1 each, and "c" counts in neither.
    f.drafts.publish({ draft("a"), draft("b", std::nullopt, QString("2026-03-05T15:07:00Z")),
        draft("c", QString("2026-03-01T00:00:00Z")) });
    f.automations.enabledCount = 2;
    f.automations.pendingApprovalCount = 1;
    emit f.automations.countsChanged();
    EXPECT_EQ(f.rowFor("drafts").value("badge").toInt(), 1);
    EXPECT_EQ(f.rowFor("scheduled").value("badge").toInt(), 1);
    // The badge adds the two counts, 2 enabled + 1 awaiting approval = 3.
    EXPECT_EQ(f.rowFor("automations").value("badge").toInt(), 3);
    EXPECT_TRUE(f.rowFor("automations").value("amber").toBool());

    f.settings.setImessageEnabled(true);
    f.imessageDown = true;
    EXPECT_TRUE(f.controller->settingsRow().value("attention").toBool());
    // The service is still down at this point. Turning iMessage off is enough to end the attention
    // mark.
    f.settings.setImessageEnabled(false);
    EXPECT_FALSE(f.controller->settingsRow().value("attention").toBool());
}

TEST(ConsoleController, SelectionRoutingHidingAndFeatureViews)
{
    ConsoleFixture f(true);
    f.controller->appeared();
    EXPECT_TRUE(f.windows.isEmpty()) << "the welcome window opens on a turn of its own";
    f.scheduler.runDue();
    EXPECT_EQ(f.windows, QStringList({ "onboarding" }));
    EXPECT_EQ(f.controller->selection(), "messages") << "written back on appear";
    EXPECT_EQ(f.features, QStringList({ "messages" })) << "reported once, by the change handler";

    f.controller->select("history");
    EXPECT_EQ(f.controller->pane(), "history");
    // History has no feature name of its own; it is reported as "messages".
    EXPECT_EQ(f.features.last(), "messages");
    f.controller->select("tool(\"eq\")");
    EXPECT_EQ(f.controller->pane(), "tool");
    EXPECT_EQ(f.controller->paneTitle(), "EQ");
    EXPECT_EQ(f.controller->brandImageName(), "zarvo-feature-eq-transparent");
    EXPECT_EQ(f.features.last(), "eq");

    // Hiding another tool leaves the pane; hiding the one on show returns to Messages.
    f.controller->setToolEnabled("birthdays", false);
    EXPECT_EQ(f.controller->selection(), "tool(\"eq\")");
    f.controller->setToolEnabled("eq", false);
    EXPECT_EQ(f.controller->selection(), "messages");

    f.controller->select("tool(\"babysitter\")");
    EXPECT_EQ(f.controller->pane(), "drafts") << "a tool held back by its flag shows the Drafts page";
    EXPECT_EQ(f.controller->selection(), "tool(\"babysitter\")") << "and the selection stays";

    // Drafts does not exist as a destination in the recap-only edition, so the change of edition
    // alone must move the selection to the chatterfold tool.
    f.controller->select("drafts");
    f.settings.setAppExperienceMode(AppExperienceMode::ChatterfoldOnly);
    EXPECT_EQ(f.controller->selection(), "tool(\"chatterfold\")");
    EXPECT_EQ(f.controller->pane(), "tool");
}

TEST(ConsoleController, DragReordersLiveAndSavesTheOrder)
{
    ConsoleFixture f;
    f.controller->dragEntered("eq"); // nothing dragged yet
    EXPECT_FALSE(f.defaults.value("labToolOrder").has_value());

    f.controller->setDraggingToolID("dontGhost");
    f.controller->dragEntered("dontGhost"); // over its own row
    EXPECT_FALSE(f.defaults.value("labToolOrder").has_value());
    // dontGhost starts at index 0 and birthdays at index 2, so the dragged tool lands at index 2
    // and the two before it move up. The order is stored during the hover, before dropped() is
    // called.
    f.controller->dragEntered("birthdays");
    EXPECT_EQ(f.defaults.value("labToolOrder")->toString(),
        "eq,birthdays,dontGhost,keepTabs,chatterfold,workPersonal,textingAnalytics");
    f.controller->dropped();
    EXPECT_TRUE(f.controller->draggingToolID().isEmpty());
    EXPECT_EQ(f.controller->labEditRows()[2].toMap().value("id").toString(), "dontGhost");
}

TEST(ConsoleController, AppearanceChoiceAndSupportLinks)
{
    ConsoleFixture f;
    EXPECT_EQ(f.controller->operatorAppearance(), "system");
    // An unknown stored value reads as "system" instead of being passed on.
    f.defaults.setValue("operatorAppearance", "sepia");
    EXPECT_EQ(f.controller->operatorAppearance(), "system");
    f.controller->setOperatorAppearance("dark");
    EXPECT_EQ(f.controller->operatorAppearance(), "dark");

    f.controller->openHelpAndSupport();
    f.controller->sendFeedback();
    f.controller->reportBug();
    EXPECT_FALSE(f.controller->aboutShown());
    // The spy is attached while the panel is closed, so it counts the changes of state from here
    // on: one for opening, one for dismissing. The second showAbout() call adds none.
    QSignalSpy about(f.controller.get(), &ConsoleController::aboutShownChanged);
    f.controller->showAbout();
    EXPECT_TRUE(f.controller->aboutShown());
    f.controller->showAbout(); // open already: brought to the front again, drawn once
    EXPECT_EQ(about.size(), 1);
    EXPECT_EQ(f.controller->aboutVersion(), "Version 1.4.2");
    f.controller->dismissAbout();
    EXPECT_FALSE(f.controller->aboutShown());
    EXPECT_EQ(about.size(), 2);
    ASSERT_EQ(f.opener.opened().size(), 3);
    EXPECT_EQ(f.opener.opened()[0].url, SiteURLs::withPath(SiteURLs::base(), "support.html"));
    // Full decoding is needed to compare with plain text, since the query keeps its
    // percent-encoding otherwise.
    EXPECT_EQ(
        QUrlQuery(f.opener.opened()[1].url).queryItemValue("subject", QUrl::FullyDecoded), "Zarvo feedback");
    EXPECT_EQ(QUrlQuery(f.opener.opened()[2].url).queryItemValue("subject", QUrl::FullyDecoded),
        "Zarvo bug report (1.4.2)");
    // The showAbout callback runs on both calls, unlike the change signal, because the second call
    // still has to bring the panel forward.
    EXPECT_EQ(f.aboutShown, 2);

    // The ampersand is the point of this subject: unless it is encoded, it would end the subject
    // value and begin another query item.
    const QUrl mail = ConsoleController::supportEmailURL("Zarvo bug report (1.2 & more)");
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), ConsoleController::supportAddress());
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), "Zarvo bug report (1.2 & more)");
}

} // namespace
} // namespace zarvo

#include "ConsoleControllerTest.moc"
