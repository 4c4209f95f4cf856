/*
 * Drives the EQ pane the way a person would: QML is loaded into a harness window, items are found
 * by objectName, clicked, and read back through their properties. The fixture puts one EQScreen in
 * the root context as eqModel, so the pane and the test share the same screen and controller.
 * Tests that need people write the chats before loading; the report test also saves a key and
 * routes a reply before it clicks Generate. People, reports and animations arrive over later turns
 * of the event loop, so tests poll for them before reading.
 */
#include "labs/eq/EQScreen.h"

#include "EQControllerFixture.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "platform/FakeClipboard.h"
#include "support/ScopedReduceMotion.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

namespace zarvo {
namespace {

using namespace eqtest;

// Walks the visual tree (childItems), not the QObject tree, because items made by views and
// repeaters hang there by visual parent. The search is depth first, so of two items with the same
// name the earlier one wins.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    // A null start and a match leave by the same branch, so callers may pass a root that does not
    // exist and get null back.
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, name))
            return found;
    return nullptr;
}

// The pane over a real screen model, controller, fixture home and loopback vendor.
class EQViewTest : public EQControllerFixture {
protected:
    // The screen takes the controller's raw pointer, so the controller has to be built first. The
    // member order below guarantees that, whatever order this list has.
    EQViewTest()
        : controller(makeController())
        , screen({ controller.get(), &keychain, &clipboard })
    {
        // Reduce Motion is set on the shared Theme instance, so tests start without easing; those
        // about movement switch it with ScopedReduceMotion.
        Theme::instance()->setReduceMotion(true);
        // Set before any load, so the inline QML can resolve eqModel while its bindings are first
        // evaluated. It stays in the root context across repeated loads.
        harness.view().rootContext()->setContextProperty("eqModel", &screen);
    }

    // Builds a new item tree on each call, so item pointers taken before a second load() must be
    // looked up again. It returns void because ASSERT_TRUE can only be used in a void function.
    void load(const QString &appearance = QStringLiteral("light"))
    {
        harness.setAppearance(appearance);
        QString error;
        ASSERT_TRUE(harness.loadInline(
            "import QtQuick\nimport Zarvo.EQ\nEQView { width: 1200; height: 1600; model: eqModel }", &error))
            << error.toStdString();
        harness.view().resize(1200, 1600);
        harness.show();
    }

    QQuickItem *item(const QString &name) const { return findIn(harness.root(), name); }
    QString textOf(const QString &name) const
    {
        // A missing item gives readable text instead of a null dereference, so a failed comparison
        // names the item that was not found.
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // Sends a real mouse event by position: an item of 100 by 40 at scene point (20, 30) is
    // clicked at (70, 50). The target has to lie inside the window and not be covered, or the
    // event goes elsewhere.
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        ASSERT_TRUE(target) << name.toStdString();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Members are destroyed in reverse order: the harness with its QML goes first, then the
    // screen, then the controller and the clipboard. Moving the harness up would leave live
    // bindings on a destroyed screen.
    FakeClipboard clipboard;
    std::unique_ptr<EQController> controller;
    EQScreen screen;
    ViewHarness harness;
};

TEST_F(EQViewTest, ShowingThePaneLoadsPeopleAndChoosingOneShowsItsPreview)
{
    writeChats();
    load();
    // The whole expression is evaluated again on each poll. While the list is empty, value(0)
    // yields a default person instead of failing, and the second half keeps that placeholder from
    // passing the check.
    QTRY_VERIFY_WITH_TIMEOUT(item("eqPersonRow_" + QString::number(controller->people().value(0).id)) != nullptr
            && !controller->people().isEmpty(),
        30000);
    EXPECT_EQ(textOf("eqStatusLabel"), "Ready");
    EXPECT_EQ(textOf("eqPersonLabel"), "Choose a person");
    EXPECT_EQ(textOf("eqQuestionHeading"), "What's on your mind?");
    EXPECT_FALSE(item("eqPreviewPanel")->isVisible());
    EXPECT_FALSE(item("eqGenerateButton")->isEnabled());
    // No key is saved in this test, so the privacy line asks for one and the cost line stays
    // hidden.
    EXPECT_EQ(textOf("eqPrivacyText"), "Add a Claude or ChatGPT API key in Settings to generate EQ reports.");
    EXPECT_FALSE(item("eqCostLine")->isVisible());

    const qint64 ana = controller->people()[0].id;
    click("eqPersonRow_" + QString::number(ana));
    EXPECT_EQ(screen.selectedPersonID(), ana);
    // The panel can be visible while it still shows its empty state, so both conditions are needed
    // before the preview counts as loaded.
    QTRY_VERIFY_WITH_TIMEOUT(item("eqPreviewPanel")->isVisible() && !item("eqPreviewEmpty")->isVisible(), 30000);
    EXPECT_EQ(textOf("eqPersonLabel"), "Ana");
    EXPECT_EQ(textOf("eqQuestionHeading"), "What's on your mind about Ana?");
    EXPECT_TRUE(textOf("eqPromptLine").contains("better to Ana,"));

    // The search narrows the list by name; the chosen person stays chosen.
    screen.setSearch("BE");
    // "Ana" does not contain "BE", so her row has to leave the tree. The label check after it
    // shows that the selection does not depend on the row being there.
    QTRY_VERIFY(item("eqPersonRow_" + QString::number(ana)) == nullptr);
    EXPECT_EQ(textOf("eqPersonLabel"), "Ana");
}

TEST_F(EQViewTest, GenerateShowsTheReportOnThePadWithOnlyInlineMarksFormatted)
{
    writeChats();
    saveKey();
    // The reply mixes three kinds of markup: a heading mark, bold marks and a raw HTML link. Only
    // the bold may turn into formatting; the other two must reach the pad as plain characters.
    server.route("POST", "/v1/messages",
        HttpResponse::json(anthropicReply("# Short Read\nYou **listen**. <a href=\"https://x\">link</a>")));
    load("dark");
    QTRY_VERIFY_WITH_TIMEOUT(!controller->people().isEmpty(), 30000);
    screen.selectPerson(controller->people()[0].id);
    QTRY_VERIFY(item("eqGenerateButton")->isEnabled());
    EXPECT_TRUE(textOf("eqCostLine").startsWith("Claude "));
    EXPECT_TRUE(item("eqReportEmpty")->isVisible());

    // The spy is connected before the click, so a run that finishes quickly is still counted.
    QSignalSpy run(controller.get(), &EQController::reportRunFinished);
    click("eqGenerateButton");
    ASSERT_TRUE(eventually([&] { return run.size() == 1; }, 30000));
    QTRY_VERIFY(item("eqReportNotes")->isVisible());
    EXPECT_FALSE(item("eqReportEmpty")->isVisible());
    const QString shown = textOf("eqReportText");
    // A rich text item may return the markup it was given or HTML rewritten by Qt, where bold is a
    // font weight. Any of the three forms means the marks were turned into bold.
    EXPECT_TRUE(shown.contains("<b>listen</b>") || shown.contains("font-weight:600") || shown.contains("font-weight:700"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("# Short Read"));
    EXPECT_FALSE(shown.contains("<a ")) << shown.toStdString(); // the tag the model wrote is text

    click("eqCopyButton");
    // Copying yields the reply as the model wrote it, marks and tag included, not the formatted
    // text on the pad.
    EXPECT_EQ(clipboard.text(), "# Short Read\nYou **listen**. <a href=\"https://x\">link</a>");

    // Another question clears the notes.
    click("eqPresetRow_bids");
    QTRY_VERIFY(item("eqReportEmpty")->isVisible());
    EXPECT_EQ(textOf("eqStatusLabel"), "Ready");
}

// Choosing a person, a question or a category keeps the rows where they are and moves the
// highlight from the old one to the new one: eased with motion, at once under Reduce Motion.
TEST_F(EQViewTest, ChoosingMovesTheHighlightOnTheRowsThatStay)
{
    writeChats();
    load();
    QTRY_VERIFY_WITH_TIMEOUT(controller->people().size() == 2, 30000);
    const QString ana = "eqPersonRow_" + QString::number(controller->people()[0].id);
    const QString ben = "eqPersonRow_" + QString::number(controller->people()[1].id);
    QTRY_VERIFY(item(ben) != nullptr);
    QQuickItem *anaRow = item(ana);
    QQuickItem *benRow = item(ben);
    // The highlight is a number from 0 to 1. Comparing with exactly 1.0 works because a finished
    // animation lands on its end value.
    const auto lit = [](QQuickItem *row) { return row->property("lit").toDouble(); };
    // The first pass ends with Ben chosen, so the click on Ana that opens the second pass is again
    // a real change with a highlight to move.
    for (const bool reduce : { true, false }) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        const ScopedReduceMotion motion(reduce);
        for (const auto &[name, chosen, other] : { std::tuple { ana, anaRow, benRow }, std::tuple { ben, benRow, anaRow } }) {
            SCOPED_TRACE(name.toStdString());
            click(name);
            // Read straight after the click, with no polling between: under Reduce Motion the
            // values must already be final.
            if (reduce) {
                EXPECT_EQ(lit(chosen), 1.0);
                EXPECT_EQ(lit(other), 0.0);
            }
            ASSERT_TRUE(eventually([&] { return lit(chosen) == 1.0 && lit(other) == 0.0; }));
            // The same pointers show that the rows were kept and not rebuilt, which is also what
            // keeps anaRow and benRow valid through the loop.
            EXPECT_EQ(item(ana), anaRow);
            EXPECT_EQ(item(ben), benRow);
        }
    }

    const ScopedReduceMotion motion(false);
    QQuickItem *better = item("eqPresetRow_better-friend");
    QQuickItem *bids = item("eqPresetRow_bids");
    ASSERT_TRUE(better && bids);
    // No preset has been clicked yet, so this is the question chosen from the start.
    EXPECT_EQ(lit(better), 1.0);
    click("eqPresetRow_bids");
    ASSERT_TRUE(eventually([&] { return lit(bids) == 1.0 && lit(better) == 0.0; }));
    EXPECT_EQ(item("eqPresetRow_better-friend"), better);

    // Another category: its tab lights, its presets come in fully shown, the other tabs stay.
    QQuickItem *connection = item("eqCategoryTab_Connection");
    QQuickItem *support = item("eqCategoryTab_Support");
    click("eqCategoryTab_Support");
    // Preset rows change with the category, so the new one is looked up by name on each poll. Full
    // opacity marks the end of the list's fade.
    ASSERT_TRUE(eventually([&] {
        return lit(support) == 1.0 && lit(connection) == 0.0 && item("eqPresetRow_care") != nullptr
            && item("eqPresetList")->opacity() == 1.0;
    }));
    // The former category's rows have left the tree, so the pointers better and bids must not be
    // read from here on.
    EXPECT_EQ(item("eqPresetRow_bids"), nullptr);
    EXPECT_EQ(item("eqCategoryTab_Connection"), connection);
}

// At the narrowest window the focus chips wrap within the prompt card instead of running off it.
TEST_F(EQViewTest, TheFocusChipsStayInsideTheCardInANarrowWindow)
{
    // Loaded by hand because load() fixes the size at 1200 by 1600.
    harness.setAppearance(QStringLiteral("light"));
    QString error;
    ASSERT_TRUE(harness.loadInline(
        "import QtQuick\nimport Zarvo.EQ\nEQView { width: 820; height: 680; model: eqModel }", &error))
        << error.toStdString();
    harness.view().resize(820, 680);
    harness.show();
    QQuickItem *chips = item("eqFocusChips");
    ASSERT_TRUE(chips);
    QTRY_VERIFY(!chips->childItems().isEmpty());
    const qreal right = chips->mapToScene(QPointF(chips->width(), 0)).x();
    ASSERT_GT(chips->width(), 0);
    for (QQuickItem *chip : chips->childItems()) {
        // Child items without a width or hidden ones are not chips; a Repeater, for one, is itself
        // a child item.
        if (!chip->isVisible() || chip->width() <= 0)
            continue;
        // Both edges are in scene coordinates, and half a pixel is allowed for rounding.
        EXPECT_LE(chip->mapToScene(QPointF(chip->width(), 0)).x(), right + 0.5);
    }
    EXPECT_LE(right, 820);
}

// The pane hands its wall colour to the console, in either scheme, so the title band and rail
// match it.
TEST_F(EQViewTest, ThePaneTintsTheConsoleWithItsWallColour)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        load(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QCoreApplication::processEvents();
        const QColor published = harness.root()->property("detailBackground").value<QColor>();
        EXPECT_EQ(published, QColor(dark ? "#1B140C" : "#F7F1E6"));
    }
}

// The lamp lights the wall from the top trailing corner: warm there, the plain wall colour half
// the pane away along the same top edge.
TEST_F(EQViewTest, TheLampGlowsFromTheTopTrailingCorner)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        load(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QImage image = harness.grab();
        ASSERT_FALSE(image.isNull());
        // In an image 1200 pixels wide the samples lie at x 1188 and x 640. If the far one is the
        // plain light wall #F7F1E6, red minus blue is 247 - 230 = 17, so the corner needs at least
        // 22.
        const QColor corner(image.pixel(image.width() - 12, 4));
        const QColor away(image.pixel(image.width() - 560, 4));
        // The glow is a warm yellow: over the wall it lifts red against blue.
        EXPECT_GT((corner.red() - corner.blue()) - (away.red() - away.blue()), 4)
            << corner.name().toStdString() << " " << away.name().toStdString();
    }
}

// The header's plant sways while it is on screen, and rests under Reduce Motion and while the
// window is hidden.
TEST_F(EQViewTest, ThePlantSwaysOnlyWhileShownAndMotionIsOn)
{
    {
        // The guard lives in its own block, so it has ended before motion is turned on for the
        // second load.
        const ScopedReduceMotion motion(true);
        load();
        EXPECT_FALSE(item("eqHeaderPlant")->property("moving").toBool());
    }
    const ScopedReduceMotion motion(false);
    load();
    // Looked up after the second load, which replaced the first tree. Hiding and showing the
    // window does not reload, so the pointer stays good below.
    QQuickItem *plant = item("eqHeaderPlant");
    ASSERT_TRUE(eventually([&] { return plant->property("moving").toBool(); }));
    harness.view().hide();
    ASSERT_TRUE(eventually([&] { return !plant->property("moving").toBool(); }));
    harness.view().show();
    ASSERT_TRUE(eventually([&] { return plant->property("moving").toBool(); }));
}

TEST_F(EQViewTest, IntroCallsItsTwoActions)
{
    QString error;
    // The host item counts the calls, so the test sees which action ran and how often. This source
    // does not use eqModel.
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.EQ\n"
                                   "Item { id: host; width: 560; height: 600; property int continued: 0; "
                                   "property int cancelled: 0\n"
                                   "  EQIntroView { objectName: \"card\"; anchors.fill: parent; actions: ({ "
                                   "onContinue: function() { host.continued++ }, onCancel: function() { "
                                   "host.cancelled++ } }) } }",
        &error))
        << error.toStdString();
    harness.view().resize(560, 600);
    harness.show();
    // Key events go to the item with active focus, so the card must hold it before Return is sent.
    item("card")->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(harness.root()->property("continued").toInt(), 1);
    EXPECT_EQ(harness.root()->property("cancelled").toInt(), 0);
    click("eqIntroCancel");
    EXPECT_EQ(harness.root()->property("cancelled").toInt(), 1);
    click("eqIntroContinue");
    EXPECT_EQ(harness.root()->property("continued").toInt(), 2);
    EXPECT_EQ(item("eqIntroContinue")->property("text").toString(), "Begin the session");
    // The spoken name differs from the visible text on purpose of this check; it is skipped where
    // no accessible interface is available.
    if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item("eqIntroContinue"))) {
        EXPECT_EQ(a->text(QAccessible::Name), "Continue to EQ");
    }
}

} // namespace
} // namespace zarvo
