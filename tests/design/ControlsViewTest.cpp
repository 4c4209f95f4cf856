/*
 * Drives real Qt Quick controls with mouse, key and accessibility events in a window and checks
 * what they draw, expose and report. Each test loads an inline QML scene through the fixture,
 * finds items by objectName and acts on them. In most scenes an edit handler writes the new value
 * to a property of the root item, which the test reads back and to which the control is bound. The
 * scene must be loaded before any item is looked up or clicked. Theme is shared by the whole
 * process, so the fixture sets its motion and dark settings before each test.
 */
#include "design/Appearance.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"

#include "support/Eventually.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Real controls in an offscreen window, motion off so that every change is drawn at once.
class ControlsView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lets the tests read a position or opacity directly after a click, with no animation
        // still under way.
        Theme::instance()->setReduceMotion(true);
        Theme::instance()->setSystemDark(false);
    }
    // Runs after failed tests too, so reduced motion does not leak into whatever test runs next in
    // the process.
    void TearDown() override { Theme::instance()->setReduceMotion(false); }

    void load(const QByteArray &qml)
    {
        ASSERT_TRUE(harness.loadInline(qml)) << harness.lastError().toStdString();
        harness.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness.view()));
    }
    // A missing item is recorded as a failure but still returned as null. Tests that must not go
    // on without it add their own ASSERT.
    QQuickItem *item(const char *name)
    {
        QQuickItem *i = harness.find(QString::fromLatin1(name));
        EXPECT_NE(i, nullptr) << name;
        return i;
    }
    void click(QQuickItem *i)
    {
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(i));
    }
    static QString accessibleText(QQuickItem *i, QAccessible::Text which)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(i);
        // The fallback text differs from an empty string, so an item with no accessible interface
        // cannot pass where an empty description is expected.
        return iface ? iface->text(which) : QStringLiteral("<no interface>");
    }
    QVariant rootValue(const char *property) { return harness.root()->property(property); }

    // GoogleTest builds a new fixture object for each test, so no scene or window is carried over
    // from one test to another.
    ViewHarness harness;
};

TEST_F(ControlsView, ButtonPressDimsClicksOnceAndADisabledButtonIgnoresIt)
{
    load(R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 300; height: 60
    color: Appearance.palette.g100
    property int clicks: 0
    property int disabledClicks: 0
    DSButton { objectName: "primary"; x: 10; y: 10; text: "Approve"; variant: "primary"; onClicked: parent.clicks++ }
    DSButton { objectName: "off"; x: 150; y: 10; text: "Later"; enabled: false; onClicked: parent.disabledClicks++ }
}
)");
    QQuickItem *button = item("primary");
    const QPoint centre = ViewHarness::centreOf(button);
    QTest::mousePress(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    // Press and release are sent separately so that the dimmed state can be seen between them; a
    // plain click would already have ended it.
    ASSERT_TRUE(eventually([&] { return qFuzzyCompare(button->opacity(), 0.82); }));
    QTest::mouseRelease(&harness.view(), Qt::LeftButton, Qt::NoModifier, centre);
    // The count must be exactly 1: neither the press alone nor press and release together may
    // count twice.
    EXPECT_EQ(rootValue("clicks").toInt(), 1);
    EXPECT_DOUBLE_EQ(button->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(button->implicitHeight(), 30);

    QQuickItem *disabled = item("off");
    click(disabled);
    EXPECT_EQ(rootValue("disabledClicks").toInt(), 0);
    EXPECT_DOUBLE_EQ(disabled->opacity(), 0.45);
}

TEST_F(ControlsView, ColoursOfButtonsAndSegmentsInLightAndDark)
{
    load(R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 320; height: 90
    color: Appearance.palette.g100
    DSButton { objectName: "primary"; x: 10; y: 10; text: "Approve"; variant: "primary" }
    DSSegmentedControl {
        objectName: "segments"; x: 10; y: 50; width: 300
        options: ["a", "b"]; selection: "b"
        label: o => o === "a" ? "First" : "Second"
    }
}
)");
    QQuickItem *button = item("primary");
    QQuickItem *first = item("segment0");
    QQuickItem *second = item("segment1");
    struct Case {
        const char *mode;
        QRgb buttonFill, track, selectedSegment;
    };
    // The fills equal ink, g130 and g050 in the colour token table, in that order, for both
    // schemes.
    const Case cases[]
        = { { "light", 0xFF111317, 0xFFFAFBFC, 0xFFFFFFFF }, { "dark", 0xFFECEEF1, 0xFF1A1D22, 0xFF111316 } };
    for (const Case &c : cases) {
        harness.setAppearance(QString::fromLatin1(c.mode));
        // Grabbed after the appearance is set, so each round samples a frame of its own mode.
        const QImage image = harness.grab();
        // Inside the left padding of the button, and beside the segment titles.
        const QPointF inButton = button->mapToScene(QPointF(5, button->height() / 2));
        // Scene points serve directly as pixel coordinates, which holds while the grabbed image
        // has one pixel per point.
        EXPECT_EQ(image.pixel(inButton.toPoint()), c.buttonFill) << c.mode;
        EXPECT_EQ(image.pixel(first->mapToScene(QPointF(3, first->height() / 2)).toPoint()), c.track)
            << c.mode;
        EXPECT_EQ(
            image.pixel(second->mapToScene(QPointF(3, second->height() / 2)).toPoint()), c.selectedSegment)
            << c.mode;
    }
}

TEST_F(ControlsView, SegmentsSwitchChecksAndMenuWriteThroughTheCallersValue)
{
    load(R"(
import QtQuick
import Zarvo.Design
Column {
    width: 300
    property string span: "day"
    property bool on: false
    property bool checked: true
    property int disabledEdits: 0
    DSSegmentedControl {
        width: 300; options: ["day", "week"]; selection: parent.span
        onEdited: value => parent.span = value
    }
    DSSwitch { objectName: "switch"; label: "Sounds"; isOn: parent.on; onEdited: value => parent.on = value }
    DSSwitch { objectName: "disabledSwitch"; label: "Sounds"; isOn: false; enabled: false; onEdited: parent.disabledEdits++ }
    DSCheckbox { objectName: "check"; width: 300; title: "Receipts"; subtitle: "Shown to contacts"; isOn: parent.checked
                 onEdited: value => parent.checked = value }
    DSCheckbox { objectName: "disabledCheck"; width: 300; title: "Locked"; isOn: true; enabled: false; onEdited: parent.disabledEdits++ }
}
)");
    // Segments are numbered by their place in options, so segment1 is "week". The handler writes
    // span, and the selection follows through its binding.
    click(item("segment1"));
    EXPECT_EQ(rootValue("span").toString(), QStringLiteral("week"));
    EXPECT_EQ(accessibleText(item("segment1"), QAccessible::Description), QStringLiteral("Selected"));
    EXPECT_EQ(accessibleText(item("segment0"), QAccessible::Description), QString());
    click(item("segment1")); // pressing the selected segment changes nothing
    EXPECT_EQ(rootValue("span").toString(), QStringLiteral("week"));

    QQuickItem *sw = item("switch");
    QQuickItem *knob = item("switchKnob");
    EXPECT_DOUBLE_EQ(knob->x(), 3);
    click(sw);
    EXPECT_TRUE(rootValue("on").toBool());
    EXPECT_DOUBLE_EQ(knob->x(), 19);
    // This works only if the click left the isOn binding in place. A switch that assigned its own
    // isOn would break the binding, and the knob would stay at 19.
    harness.root()->setProperty("on", false); // a change from elsewhere moves the knob too
    EXPECT_DOUBLE_EQ(knob->x(), 3);

    click(item("check"));
    EXPECT_FALSE(rootValue("checked").toBool());
    click(item("disabledSwitch"));
    click(item("disabledCheck"));
    // Both disabled controls add to this one counter, so zero clears the two of them together.
    EXPECT_EQ(rootValue("disabledEdits").toInt(), 0);
    EXPECT_DOUBLE_EQ(item("disabledCheck")->opacity(), 0.55);
    EXPECT_DOUBLE_EQ(item("disabledSwitch")->opacity(), 0.55);

    // Accessible names and values (values folded into the description).
    EXPECT_EQ(accessibleText(item("check"), QAccessible::Name), QStringLiteral("Receipts"));
    // The click above turned the checkbox off. Its description is the bare value with a capital,
    // while the switch's is lower case and followed by a hint.
    EXPECT_EQ(accessibleText(item("check"), QAccessible::Description), QStringLiteral("Off"));
    EXPECT_EQ(accessibleText(item("disabledCheck"), QAccessible::Description), QStringLiteral("On"));
    EXPECT_EQ(accessibleText(sw, QAccessible::Name), QStringLiteral("Sounds"));
    // The switch reads "off" because the test set the root's property back to false after the
    // click.
    EXPECT_EQ(accessibleText(sw, QAccessible::Description), QStringLiteral("off; Toggles Sounds"));
    EXPECT_EQ(
        accessibleText(item("disabledSwitch"), QAccessible::Description), QStringLiteral("off; Disabled"));

    // A screen reader's actions edit the switch as a click does, each once; a disabled switch
    // takes none.
    struct Control {
        // The objectName of the enabled control, then the root property it writes, then the
        // objectName of its disabled counterpart.
        const char *name;
        const char *value;
        const char *disabled;
    };
    for (const Control &control : { Control { "switch", "on", "disabledSwitch" }, Control { "check", "checked", "disabledCheck" } }) {
        for (const QString &action :
            { QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction() }) {
            // The brackets build a std::string first; adding a plain literal to control.name would
            // be adding two pointers, which does not compile.
            SCOPED_TRACE(control.name + (" " + action.toStdString()));
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item(control.name));
            ASSERT_TRUE(iface && iface->actionInterface());
            ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action));
            // Read afresh in each round, as the action before it has flipped the value. An action
            // that edited twice would land back on this value and fail the check below.
            const bool before = rootValue(control.value).toBool();
            iface->actionInterface()->doAction(action);
            // Delivers whatever the action may have posted before the result is read.
            QCoreApplication::processEvents();
            EXPECT_EQ(rootValue(control.value).toBool(), !before);
            // The interface's own checked state must follow the value, not just the property the
            // handler wrote.
            EXPECT_EQ(iface->state().checked, !before);
            QAccessibleInterface *disabled = QAccessible::queryAccessibleInterface(item(control.disabled));
            ASSERT_TRUE(disabled && disabled->actionInterface());
            disabled->actionInterface()->doAction(action);
            QCoreApplication::processEvents();
            EXPECT_EQ(rootValue("disabledEdits").toInt(), 0);
        }
    }
}

// A segmented control left at its own width gives every segment the room its glyph and label
// need, the segments sharing it equally: none is clipped.
TEST_F(ControlsView, ASegmentedControlAtItsOwnWidthClipsNoSegment)
{
    load(R"(
import QtQuick
import Zarvo.Design
Item {
    width: 400; height: 60
    DSSegmentedControl {
        objectName: "choice"
        options: ["system", "light", "dark"]
        selection: "dark"
        label: function (option) { return option === "light" ? "Light" : option === "dark" ? "Dark" : "System" }
        icon: function (option) { return option === "light" ? "sun.max" : option === "dark" ? "moon" : "circle.lefthalf.filled" }
    }
}
)");
    QQuickItem *choice = item("choice");
    ASSERT_NE(choice, nullptr);
    qreal widest = 0;
    for (const char *name : { "segment0", "segment1", "segment2" }) {
        QQuickItem *segment = item(name);
        ASSERT_NE(segment, nullptr);
        // A segment narrower than its implicit width would have to cut its glyph or label.
        EXPECT_GE(segment->width(), segment->implicitWidth()) << name;
        widest = std::max(widest, segment->implicitWidth());
    }
    // The labels "System" and "Dark" differ in length, so equal widths show that the space is
    // shared and not sized per label.
    EXPECT_DOUBLE_EQ(item("segment0")->width(), item("segment2")->width());
    // Caps the spare room as well: if the widest segment needs 80, the control may be at most
    // 252.5 wide, so it cannot simply stretch over its parent's 400.
    EXPECT_LE(choice->width(), 6 + 3 * widest + 2 * 3 + 0.5);
}

TEST_F(ControlsView, StepperButtonsAndKeysStayInRange)
{
    load(R"(
import QtQuick
import Zarvo.Design
DSStepperField {
    width: 300; title: "Look back"; value: 11; from: 1; to: 12; suffix: "weeks"
    onEdited: v => value = v
}
)");
    // The value starts at 11, one step below the upper bound of 12, so a single step reaches the
    // limit.
    QQuickItem *plus = item("stepperPlus");
    QQuickItem *minus = item("stepperMinus");
    QQuickItem *valueText = item("stepperValue");
    EXPECT_EQ(valueText->property("text").toString(), QStringLiteral("11 weeks"));
    // Space goes to the item with focus, so the button must have it before the key is sent.
    plus->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Space);
    EXPECT_EQ(valueText->property("text").toString(), QStringLiteral("12 weeks"));
    EXPECT_FALSE(plus->isEnabled());
    // At 12 the button is disabled, so this click must leave the value where it is rather than
    // step to 13.
    click(plus);
    EXPECT_DOUBLE_EQ(harness.root()->property("value").toDouble(), 12);
    click(minus);
    EXPECT_DOUBLE_EQ(harness.root()->property("value").toDouble(), 11);
    // Setting the lower bound from outside must update both buttons, not only a step made by the
    // control itself.
    harness.root()->setProperty("value", 1);
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_TRUE(plus->isEnabled());
}

TEST_F(ControlsView, DateTimeFieldOpensItsPickerStepsWithKeysAndCloses)
{
    load(R"(
import QtQuick
import Zarvo.Design
Item {
    width: 320; height: 260
    property date when: new Date(2026, 0, 31, 15, 7)
    property int edits: 0
    DSDateTimeField {
        objectName: "field"; width: 300; title: "Send at"; selection: parent.when
        onEdited: value => { parent.when = value; parent.edits++ }
    }
}
)");
    QQuickItem *field = item("field");
    QQuickItem *box = item("dateTimeBox");
    // JavaScript months count from zero, so the 0 in the scene's date is January.
    EXPECT_EQ(item("dateTimeValue")->property("text").toString(), QStringLiteral("Jan 31, 3:07 PM"));
    EXPECT_EQ(item("dateTimeIcon")->property("symbol").toString(), QStringLiteral("clock"));
    click(box);
    ASSERT_TRUE(field->property("showingPicker").toBool());
    QQuickItem *picker = nullptr;
    // The picker may not exist yet on the first tries. item() would record a failure for each of
    // those, so the tree is searched directly.
    ASSERT_TRUE(eventually([&] {
        picker = harness.view().contentItem()->findChild<QQuickItem *>(QStringLiteral("dateTimePicker"));
        return picker && picker->isVisible();
    }));
    // The arrow keys act on the segment in focus, which is the month when the picker has just
    // taken focus.
    picker->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Up); // month: Jan 31 → Feb 28
    EXPECT_EQ(item("dateTimeValue")->property("text").toString(), QStringLiteral("Feb 28, 3:07 PM"));
    QTest::keyClick(&harness.view(), Qt::Key_Right);
    QTest::keyClick(&harness.view(), Qt::Key_Down); // day: Feb 28 → Feb 27
    EXPECT_EQ(item("dateTimeValue")->property("text").toString(), QStringLiteral("Feb 27, 3:07 PM"));
    // Up and Down each made one edit; Right only moved to the next segment and must not count.
    EXPECT_EQ(harness.root()->property("edits").toInt(), 2);
    click(box); // a second press closes it and keeps the changes
    EXPECT_FALSE(field->property("showingPicker").toBool());
    EXPECT_EQ(item("dateTimeValue")->property("text").toString(), QStringLiteral("Feb 27, 3:07 PM"));

    field->setProperty("showsTime", false);
    EXPECT_EQ(item("dateTimeIcon")->property("symbol").toString(), QStringLiteral("calendar"));
    // Without the time, the year takes its place in the text.
    EXPECT_EQ(item("dateTimeValue")->property("text").toString(), QStringLiteral("Feb 27, 2026"));
}

// A caller that labels the field itself hides the caption: the box shrinks to the value alone, and
// the title still names it to assistive technology.
TEST_F(ControlsView, DateTimeFieldWithoutItsTitleDropsTheCaptionAndShrinks)
{
    load(R"(
import QtQuick
import Zarvo.Design
Column {
    width: 320; height: 200
    spacing: 10
    DSDateTimeField { objectName: "captioned"; title: "From"; showsDate: false; selection: new Date(2026, 0, 31, 9, 0) }
    DSDateTimeField { objectName: "bare"; title: "From"; showsTitle: false; showsDate: false; selection: new Date(2026, 0, 31, 9, 0) }
}
)");
    QQuickItem *captioned = item("captioned");
    QQuickItem *bare = item("bare");
    ASSERT_TRUE(captioned && bare);
    // Both fields contain parts with the same object names, so a part has to be looked up inside
    // its own field and not in the whole scene.
    const auto part = [](QQuickItem *field, const char *name) {
        return field->findChild<QQuickItem *>(QString::fromLatin1(name));
    };
    EXPECT_TRUE(captioned->property("showsTitle").toBool());
    EXPECT_TRUE(part(captioned, "dateTimeCaption")->isVisible());
    EXPECT_FALSE(part(bare, "dateTimeCaption")->isVisible());
    EXPECT_FALSE(part(bare, "dateTimeValue")->property("text").toString().isEmpty());
    // Hiding the caption must not change how the value itself is written.
    EXPECT_EQ(part(bare, "dateTimeValue")->property("text"), part(captioned, "dateTimeValue")->property("text"));
    EXPECT_LT(bare->height(), captioned->height());
    EXPECT_GT(bare->height(), part(bare, "dateTimeValue")->height());
    // The title is still the accessible name, although nothing on screen shows it here.
    EXPECT_EQ(accessibleText(part(bare, "dateTimeBox"), QAccessible::Name), QStringLiteral("From"));

    bare->setProperty("showsTitle", true); // the caption comes back, and the box grows to hold it
    EXPECT_TRUE(part(bare, "dateTimeCaption")->isVisible());
    // The caption's visibility changes at once, but the height may only settle in a later layout
    // pass, so it is polled.
    EXPECT_TRUE(eventually([&] { return bare->height() == captioned->height(); })) << bare->height();
}

// In a row that gives them no width of their own (as the settings and tool screens place them), the
// captioned fields are as wide as their texts: the value shows whole, not elided away.
TEST_F(ControlsView, CaptionedFieldsInARowShowTheirWholeValue)
{
    load(R"(
import QtQuick
import QtQuick.Layouts
import Zarvo.Design
Item {
    id: page
    width: 600; height: 160
    // The card is shown, and its values arrive, after the first layout (as a settings section's
    // rows are when the section opens).
    property string caption: ""
    Rectangle {
        width: parent.width
        implicitHeight: column.implicitHeight + 28
        visible: page.caption.length > 0
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 14
            RowLayout {
                DSDateTimeField { title: page.caption; showsDate: false; selection: new Date(2026, 0, 31, 22, 0) }
                DSMenuPicker {
                    title: page.caption; options: ["full"]; selection: "full"
                    label: o => page.caption.length > 0 ? "Name and message" : ""
                }
            }
        }
    }
}
)");
    // This one change shows the card, sets both titles and turns the menu's label from empty into
    // text. The fields must therefore widen from what they measured while empty.
    harness.root()->setProperty("caption", QStringLiteral("From"));
    for (const char *name : { "dateTimeValue", "menuPickerValue" }) {
        QQuickItem *value = item(name);
        ASSERT_NE(value, nullptr);
        EXPECT_FALSE(value->property("text").toString().isEmpty()) << name;
        // At its implicit width or more the text fits whole; the truncated check below confirms
        // that nothing was elided.
        EXPECT_GE(value->width(), value->implicitWidth()) << name;
        EXPECT_FALSE(value->property("truncated").toBool()) << name;
    }
}

// Digits typed into the picker set the segment in focus and move on once it is complete.
TEST_F(ControlsView, DateTimePickerTakesTypedDigits)
{
    load(R"(
import QtQuick
import Zarvo.Design
Item {
    width: 320; height: 120
    property date when: new Date(2026, 0, 31, 15, 7)
    DSCompactDatePicker {
        objectName: "picker"; date: parent.when
        onEdited: value => parent.when = value
    }
}
)");
    // Sends the keys one at a time to whatever has focus, so the picker must hold it, and each key
    // lands in the segment the earlier keys moved on to.
    const auto type = [&](const char *keys) {
        for (const char *k = keys; *k; ++k)
            QTest::keyClick(&harness.view(), *k);
    };
    QQuickItem *picker = item("picker");
    picker->forceActiveFocus();
    ASSERT_TRUE(picker->hasActiveFocus());
    type("3"); // month: March, on to the day
    type("1"); // day: 1, waiting for a second digit
    // The segment shows the digit as typed while it waits for a second one. findChild without a
    // name takes the first item it finds inside the segment, which must be the one with the text.
    EXPECT_EQ(item("dateSegment_day")->findChild<QQuickItem *>()->property("text").toString(), QStringLiteral("1"));
    type("4"); // day: 14, on to the year
    type("2027"); // year, on to the hour
    type("9"); // hour: 9 in the afternoon, on to the minutes
    // After the 3 the minutes wait, since 30 to 39 are still possible; the 0 completes them, and
    // the "a" reaches the AM/PM segment.
    type("30a"); // minutes, then the morning
    const QDateTime when = harness.root()->property("when").toDateTime();
    // The 9 typed in the afternoon meant 21:00, and the final "a" brings it back to 09:30 on the
    // same day.
    EXPECT_EQ(when, QDateTime(QDate(2027, 3, 14), QTime(9, 30)));
}

TEST_F(ControlsView, MenuPickerOpensAMenuAndReportsTheChosenOption)
{
    load(R"(
import QtQuick
import Zarvo.Design
Item {
    width: 320; height: 240
    property string model: "b"
    DSMenuPicker {
        objectName: "picker"; width: 300; title: "Model"; options: ["a", "b", "c"]; selection: parent.model
        label: o => "Option " + o
        onEdited: value => parent.model = value
    }
}
)");
    EXPECT_EQ(item("menuPickerValue")->property("text").toString(), QStringLiteral("Option b"));
    click(item("menuPickerTrigger"));
    QQuickItem *third = nullptr;
    ASSERT_TRUE(eventually([&] {
        third = harness.find(QStringLiteral("menuPickerItem2"));
        // An entry can be found before it has been laid out. Waiting for a real width makes sure
        // that the click aims at its final centre.
        return third && third->isVisible() && third->width() > 0;
    }));
    click(third);
    EXPECT_EQ(rootValue("model").toString(), QStringLiteral("c"));
    EXPECT_EQ(item("menuPickerValue")->property("text").toString(), QStringLiteral("Option c"));
    // The menu may still be closing after the value has changed, so its state is polled.
    ASSERT_TRUE(eventually([&] { return !item("picker")->property("menuOpen").toBool(); }));
}

TEST_F(ControlsView, HairlinesAndInputsKeepInsideTheirBounds)
{
    load(R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 260; height: 120
    color: "#FF0000"
    DSHairline { x: 10; y: 10; width: 100; height: 40; radius: 0; lineColor: "#0000FF" }
    DSTextField { objectName: "field"; x: 10; y: 60; width: 200; text: "Search" }
}
)");
    // Row 30 crosses the middle of the hairline box, which spans rows 10 to 49, so only its left
    // and right edges can colour this row.
    const QImage image = harness.grab();
    EXPECT_EQ(image.pixel(9, 30), 0xFFFF0000u); // just outside: untouched
    EXPECT_EQ(image.pixel(10, 30), 0xFF0000FFu); // the first column inside is the line
    EXPECT_EQ(image.pixel(11, 30), 0xFFFF0000u); // one point wide
    // The last column inside the box: 10 + 100 - 1 = 109. The line is drawn within the width, and
    // column 110 stays red.
    EXPECT_EQ(image.pixel(109, 30), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(110, 30), 0xFFFF0000u);
    QQuickItem *field = item("field");
    // The height is the text's content height plus 16, so it follows the font instead of being
    // fixed.
    EXPECT_DOUBLE_EQ(field->height(), field->property("contentHeight").toDouble() + 16);
}

TEST_F(ControlsView, ReduceMotionAppliesChangesAtOnceAndAnimatesAgainWhenOff)
{
    load(R"(
import QtQuick
import Zarvo.Design
DSSwitch { label: "Sounds"; isOn: false }
)");
    QQuickItem *knob = item("switchKnob");
    harness.root()->setProperty("isOn", true);
    EXPECT_DOUBLE_EQ(knob->x(), 19);
    // Switched in the middle of the test, so the same knob is seen first jumping and then
    // animating.
    Theme::instance()->setReduceMotion(false);
    harness.root()->setProperty("isOn", false);
    // Read straight after the change, with no event processing between, so the animation has had
    // no time to finish. Waiting first could find the knob already at 3.
    EXPECT_GT(knob->x(), 3); // on its way
    ASSERT_TRUE(eventually([&] { return qFuzzyCompare(knob->x(), 3.0); }));
}

} // namespace
} // namespace zarvo
