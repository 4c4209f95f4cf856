#include "WorkPersonalLabFixture.h"

#include "design/ViewHarness.h"
#include "support/Eventually.h"
#include "workpersonal/WorkPersonalKeys.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::labtest;

namespace {

void click(QQuickWindow *window, QQuickItem *item)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, ViewHarness::centreOf(item));
}

class WorkPersonalViewTest : public ::testing::Test, protected LabFixture {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 4; ++i)
            imessage.append(thread(QStringLiteral("imessage-%1").arg(i), Platform::IMessage, QStringLiteral("+1555000%1").arg(i),
                QStringLiteral("Person %1").arg(i)));
        pane->appear();
        run();
    }
    WorkPersonalLabel labelOf(int i) const
    {
        return store->personLabel(Platform::IMessage, QStringLiteral("+1555000%1").arg(i));
    }
    void press(Qt::Key key)
    {
        QTest::keyClick(&harness.view(), key);
        run();
    }

    ViewHarness harness;
};

TEST_F(WorkPersonalViewTest, TheSorterSheetFilesByKeyAtItsRoot)
{
    pane->startSorting(true);
    harness.view().rootContext()->setContextProperty("sorterModel", &pane->sorter());
    QString error;
    ASSERT_TRUE(harness.loadInline(
        "import QtQuick\nimport Zarvo.WorkPersonal\nWorkPersonalSortingModal { width: 760; height: 640; sorter: sorterModel }",
        &error))
        << error.toStdString();
    harness.view().resize(760, 640);
    harness.show();
    harness.root()->forceActiveFocus();
    run();

    QQuickItem *back = harness.find(QStringLiteral("sortingBackButton"));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isEnabled());
    press(Qt::Key_Backspace); // nothing to undo
    EXPECT_EQ(pane->sorter().current().value(QStringLiteral("id")).toString(), QStringLiteral("imessage-1"));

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
    click(&harness.view(), personalRow);
    run();
    EXPECT_EQ(labelOf(4), WorkPersonalLabel::Personal);

    QQuickItem *complete = harness.find(QStringLiteral("sorterComplete"));
    ASSERT_TRUE(complete);
    EXPECT_TRUE(complete->isVisible());
    press(Qt::Key_Up); // the walk is over: keys file nothing
    EXPECT_EQ(labelOf(4), WorkPersonalLabel::Personal);
    press(Qt::Key_Escape);
    EXPECT_FALSE(pane->sorter().presented());
}

TEST_F(WorkPersonalViewTest, ThePaneShowsTheScheduleRowsOnlyWhileTheScheduleIsOn)
{
    harness.view().rootContext()->setContextProperty("paneModel", pane.get());
    QString error;
    ASSERT_TRUE(harness.loadInline(
        "import QtQuick\nimport Zarvo.WorkPersonal\nWorkPersonalView { width: 900; height: 1400; model: paneModel }", &error))
        << error.toStdString();
    harness.view().resize(900, 1400);
    harness.show();
    run();

    QQuickItem *weekdays = harness.find(QStringLiteral("weekdayRow"));
    ASSERT_TRUE(weekdays);
    EXPECT_FALSE(weekdays->isVisible());
    store->setScheduleOn(true);
    // The row comes into the page's column at its next layout: click once it stands there.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&harness.view(), 10000));
    EXPECT_TRUE(weekdays->isVisible());
    QQuickItem *monday = harness.find(QStringLiteral("weekday2"));
    ASSERT_TRUE(monday);
    click(&harness.view(), monday);
    EXPECT_FALSE(store->schedule().weekdays.contains(2));
    click(&harness.view(), monday);
    EXPECT_TRUE(store->schedule().weekdays.contains(2));

    EXPECT_TRUE(harness.find(QStringLiteral("contactRow_imessage-1")));
    EXPECT_FALSE(harness.find(QStringLiteral("aiRow"))->isVisible()); // no key saved

    click(&harness.view(), harness.find(QStringLiteral("sortingStartButton")));
    run();
    EXPECT_TRUE(pane->sorter().presented());
    EXPECT_TRUE(eventually([&] { return harness.find(QStringLiteral("workPersonalSortingModal")) != nullptr; }));
}

} // namespace
