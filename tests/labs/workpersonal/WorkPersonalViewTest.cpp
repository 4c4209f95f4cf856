/*
 * Loads the real QML pane and sorter sheet over the fixture's models and works them by mouse and
 * key. Items are looked up by object name, and results are read from the store and the sorter as
 * well as from the screen. A model is put into the QML context before the page is loaded, and
 * queued jobs are run after an action that may start a load. Layout changes are waited for through
 * the polish step and animations through eventually(), since neither is finished when the
 * triggering call returns. Shading and colours are measured on grabbed images.
 */
#include "WorkPersonalLabFixture.h"

#include "design/ViewHarness.h"
#include "support/Eventually.h"
#include "support/ScopedReduceMotion.h"
#include "workpersonal/WorkPersonalKeys.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <functional>
#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::labtest;

namespace {

// Clicks at a position in the window rather than on the item itself, so the item must exist and
// already stand at its final place.
void click(QQuickWindow *window, QQuickItem *item)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, ViewHarness::centreOf(item));
}

class WorkPersonalViewTest : public ::testing::Test, protected LabFixture {
protected:
    void SetUp() override
    {
        // Four people are enough for the key test to file, skip, undo and still have one left for
        // the click that ends the walk.
        for (int i = 1; i <= 4; ++i)
            imessage.append(thread(QStringLiteral("imessage-%1").arg(i), Platform::IMessage, QStringLiteral("+1555000%1").arg(i),
                QStringLiteral("Person %1").arg(i)));
        pane->appear();
        run();
    }
    // Rebuilds the handle that SetUp() gave to person i; a person without a stored label reads as
    // Unknown.
    WorkPersonalLabel labelOf(int i) const
    {
        return store->personLabel(Platform::IMessage, QStringLiteral("+1555000%1").arg(i));
    }
    // The pane over the fixture's model, shown at its gallery size.
    bool showPane()
    {
        // The name must be in the context before loading, because the inline QML binds its model
        // to it on creation.
        harness.view().rootContext()->setContextProperty("paneModel", pane.get());
        QString error;
        const bool loaded = harness.loadInline(
            "import QtQuick\nimport Zarvo.WorkPersonal\nWorkPersonalView { width: 900; height: 1400; model: paneModel }", &error);
        // An ASSERT needs a function returning void, so a failure is only recorded here and the
        // callers stop the test on the returned value.
        EXPECT_TRUE(loaded) << error.toStdString();
        harness.view().resize(900, 1400);
        harness.show();
        return loaded;
    }
    // The sorter sheet alone over the pane's sorter, at its fixed size.
    bool showSorter()
    {
        // Points at the sorter inside the pane, so keys pressed in the sheet change the same
        // object the tests read.
        harness.view().rootContext()->setContextProperty("sorterModel", &pane->sorter());
        QString error;
        const bool loaded = harness.loadInline(
            "import QtQuick\nimport Zarvo.WorkPersonal\nWorkPersonalSortingModal { width: 760; height: 640; sorter: sorterModel }",
            &error);
        EXPECT_TRUE(loaded) << error.toStdString();
        harness.view().resize(760, 640);
        harness.show();
        return loaded;
    }
    // Filing brings up the next person, whose messages are loaded through the job queue, so the
    // jobs are run before the caller looks at the result.
    void press(Qt::Key key)
    {
        QTest::keyClick(&harness.view(), key);
        run();
    }

    // Being a member of the derived class, the harness is destroyed before the fixture base that
    // holds the pane, so the QML goes away while its models still exist.
    ViewHarness harness;
};

TEST_F(WorkPersonalViewTest, TheSorterSheetFilesByKeyAtItsRoot)
{
    pane->startSorting();
    // Ends the intro before the sheet is shown, so the test works on the terminal straight away.
    pane->sorter().finishIntro();
    ASSERT_TRUE(showSorter());
    // Key events go to the item with active focus, and the sheet handles its keys at the root.
    harness.root()->forceActiveFocus();
    run();

    QQuickItem *back = harness.find(QStringLiteral("sortingBackButton"));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isEnabled());
    press(Qt::Key_Backspace); // nothing to undo
    EXPECT_EQ(pane->sorter().current().value(QStringLiteral("id")).toString(), QStringLiteral("imessage-1"));

    // Each key acts on the person on top: Left files 1 as Work, Space skips 2 and Tab files 3 as
    // Business instead of moving the focus. Backspace then returns to 3 and clears the label, so X
    // can file the same person as Spam.
    press(Qt::Key_Left);
    EXPECT_EQ(labelOf(1), WorkPersonalLabel::Work);
    EXPECT_TRUE(back->isEnabled());
    press(Qt::Key_Space);
    EXPECT_TRUE(store->isUnsorted(WorkPersonalKeys::personKey(Platform::IMessage, QStringLiteral("+15550002"))));
    press(Qt::Key_Tab);
    EXPECT_EQ(labelOf(3), WorkPersonalLabel::Business);
    press(Qt::Key_Backspace);
    EXPECT_EQ(labelOf(3), WorkPersonalLabel::Unknown);
    press(Qt::Key_X);
    EXPECT_EQ(labelOf(3), WorkPersonalLabel::Spam);
    QQuickItem *feedback = harness.find(QStringLiteral("sorterFeedbackText"));
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->property("text").toString(), QStringLiteral("Marked Spam"));

    // A click on a legend row does what its key does.
    QQuickItem *personalRow = harness.find(QStringLiteral("sortingKeyRow_personal"));
    ASSERT_TRUE(personalRow);
    // Person 4 is the last in the queue, so this click also completes the walk.
    click(&harness.view(), personalRow);
    run();
    EXPECT_EQ(labelOf(4), WorkPersonalLabel::Personal);

    QQuickItem *complete = harness.find(QStringLiteral("sorterComplete"));
    ASSERT_TRUE(complete);
    EXPECT_TRUE(complete->isVisible());
    press(Qt::Key_Up); // the walk is over: keys file nothing
    EXPECT_EQ(labelOf(4), WorkPersonalLabel::Personal);
    // Escape still works after the end of the walk and closes the sheet in the model.
    press(Qt::Key_Escape);
    EXPECT_FALSE(pane->sorter().presented());
}

TEST_F(WorkPersonalViewTest, ThePaneShowsTheScheduleRowsOnlyWhileTheScheduleIsOn)
{
    ASSERT_TRUE(showPane());
    run();

    QQuickItem *weekdays = harness.find(QStringLiteral("weekdayRow"));
    ASSERT_TRUE(weekdays);
    // The row exists while the schedule is off and is merely hidden, so the same pointer can be
    // checked again after the switch.
    EXPECT_FALSE(weekdays->isVisible());
    store->setScheduleOn(true);
    // The row comes into the page's column at its next layout: click once it stands there.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&harness.view(), 10000));
    EXPECT_TRUE(weekdays->isVisible());
    // Days count from Sunday as 1, which makes 2 Monday. It is among the chosen days at the start,
    // so the first click removes it and the second puts it back.
    QQuickItem *monday = harness.find(QStringLiteral("weekday2"));
    ASSERT_TRUE(monday);
    click(&harness.view(), monday);
    EXPECT_FALSE(store->schedule().weekdays.contains(2));
    click(&harness.view(), monday);
    EXPECT_TRUE(store->schedule().weekdays.contains(2));

    EXPECT_TRUE(harness.find(QStringLiteral("contactRow_imessage-1")));
    // The AI row is likewise present but hidden, so it can be found and asked for its visibility.
    EXPECT_FALSE(harness.find(QStringLiteral("aiRow"))->isVisible()); // no key saved

    click(&harness.view(), harness.find(QStringLiteral("sortingStartButton")));
    run();
    EXPECT_TRUE(pane->sorter().presented());
    // The model reports the sheet as presented at once, while the sheet's item may turn up later
    // and is waited for.
    EXPECT_TRUE(eventually([&] { return harness.find(QStringLiteral("workPersonalSortingModal")) != nullptr; }));
}

TEST_F(WorkPersonalViewTest, TheTimeFieldsArePickersOverTheStoredMinutesAndThePaneTintsTheConsole)
{
    ASSERT_TRUE(showPane());
    store->setScheduleOn(true);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&harness.view(), 10000));

    const QColor canvas = harness.root()->property("color").value<QColor>();
    // Rules out a fully transparent canvas, for which the equality below would say little.
    EXPECT_GT(canvas.alphaF(), 0);
    EXPECT_EQ(harness.root()->property("detailBackground").value<QColor>(), canvas);

    struct Field {
        const char *objectName;
        // A function rather than a number, because the stored minute is read once before the edit
        // and again after it.
        std::function<int()> stored;
    };
    for (const Field &f : { Field { "scheduleTimeFrom", [&] { return store->schedule().startMinutes; } },
             Field { "scheduleTimeUntil", [&] { return store->schedule().endMinutes; } } }) {
        QQuickItem *field = harness.find(QString::fromLatin1(f.objectName));
        ASSERT_TRUE(field) << f.objectName;
        EXPECT_FALSE(field->property("showsDate").toBool());
        // The row's own label names the time; the box carries no second caption.
        EXPECT_FALSE(field->property("showsTitle").toBool());
        // Cutting the 12 characters of "scheduleTime" off the object name leaves "From" or
        // "Until", which is the expected title.
        EXPECT_EQ(field->property("title").toString(), QString::fromLatin1(f.objectName).mid(12));
        const QDateTime shown = field->property("selection").toDateTime();
        // The fields show the stored minute on the scheduler's current day, in local time, so date
        // and time are compared separately.
        EXPECT_EQ(shown.date(), scheduler.now().toLocalTime().date()) << f.objectName;
        EXPECT_EQ(shown.time().hour() * 60 + shown.time().minute(), f.stored()) << f.objectName;

        const QDateTime chosen(scheduler.now().toLocalTime().date(), QTime(18, 30), Qt::LocalTime);
        // Sends the picker's own signal with a chosen time, so no popup has to be opened. 18:30
        // must arrive in the store as 18 * 60 + 30 = 1110.
        ASSERT_TRUE(QMetaObject::invokeMethod(field, "edited", Q_ARG(QDateTime, chosen)));
        EXPECT_EQ(f.stored(), 1110) << f.objectName;
        // The selection is read again to show that the field follows the store after the edit.
        const QDateTime after = field->property("selection").toDateTime();
        EXPECT_EQ(after.time(), QTime(18, 30)) << f.objectName;
    }
}

// The boot intro plays at every opening of the sorter and the terminal fades in when it ends;
// with Reduce Motion on, the intro never plays and the terminal shows at once.
TEST_F(WorkPersonalViewTest, TheBootIntroPlaysOnlyWithFullMotion)
{
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduce motion" : "full motion");
        // Must be in force before startSorting(), which decides there whether the intro counts as
        // done. It lasts for one round of the loop.
        ScopedReduceMotion motion(reduce);
        pane->startSorting();
        EXPECT_EQ(pane->sorter().introDone(), reduce);
        ASSERT_TRUE(showSorter());
        // Looked up again in each round, because showSorter() loads the sheet anew and items from
        // the round before are not to be reused.
        QQuickItem *intro = harness.find(QStringLiteral("sorterIntroLoader"));
        QQuickItem *terminal = harness.find(QStringLiteral("sorterTerminal"));
        ASSERT_TRUE(intro && terminal);
        ASSERT_TRUE(harness.find(QStringLiteral("sorterGlass")));
        if (reduce) {
            EXPECT_FALSE(intro->property("active").toBool()) << "the intro never plays";
            EXPECT_EQ(terminal->opacity(), 1);
        } else {
            EXPECT_TRUE(intro->property("active").toBool());
            EXPECT_EQ(terminal->opacity(), 0);
            pane->sorter().finishIntro();
            EXPECT_FALSE(intro->property("active").toBool());
            // An opacity still below 1 straight after the intro ends tells a fade from a jump.
            EXPECT_LT(terminal->opacity(), 1) << "the terminal fades in";
            EXPECT_TRUE(eventually([&] { return terminal->opacity() == 1; }));
        }
        // Closes the walk so that the next round opens a new one under its own motion setting.
        pane->sorter().close();
    }
}

// With full motion, a confirmation fades in and out with its words kept while it fades, and the
// next person's card comes in animated; under Reduce Motion both change at once.
TEST_F(WorkPersonalViewTest, ConfirmationsAndTheNextPersonAnimateOnlyWithFullMotion)
{
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduce motion" : "full motion");
        ScopedReduceMotion motion(reduce);
        pane->startSorting();
        ASSERT_TRUE(showSorter());
        pane->sorter().finishIntro();
        QQuickItem *strip = harness.find(QStringLiteral("sorterFeedback"));
        QQuickItem *text = harness.find(QStringLiteral("sorterFeedbackText"));
        // Searched for as a plain QObject, since it is looked up for its running state and need
        // not be a visual item.
        QObject *advance = harness.root()->findChild<QObject *>(QStringLiteral("sorterAdvance"));
        ASSERT_TRUE(strip && text && advance);
        // On a finished walk apply() does nothing and there would be no confirmation to look at.
        // Each round files one person, so the second still starts with three of the four.
        ASSERT_FALSE(pane->sorter().complete());
        pane->sorter().apply(QStringLiteral("work"));
        const QString title = pane->sorter().feedbackTitle();
        ASSERT_FALSE(title.isEmpty());
        // The text item holds the words in a property of its own, which is what lets them outlast
        // the confirmation in the model.
        EXPECT_EQ(text->property("value").toString(), title);
        if (reduce) {
            EXPECT_EQ(strip->opacity(), 1);
            EXPECT_FALSE(advance->property("running").toBool());
        } else {
            EXPECT_TRUE(advance->property("running").toBool()) << "the next person comes in";
            EXPECT_LT(strip->opacity(), 1) << "fades in";
            EXPECT_TRUE(eventually([&] { return strip->opacity() == 1; }));
        }
        // Ends the confirmation in the model by moving the fixture's clock. The fade itself runs
        // in real time, which is why the strip is waited for below.
        scheduler.advance(WorkPersonalSorterModel::kFeedbackMs);
        EXPECT_FALSE(pane->sorter().feedbackShown());
        EXPECT_EQ(text->property("value").toString(), title) << "the words stay while the strip fades";
        // The strip must end up hidden as well as transparent.
        EXPECT_TRUE(eventually([&] { return strip->opacity() == 0 && !strip->isVisible(); }));
        pane->sorter().close();
    }
}

// The kit's glass and panel shading, measured on what they draw: the CRT darkens the edges and
// lays a faint bar on every third row; the panel's vignette leaves its centre clear and shades
// what lies far from it.
TEST(LumonKitDrawing, TheGlassShadesTheEdgesAndThePanelVignetteLeavesTheCentreClear)
{
    // A plain test with its own harness, as the drawing needs no pane or store.
    ViewHarness harness;
    QString error;
    // White surfaces make any shading show up as a loss of grey value. The glass fills the top
    // left 300 by 300, and the panel takes the 1200 by 900 below it.
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.WorkPersonal\n"
                                   "Item { width: 1200; height: 1200\n"
                                   "  Rectangle { width: 300; height: 300; color: \"white\"\n"
                                   "    LumonCRT { anchors.fill: parent; dark: true } }\n"
                                   "  LumonPanel { x: 0; y: 300; width: 1200; height: 900; dark: true; fill: \"white\" } }",
        &error))
        << error.toStdString();
    harness.view().resize(1200, 1200);
    harness.show();
    const QImage image = harness.grab();
    ASSERT_FALSE(image.isNull());
    // Weighs a pixel's colours into one value from 0 for black to 255 for white.
    const auto grey = [&](int x, int y) { return qGray(image.pixel(x, y)); };

    struct Darker {
        const char *what;
        QPoint darker;
        QPoint lighter;
        int atLeast;
    };
    // The edge pair shares row 151, so the bars cannot cause the difference. For the bars, 150 is
    // a multiple of three and 151 is not. The panel's centre is at 600 across and 300 + 450 = 750
    // down; the point at 20, 320 is 580 and 430 away from it, about 722 in a straight line and
    // well beyond 480.
    for (const Darker &c : { Darker { "the edge shading", { 4, 151 }, { 150, 151 }, 40 },
             Darker { "a scanline row against the row under it", { 150, 150 }, { 150, 151 }, 5 },
             Darker { "the vignette beyond 480 against the panel's centre", { 20, 320 }, { 600, 750 }, 20 } }) {
        EXPECT_GE(grey(c.lighter.x(), c.lighter.y()) - grey(c.darker.x(), c.darker.y()), c.atLeast) << c.what;
    }
    EXPECT_GE(grey(150, 151), 250) << "the middle of the glass is clear";
    EXPECT_GE(grey(600, 750), 250) << "within 80 of the panel's centre the vignette is clear";
}

} // namespace

namespace {

// The label pickers are drawn in the pane's colours: a dark box on the dark scheme, a light one
// on the light scheme, never the stock light grey block on a dark pane.
TEST_F(WorkPersonalViewTest, TheLabelPickersFollowTheScheme)
{
    ASSERT_TRUE(showPane());
    run();
    // Both schemes are set on the same loaded pane, so the picker has to follow a change and not
    // just start in the right colour.
    for (const auto &[mode, dark] : { std::pair { "dark", true }, std::pair { "light", false } }) {
        harness.setAppearance(QString::fromLatin1(mode));
        // The new colours must have reached the scene before the image is taken.
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&harness.view(), 10000));
        QQuickItem *picker = harness.find(QStringLiteral("labelPicker_imessage-1"));
        ASSERT_TRUE(picker);
        const QImage image = harness.grab();
        // Four units in from the left edge at half height lies inside the picker's box. The point
        // is mapped to the scene because the grabbed image covers the whole window.
        const QPointF inside = picker->mapToScene(QPointF(4, picker->height() / 2));
        // The gap between the limits 80 and 180 means that a middle grey fails under both schemes.
        const int grey = qGray(image.pixel(inside.toPoint()));
        if (dark)
            EXPECT_LT(grey, 80) << mode;
        else
            EXPECT_GT(grey, 180) << mode;
    }
}

} // namespace
