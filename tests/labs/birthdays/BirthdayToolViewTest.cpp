/*
 * Drives the birthday screens as a user would, by loading their QML in a window, clicking, and
 * reading back item properties. A scripted controller stands at the bottom: a test sets its state,
 * the real model passes that on, and the items are then looked up by object name. Whatever the QML
 * refers to by name must be put in the context before it is loaded. Changes that may settle later
 * are awaited with a polling helper, while others are checked at once.
 */
#include "labs/birthdays/BirthdayToolModel.h"

#include "ScriptedBirthdayController.h"

#include "design/Theme.h"
#include "permissions/FullDiskAccessGate.h"
#include "design/ViewHarness.h"

#include "support/AccessGateCases.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QColor>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using GeneratorState = BirthdayGeneratorController::State;

// Depth-first search through the visual tree, returning the first match and testing the item
// itself before its children. A null start or a missing name gives null, so callers check before
// they dereference.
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

// Gathers matches in the same order as findIn but goes on below a match, so nested items with the
// same name are counted too. A null start gives an empty list.
QList<QQuickItem *> allNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> out;
    if (!item)
        return out;
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        out << allNamed(child, name);
    return out;
}

// The dates fit the fixture's clock: 14 June 2026 is a Sunday, four days after the 10 June on
// which the scheduler starts. Pinned puts a row among the approved ones, suggested among the
// suggestions.
UpcomingBirthday toolRow(const QString &name, bool pinned, bool suggested, qint64 daysUntil = 4)
{
    UpcomingBirthday r;
    r.name = name;
    r.birthday = "06-14";
    r.nextOccurrence = "2026-06-14";
    r.daysUntil = daysUntil;
    r.weekday = "Sunday";
    r.bestHandle = "+1555" + name;
    r.pinned = pinned;
    r.suggested = suggested;
    r.reasons = { "One", "Two", "Three", "Four" };
    return r;
}

// The Birthday Texts screen over a scripted controller, on virtual time in a temporary home.
struct ScreenFixture {
    // Members are destroyed in reverse order, so the window goes before the model it shows, and
    // the model before the controller and scheduler it holds pointers to. Keep this order when
    // adding members.
    TempHome home;
    VirtualScheduler scheduler { QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC) };
    test::ScriptedController controller;
    std::unique_ptr<BirthdayToolModel> model;
    ViewHarness harness;

    ScreenFixture()
    {
        Theme::instance()->setReduceMotion(true);
        BirthdayToolModel::Dependencies d;
        d.controller = &controller;
        d.scheduler = &scheduler;
        // Snoozes are kept under this fixture's temporary home, so one test's dismissals do not
        // reach another's.
        d.dismissalsPath = home.file(".orrin-mcp/birthday-gap-dismissals.json");
        model = std::make_unique<BirthdayToolModel>(std::move(d));
        // The default QML binds to toolModel by name, so the property has to exist before load is
        // called.
        harness.view().rootContext()->setContextProperty("toolModel", model.get());
    }
    // Can be called again on the same fixture to build a fresh screen over the same model. The
    // text passed in needs no imports, as they are put in front here.
    bool load(const QByteArray &qml = "BirthdayToolView { width: 900; height: 1400; model: toolModel }")
    {
        QString error;
        const bool ok = harness.loadInline("import QtQuick\nimport Zarvo.Birthdays\n" + qml, &error);
        // The fatal form of this check works only in functions returning void, so the failure is
        // recorded here and the result is handed back for the caller to stop on.
        EXPECT_TRUE(ok) << error.toStdString();
        harness.view().resize(900, 1400);
        harness.show();
        return ok;
    }
    // Searches anew at each call, so it finds the current items after the screen has been rebuilt.
    // Pointers kept from before a rebuild should not be used.
    QQuickItem *item(const QString &name) const { return findIn(harness.root(), name); }
    void click(QQuickItem *target)
    {
        // Stops this helper alone when the target is null; the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(target);
        // The event goes to the window at the target's centre, so the item must be laid out and
        // not covered there to receive it.
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(target));
    }
};

TEST(BirthdayToolView, ShowsTheLoadingRowTheErrorTextAndTheEmptyCard)
{
    ScreenFixture f;
    ASSERT_TRUE(f.load());
    // Shown idle, the screen starts its 30-day load at once.
    EXPECT_EQ(f.controller.loads.size(), 1);
    EXPECT_TRUE(f.item("birthdayLoadingRow")->isVisible());
    EXPECT_FALSE(f.item("birthdayRefresh")->isVisible());

    // No result is passed, so the controller drops any it had; the text expected below is the
    // controller's fixed failure reason.
    f.controller.set(GeneratorState::Failed);
    EXPECT_TRUE(f.item("birthdayErrorCard")->isVisible());
    EXPECT_EQ(f.item("birthdayErrorText")->property("text").toString(), "broken");

    BirthdayListResult empty;
    empty.windowDays = 30;
    f.controller.set(GeneratorState::Loaded, empty);
    EXPECT_TRUE(f.item("birthdayEmptyState")->isVisible());
    EXPECT_FALSE(f.item("approvedSection")->isVisible());
    EXPECT_FALSE(f.item("birthdaySignalsBanner")->isVisible());
}

TEST(BirthdayToolView, SuggestionTriageSnoozesAndTheResetBringsItBack)
{
    ScreenFixture f;
    BirthdayListResult result;
    result.windowDays = 30;
    // One row for each section: Ann is approved and Sam suggested. With a single suggestion,
    // snoozing it must make the whole section disappear.
    result.upcoming = { toolRow("Ann", true, false), toolRow("Sam", false, true) };
    f.controller.set(GeneratorState::Loaded, result);
    ASSERT_TRUE(f.load());
    EXPECT_TRUE(f.item("approvedSection")->isVisible());
    ASSERT_TRUE(f.item("suggestionsSection")->isVisible());
    // Only the first three reasons are shown.
    QQuickItem *card = f.item("suggestionRow_Sam");
    ASSERT_TRUE(card);
    EXPECT_FALSE(f.item("showRemindersAgain")->isVisible());

    f.click(findIn(card, "suggestionLater"));
    EXPECT_TRUE(eventually([&] { return !f.item("suggestionsSection")->isVisible(); }));
    // The way back is offered only after something was snoozed; it was hidden before the click and
    // must be hidden again after the reset.
    EXPECT_TRUE(f.item("showRemindersAgain")->isVisible());
    f.click(f.item("showRemindersAgain"));
    EXPECT_TRUE(eventually([&] { return f.item("suggestionsSection")->isVisible(); }));
    EXPECT_FALSE(f.item("showRemindersAgain")->isVisible());
}

TEST(BirthdayToolView, TheDateFieldTellsHowItReadsTheText)
{
    ScreenFixture f;
    // The field is loaded on its own, without the screen around it, so the harness root is the
    // field itself and its text can be set directly.
    ASSERT_TRUE(f.load("PixelDateEntryField { tool: toolModel; accessibleLabel: \"Birthday for Jo\"; onEdited: (t) => text = t }"));
    QQuickItem *line = f.item("dateEntryInterpretation");
    ASSERT_TRUE(line);
    struct Case {
        const char *typed;
        bool shown;
        QString text;
    };
    const Case cases[] = {
        { "", false, "" },
        { "   ", false, "" },
        { "June 14", true, QString::fromUtf8("\u2192 June 14") },
        { "1990-06-14", true, QString::fromUtf8("\u2192 June 14, 1990") },
        { "13/40", true, "Try June 14, 6/14/90, or 1990-06-14." },
    };
    for (const Case &c : cases) {
        f.harness.root()->setProperty("text", QString::fromUtf8(c.typed));
        EXPECT_EQ(line->isVisible(), c.shown) << c.typed;
        // While the line is hidden its text has no meaning, so it is compared only in the visible
        // cases.
        if (c.shown) {
            EXPECT_EQ(line->property("text").toString(), c.text) << c.typed;
        }
    }
}

TEST(BirthdayToolView, TheCalendarGridHasItsLeadingBlanksAndMarksApprovedDays)
{
    ScreenFixture f;
    BirthdayListResult result;
    result.windowDays = 366;
    UpcomingBirthday ann = toolRow("Ann Lee", true, false);
    UpcomingBirthday bo = toolRow("Bo", true, false);
    // The same day written with and without a year; both must land on 1 August.
    bo.birthday = "1990-08-01";
    UpcomingBirthday cy = toolRow("Cy", true, false);
    cy.birthday = "08-01";
    result.upcoming = { ann, bo, cy };
    f.controller.set(GeneratorState::Loaded, result);
    ASSERT_TRUE(f.load());
    f.model->setViewMode(1);
    // A load request leaves the scripted controller in Loading until a test moves it on. Setting
    // Loaded again after the mode switch makes the rows available to the calendar.
    f.controller.set(GeneratorState::Loaded, result);
    ASSERT_TRUE(eventually([&] { return f.item("birthdayCalendar")->isVisible(); }));
    // June 2026 starts on a Monday: one blank.
    EXPECT_EQ(allNamed(f.harness.root(), "calendarBlank").size(), 1);
    QQuickItem *fourteenth = f.item("calendarDay_14");
    ASSERT_TRUE(fourteenth);
    // A day with one person shows the first name, so Ann Lee becomes Ann.
    EXPECT_EQ(fourteenth->property("modelData").toMap().value("line"), "Ann");
    // August 2026 starts on a Saturday: six blanks; two people on the 1st.
    f.click(f.item("calendarNext"));
    f.click(f.item("calendarNext"));
    // July 2026 starts on a Wednesday and has three blanks, so a count of six tells that the
    // second click has taken effect.
    ASSERT_TRUE(eventually([&] { return allNamed(f.harness.root(), "calendarBlank").size() == 6; }));
    // With two people the cell shows a count instead of a name, and the label lists the first
    // names after the day number.
    const QVariantMap first = f.item("calendarDay_1")->property("modelData").toMap();
    EXPECT_EQ(first.value("line"), QString::fromUtf8("2 \U0001F382"));
    EXPECT_EQ(first.value("label"), "1: Bo, Cy");
}

// The pixel colours are those of the window the screen is shown in (the app's chosen appearance,
// the gallery's pass), not the desktop's, down to nested items, also when the window's scheme
// changes while shown; a washed card's face is opaque, so its hard shadow never shows through.
TEST(BirthdayToolView, TakesTheSchemeOfItsWindowAndWashedCardsAreOpaque)
{
    struct Case {
        const char *mode;
        const char *canvas;
        const char *ink2;
        const char *paper;
        const char *otherMode;
        const char *otherCanvas;
    };
    // Each mode is paired with the other one's canvas, so the loop covers opening in both schemes
    // and switching in both directions.
    for (const Case c : { Case { "light", "#EEEFE9", "#40413B", "#F7F6F1", "dark", "#17181D" },
             Case { "dark", "#17181D", "#BFC2CC", "#22242C", "light", "#EEEFE9" } }) {
        SCOPED_TRACE(c.mode);
        ScreenFixture f;
        BirthdayListResult result;
        result.windowDays = 30;
        // Unavailable signals bring up the banner, which is the washed card examined below.
        result.signalsAvailable = false;
        result.upcoming = { toolRow("Ann", true, false) };
        f.controller.set(GeneratorState::Loaded, result);
        // Set before loading, so the first colours read already belong to this scheme.
        f.harness.setAppearance(QString::fromLatin1(c.mode));
        ASSERT_TRUE(f.load());
        QQuickItem *root = f.harness.root();
        EXPECT_EQ(root->property("detailBackground").value<QColor>(), QColor(c.canvas));
        EXPECT_EQ(f.item("birthdayErrorText")->property("color").value<QColor>(), QColor(c.ink2));

        QQuickItem *banner = f.item("birthdaySignalsBanner");
        ASSERT_TRUE(banner && banner->isVisible());
        QQuickItem *face = findIn(banner, "pixelCardFace");
        ASSERT_TRUE(face);
        const QColor fill = face->property("color").value<QColor>();
        // Full opacity together with a colour other than plain paper means the tint was blended
        // into the paper, not laid over it as a see-through fill.
        EXPECT_EQ(fill.alpha(), 255);
        EXPECT_NE(fill, QColor(c.paper)) << "the wash is laid on the paper";
        QQuickItem *rowFace = findIn(f.item("birthdayRow_Ann"), "pixelCardFace");
        ASSERT_TRUE(rowFace);
        EXPECT_EQ(rowFace->property("color").value<QColor>(), QColor(c.paper));

        // The items found earlier are kept and read again, which shows that the scheme change
        // reaches the existing items without a reload.
        f.harness.setAppearance(QString::fromLatin1(c.otherMode));
        EXPECT_EQ(root->property("detailBackground").value<QColor>(), QColor(c.otherCanvas));
        EXPECT_NE(rowFace->property("color").value<QColor>(), QColor(c.paper));
    }
}

// The access card stands over the header only while the Messages database is there but not
// readable by this account.
TEST(BirthdayToolView, TheAccessCardStandsAboveTheHeaderOnlyForAnUnreadableDatabase)
{
    for (const test::AccessGateCase &c : test::kAccessGateCases) {
        SCOPED_TRACE(c.name);
        ScreenFixture f;
        const QString database = f.home.file("Library/Messages/chat.db");
        // The probe gets a function that ignores its argument and answers with the case's outcome,
        // so the gate's verdict is set by the table.
        FullDiskAccessGate gate(QStringLiteral("Birthday Texts"),
            ChatDbProbe { database, [&](const QByteArray &) { return c.openError; } });
        f.harness.view().rootContext()->setContextProperty("gateUnderTest", &gate);
        ASSERT_TRUE(f.load("BirthdayToolView { width: 900; height: 1400; model: toolModel; accessGate: gateUnderTest }"));
        QQuickItem *card = f.item("birthdayAccessCard");
        ASSERT_TRUE(card);
        // Waits for a verdict first; a check made while access is still unknown could pass for a
        // hidden card without proving anything.
        ASSERT_TRUE(eventually([&] { return gate.access() != ChatDbAccessState::unknown; }));
        EXPECT_EQ(card->isVisible(), c.shown);
        if (c.shown) {
            // Scene coordinates are used because the two items may have different parents. The
            // card's bottom must end at least 14 above the header's top, with half a unit allowed
            // for fractional layout: for a header at 214, it may reach 200.5.
            EXPECT_TRUE(eventually([&] {
                return card->mapToScene({}).y() + card->height() <= f.item("birthdayHeader")->mapToScene({}).y() - 14 + 0.5;
            }));
        }
    }
}

// The console builds the screen anew at each visit: the new screen opens on a first visit's
// window and mode over the same model.
TEST(BirthdayToolView, ANewScreenStartsOnTheFirstWindowAndMode)
{
    ScreenFixture f;
    ASSERT_TRUE(f.load());
    // Switching to the calendar also moves the window choice to 2. Together with the open manual
    // add form, this leaves the model away from its starting values.
    f.model->setViewMode(1);
    EXPECT_EQ(f.model->windowChoice(), 2);
    BirthdayListResult year;
    year.windowDays = 366;
    f.controller.set(GeneratorState::Loaded, year);
    f.model->setShowManualAdd(true);

    // Counted after the mode switch, so loads caused by the switch are not taken for the new
    // screen's own.
    const qsizetype loads = f.controller.loads.size();
    ASSERT_TRUE(f.load());
    EXPECT_EQ(f.model->viewMode(), 0);
    EXPECT_EQ(f.model->windowChoice(), 0);
    EXPECT_FALSE(f.model->showManualAdd());
    // Exactly one more load, checked fatally so that the entry read next is the one the new screen
    // asked for.
    ASSERT_EQ(f.controller.loads.size(), loads + 1);
    EXPECT_EQ(f.controller.loads.last(), (std::pair<int, bool> { 30, false }));
    // The pickers are read as well as the model, since a control could keep showing an old choice.
    EXPECT_EQ(f.item("birthdayWindowPicker")->property("selection").toInt(), 0);
    EXPECT_EQ(f.item("birthdayModePicker")->property("selection").toInt(), 0);
}

TEST(BirthdayIntroView, ReturnContinuesOnceAndNotNowCancels)
{
    TempHome home;
    ViewHarness harness;
    QString error;
    // The actions object holds two plain functions that count into properties of the root, where
    // the test can read them.
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.Birthdays\n"
                                   "BirthdayIntroView { width: 640; height: 520\n"
                                   "  property int continued: 0; property int cancelled: 0\n"
                                   "  actions: ({ onContinue: () => continued++, onCancel: () => cancelled++ }) }",
        &error))
        << error.toStdString();
    harness.show();
    QQuickItem *root = harness.root();
    // Key events go to the item with focus, so the view must have it before Return is sent.
    root->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(root->property("continued").toInt(), 1);
    EXPECT_EQ(root->property("cancelled").toInt(), 0);
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(harness.find("birthdayIntroNotNow")));
    EXPECT_EQ(root->property("cancelled").toInt(), 1);
    // Still one: cancelling must not continue as well, and the earlier Return must not fire twice.
    EXPECT_EQ(root->property("continued").toInt(), 1);
}

} // namespace
} // namespace zarvo
