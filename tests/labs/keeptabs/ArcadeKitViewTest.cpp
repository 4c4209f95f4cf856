/*
 * Shows Keep Tabs components one at a time in a harness window and compares their colours, sizes
 * and states with ArcadePalette and fixed numbers. KitView wraps a snippet of QML, loads it and
 * finds the parts by objectName. The orbit field is instead painted straight into an image and
 * judged by which pixels carry ink. The play field test binds a real game model to the QML and
 * steps it by hand to follow the score flash. Hover and flash effects take time, so those are
 * polled.
 */
#include "labs/keeptabs/ArcadeAsteroidsModel.h"
#include "labs/keeptabs/ArcadeMarkerShape.h"
#include "labs/keeptabs/ArcadeOrbitField.h"
#include "labs/keeptabs/ArcadePalette.h"

#include "design/ViewHarness.h"
#include "platform/InMemoryDefaults.h"

#include "support/Eventually.h"
#include "support/VirtualScheduler.h"

#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <QUuid>
#include <cmath>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The palette colour at a fraction of its own opacity, as the views draw it.
QColor atOpacity(QColor color, double fraction)
{
    // Scales the alpha that the colour already has instead of replacing it: a colour at 0.8 with a
    // fraction of 0.5 ends at 0.4.
    color.setAlphaF(float(color.alphaF() * fraction));
    return color;
}

// The tolerance of 0.004 is just above 1/255, so a channel may be off by one 8-bit step through
// rounding but not by two.
void expectColour(const QColor &actual, const QColor &expected, const std::string &what)
{
    EXPECT_NEAR(actual.redF(), expected.redF(), 0.004) << what;
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 0.004) << what;
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 0.004) << what;
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 0.004) << what;
}

// One Keep Tabs component shown on its own.
struct KitView {
    ViewHarness harness;
    // Takes only the body, since the imports are put in front of it. It reports the QML error with
    // EXPECT because it returns a value, where ASSERT cannot be used; callers stop the test with
    // ASSERT_TRUE on the result.
    bool load(const QByteArray &body)
    {
        QString error;
        const bool ok = harness.loadInline("import QtQuick\nimport Zarvo.KeepTabs\n" + body, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        harness.show();
        return ok;
    }
    QQuickItem *item(const QString &name) const { return harness.find(name); }
    // The named item must exist, since it is read without a check. A property that is missing
    // gives an invalid colour.
    QColor colour(const QString &name, const char *property) const
    {
        return item(name)->property(property).value<QColor>();
    }
};

TEST(ArcadeSectionLabel, ACountOfZeroShowsAndNoCountLeavesTheCaptionAndTheRule)
{
    const struct {
        const char *count;
        bool shown;
        const char *text;
    } cases[] = { { "0", true, "0" }, { "12", true, "12" }, { "undefined", false, "" } };
    // The count is pasted into the QML without quotes, so "0" becomes the number 0 and "undefined"
    // the absence of a value. The two must stay apart: a plain truth test in the QML would hide
    // the zero as well.
    for (const auto &c : cases) {
        KitView v;
        ASSERT_TRUE(v.load(QByteArray("ArcadeSectionLabel { width: 400; text: \"YOUR ORBIT\"; count: ") + c.count + " }"));
        QQuickItem *count = v.item("sectionCount");
        EXPECT_EQ(count->isVisible(), c.shown) << c.count;
        EXPECT_EQ(count->property("text").toString(), c.text) << c.count;
        QQuickItem *caption = v.item("sectionText");
        EXPECT_EQ(caption->property("text").toString(), "YOUR ORBIT");
        expectColour(v.colour("sectionText", "color"), ArcadePalette::teal(), "caption");
        // Qt keeps letter spacing in steps of 1/64, so 1.1 cannot come back exactly.
        EXPECT_NEAR(caption->property("font").value<QFont>().letterSpacing(), 1.1, 1.0 / 64);
        if (c.shown)
            expectColour(v.colour("sectionCount", "color"), atOpacity(ArcadePalette::teal(), 0.72), "count");
        QQuickItem *rule = v.item("sectionRule");
        EXPECT_EQ(rule->height(), 1);
        EXPECT_NEAR(rule->x() + rule->width(), 400, 0.5) << "the rule runs to the trailing edge";
        expectColour(v.colour("sectionRule", "color"), ArcadePalette::vectorFaint(), "rule");
    }
}

TEST(ArcadeButton, FillBorderTextAndOpacityFollowVariantAndState)
{
    const QColor clear(0, 0, 0, 0);
    // Fill and border fractions apply to the palette colours, while opacity applies to the button
    // as a whole. A disabled button is therefore dimmed twice: by its fainter colours and by 0.46
    // over everything.
    const struct {
        const char *variant;
        bool enabled;
        QColor fill, border, text;
        double opacity;
    } cases[] = {
        { "primary", true, atOpacity(ArcadePalette::teal(), 0.96), atOpacity(ArcadePalette::teal(), 0.78),
            ArcadePalette::background(), 1 },
        { "primary", false, atOpacity(ArcadePalette::teal(), 0.34), atOpacity(ArcadePalette::teal(), 0.28),
            ArcadePalette::background(), 0.46 },
        { "secondary", true, clear, atOpacity(ArcadePalette::vector(), 0.78), ArcadePalette::vector(), 1 },
        { "secondary", false, clear, atOpacity(ArcadePalette::vector(), 0.28), ArcadePalette::vector(), 0.46 },
    };
    for (const auto &c : cases) {
        // Size may change the height but not the colours, so each variant and state is checked in
        // both sizes.
        for (const char *size : { "regular", "small" }) {
            KitView v;
            ASSERT_TRUE(v.load(QByteArray("Item { width: 300; height: 80\nArcadeButton { objectName: \"button\"; x: 100; y: 20; "
                                          "text: \"Refresh\"; variant: \"")
                + c.variant + "\"; size: \"" + size + "\"; enabled: " + (c.enabled ? "true" : "false") + " } }"));
            // Parks the pointer in the corner, away from the button at (100, 20), because hovering
            // would change the secondary fill.
            QTest::mouseMove(&v.harness.view(), QPoint(2, 2));
            const std::string what = std::string(c.variant) + (c.enabled ? " enabled " : " disabled ") + size;
            QQuickItem *background = v.item("buttonBackground");
            expectColour(background->property("color").value<QColor>(), c.fill, what + " fill");
            // The border is a grouped property: it comes back as an object, and its colour has to
            // be read from that.
            expectColour(background->property("border").value<QObject *>()->property("color").value<QColor>(), c.border,
                what + " border");
            EXPECT_EQ(background->property("radius").toDouble(), 6) << what;
            expectColour(v.colour("buttonLabel", "color"), c.text, what + " text");
            EXPECT_DOUBLE_EQ(v.item("button")->opacity(), c.opacity) << what;
            EXPECT_GE(v.item("button")->height(), std::string(size) == "small" ? 24 : 30) << what;
        }
    }
}

TEST(ArcadeButton, ASecondaryFillsWhileHoveredAndAnyDimsWhilePressed)
{
    KitView v;
    ASSERT_TRUE(v.load("Item { width: 200; height: 80\n"
                       "ArcadeButton { objectName: \"button\"; x: 20; y: 20; text: \"Dismiss\"; size: \"small\" } }"));
    QQuickItem *button = v.item("button");
    QWindow *w = &v.harness.view();
    const QPoint centre = ViewHarness::centreOf(button);
    // Two moves a pixel apart make sure that the pointer really changes position over the button,
    // so that a hover event is sent.
    QTest::mouseMove(w, centre - QPoint(1, 1));
    QTest::mouseMove(w, centre);
    ASSERT_TRUE(eventually([&] { return button->property("hovered").toBool(); }));
    expectColour(v.item("buttonBackground")->property("color").value<QColor>(), ArcadePalette::control(), "hovered");
    QTest::mousePress(w, Qt::LeftButton, {}, centre);
    // Read with no wait: the dimming has to apply at once on press and lift at once on release.
    EXPECT_DOUBLE_EQ(button->opacity(), 0.72);
    QTest::mouseRelease(w, Qt::LeftButton, {}, centre);
    EXPECT_DOUBLE_EQ(button->opacity(), 1);
    // The button starts at (20, 20) in an item of 200 by 80; this point near the far corner ends
    // the hover.
    QTest::mouseMove(w, QPoint(190, 75));
    ASSERT_TRUE(eventually([&] { return !button->property("hovered").toBool(); }));
    // Only alpha is compared, because a fully clear fill looks the same whatever its red, green
    // and blue are. Reading it right after the hover ends shows that the fill does not fade out.
    EXPECT_EQ(v.item("buttonBackground")->property("color").value<QColor>().alpha(), 0) << "clear again at once";
}

TEST(ArcadeStatusGlyph, EveryStatusHasItsColourAndDash)
{
    // The last row is a status without a meaning of its own: it must fall back to the dim vector
    // colour with a solid outline.
    const struct {
        const char *status;
        QColor colour;
        bool dashed;
    } cases[] = { { "due", ArcadePalette::coral(), false }, { "inTouch", ArcadePalette::teal(), false },
        { "snoozed", ArcadePalette::text3(), true }, { "candidate", ArcadePalette::amber(), true },
        { "unknown", ArcadePalette::vectorDim(), false } };
    for (const auto &c : cases) {
        KitView v;
        ASSERT_TRUE(v.load(QByteArray("ArcadeStatusGlyph { status: \"") + c.status + "\"; shape: 3 }"));
        EXPECT_EQ(v.harness.root()->width(), 26);
        // The cast gives access to the typed getters below and also proves that the glyph is drawn
        // by ArcadeMarkerShape.
        auto *shape = qobject_cast<ArcadeMarkerShape *>(v.item("glyphShape"));
        ASSERT_TRUE(shape);
        // The shape is 20 wide inside a glyph of 26, which leaves 3 on either side if it is
        // centred.
        EXPECT_EQ(shape->width(), 20);
        EXPECT_EQ(shape->kind(), 3);
        expectColour(shape->color(), c.colour, c.status);
        EXPECT_EQ(shape->dashed(), c.dashed) << c.status;
    }
}

TEST(ArcadeOrbitMarkerView, ADueMarkerPulsesWithItsHaloAndHoverShowsTheChipAtOnePointThree)
{
    const struct {
        const char *status;
        bool halo;
        // The phase is fixed at 0.2 in the QML, so the pulse stands still and can be computed:
        // sin(1) is about 0.8415, which gives a scale of about 1.0463. The other statuses do not
        // pulse and stay at 1.
        double scale;
        QColor labelColour;
    } cases[] = { { "due", true, 1 + 0.055 * std::sin(5 * 0.2), ArcadePalette::text2() },
        { "inTouch", false, 1, ArcadePalette::text2() }, { "unknown", false, 1, ArcadePalette::text3() } };
    for (const auto &c : cases) {
        KitView v;
        ASSERT_TRUE(v.load(QByteArray("Item { width: 200; height: 120\n"
                                      "ArcadeOrbitMarkerView { objectName: \"marker\"; x: 80; y: 60; phase: 0.2; "
                                      "marker: ({ id: \"a\", label: \"MAYA\", status: \"")
            + c.status + "\", shape: 1, seed: 0 }) } }"));
        QQuickItem *marker = v.item("marker");
        EXPECT_EQ(marker->width(), 28);
        EXPECT_EQ(v.item("dueHalo")->isVisible(), c.halo) << c.status;
        EXPECT_NEAR(v.item("markerFigure")->scale(), c.scale, 1e-6) << c.status;
        EXPECT_FALSE(v.item("markerLabel")->isVisible()) << c.status;

        QWindow *w = &v.harness.view();
        QTest::mouseMove(w, ViewHarness::centreOf(marker) - QPoint(1, 1));
        QTest::mouseMove(w, ViewHarness::centreOf(marker));
        // Hovering replaces the pulse instead of multiplying it: a due marker also ends at 1.3,
        // not at 1.3 times 1.0463.
        ASSERT_TRUE(eventually([&] { return std::abs(v.item("markerFigure")->scale() - 1.3) < 1e-6; })) << c.status;
        QQuickItem *chip = v.item("markerLabel");
        EXPECT_TRUE(chip->isVisible());
        // The chip's bottom edge can only clear the marker because it starts 16 above its parent's
        // top; its own scale stays 1, so that offset does not grow with the figure.
        EXPECT_EQ(chip->y(), -16);
        EXPECT_EQ(chip->scale(), 1) << "the chip is not scaled with the marker";
        expectColour(v.colour("markerLabelText", "color"), c.labelColour, c.status);
        const QColor border = chip->property("border").value<QObject *>()->property("color").value<QColor>();
        // The border follows the status colour while the text does not, apart from the unknown
        // status, whose text is fainter. An instance is made because statusColor is called on an
        // object here.
        expectColour(border, atOpacity(ArcadePalette().statusColor(c.status), 0.55), c.status);
        EXPECT_EQ(v.item("dueHalo")->isVisible(), c.halo) << "the halo stays while hovered";
    }
}

TEST(ArcadeContactsBanner, TheTitleIsInCapitalsBesideTheCandidateGlyph)
{
    KitView v;
    // A bare QtObject with these five properties stands in for the banner's model, so the
    // component can be shown without any Contacts permission state behind it.
    ASSERT_TRUE(v.load("Item { width: 500; height: 200\n"
                       "ArcadeContactsBanner { width: 500; banner: QtObject {\n"
                       "  property bool shown: true; property string headlineText: \"Allow Contacts access\"\n"
                       "  property string bodyText: \"Zarvo reads names from the address book.\"\n"
                       "  property string primaryButtonText: \"Allow...\"; property bool recheckShown: false } } }"));
    // The model's text is in mixed case, so the capitals must come from the component.
    EXPECT_EQ(v.item("contactsHeadline")->property("text").toString(), "ALLOW CONTACTS ACCESS");
    expectColour(v.colour("contactsHeadline", "color"), ArcadePalette::amber(), "title");
    EXPECT_EQ(v.item("contactsPrimary")->property("variant").toString(), "primary");
    EXPECT_FALSE(v.item("contactsRecheck")->isVisible());
    auto *banner = v.item("arcadeContactsBanner");
    expectColour(banner->property("color").value<QColor>(), ArcadePalette::panel(), "fill");
}

TEST(KeepTabsRecommendationRow, ALongReasonWrapsAndTheRowGrows)
{
    KitView v;
    // The reason is far longer than one line at a width of 560, which forces the row to choose
    // between cutting and wrapping.
    ASSERT_TRUE(v.load("KeepTabsRecommendationRow { width: 560; recommendation: ({ id: \"r\", name: \"Maya\", "
                       "why: \"You texted often last spring and called twice in May, then nothing for eleven weeks, "
                       "which is longer than any gap the two of you had before.\", bestHandle: \"+15550102030\" }) }"));
    QQuickItem *reason = v.item("recommendationReason");
    ASSERT_TRUE(reason);
    EXPECT_GT(reason->property("lineCount").toInt(), 1);
    // More than one line is not enough on its own, since wrapped text can still be cut at the end.
    // With nothing truncated and a height above 56, the whole reason has been given room.
    EXPECT_FALSE(reason->property("truncated").toBool());
    EXPECT_GT(v.harness.root()->height(), 56);
}

// The field painted alone: a ship in the far corner and nothing else.
QImage paintedField(int markerCount)
{
    InMemoryDefaults defaults;
    VirtualScheduler scheduler;
    ArcadeAsteroidsModel game(defaults, scheduler);
    game.resize(400, 286);
    // The rocks are cleared and no tick follows, so none can be refilled and drift into the area
    // that is measured.
    game.mutableRocks().clear();
    game.placeShip(QPointF(380, 270), QPointF(0, 0), 0);
    QImage image(400, 286, QImage::Format_ARGB32_Premultiplied);
    // A transparent ground lets any drawn pixel be recognised by its alpha.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The marker count is passed in directly, so the game itself needs no friends for the case
    // with markers.
    ArcadeOrbitField::paintScene(painter, game, QSizeF(400, 286), markerCount);
    return image;
}

// Counts the pixels that are not fully clear in a box of 2 * half + 1 on each side: a half size of
// 30 by 6 covers 61 by 13, or 793 pixels. The box has to lie inside the image, as no edge is
// checked.
int inkAround(const QImage &image, QPoint centre, QSize half)
{
    int ink = 0;
    for (int y = centre.y() - half.height(); y <= centre.y() + half.height(); ++y)
        for (int x = centre.x() - half.width(); x <= centre.x() + half.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) > 0;
    return ink;
}

TEST(ArcadeOrbitField, AddSignalSitsOnTheOrbitCentreOnlyWithoutMarkers)
{
    const QPoint centre(188, 146); // 0.47 and 0.51 of 400 by 286
    EXPECT_GT(inkAround(paintedField(0), centre, QSize(30, 6)), 20) << "\"ADD SIGNAL\" is drawn";
    // This box is larger than the one for the text, 121 by 41, so a caption that had merely
    // shifted a little would still be caught.
    EXPECT_EQ(inkAround(paintedField(1), centre, QSize(60, 20)), 0) << "nothing inside the inner ring";
}

TEST(ArcadePlayField, AScoreChangeFlashesUpInTealAndDownInCoral)
{
    InMemoryDefaults defaults;
    // Stored before the game is built, because the model reads its score on construction.
    defaults.setValue(ArcadeAsteroidsModel::kScoreKey, 7);
    VirtualScheduler scheduler;
    ArcadeAsteroidsModel game(defaults, scheduler);
    KitView v;
    // The name must be in the context before the load, since the QML binds its game to it. The
    // game is declared before the view and so outlives it.
    v.harness.view().rootContext()->setContextProperty("testGame", &game);
    ASSERT_TRUE(v.load("ArcadePlayField { objectName: \"field\"; width: 400; height: 286; game: testGame }"));
    // From here on the test's own step() calls decide when the game moves.
    game.stop();
    QQuickItem *field = v.item("field");
    EXPECT_FALSE(field->property("scoreFlash").toBool()) << "no flash on first appearance";
    EXPECT_EQ(v.item("scoreText")->property("text").toString(), "SCORE 7");
    // Another game's score is that game's first: no flash either way.
    InMemoryDefaults otherDefaults;
    otherDefaults.setValue(ArcadeAsteroidsModel::kScoreKey, 3);
    ArcadeAsteroidsModel other(otherDefaults, scheduler);
    field->setProperty("game", QVariant::fromValue(&other));
    EXPECT_EQ(v.item("scoreText")->property("text").toString(), "SCORE 3");
    // Switching back also matters for lifetime: other is declared after the view and is destroyed
    // before it, so the field must not still point to it at the end.
    field->setProperty("game", QVariant::fromValue(&game));
    EXPECT_FALSE(field->property("scoreFlash").toBool()) << "a new game is a first appearance";
    game.stop();
    other.stop();

    const auto rock = [](QPointF pos, double radius) {
        return ArcadeAsteroidsModel::Rock { QUuid::createUuid(), pos, QPointF(0, 0), radius, 0, 0, 0 };
    };
    // A crash resets the score: a drop.
    game.placeShip(QPointF(100, 100), QPointF(0, 0), 0);
    // The rock's centre is 10 from the ship and its radius is 20, so the very next step is a crash
    // and the score falls from 7 to 0.
    game.mutableRocks() = { rock(QPointF(100, 110), 20) };
    game.step();
    ASSERT_EQ(game.score(), 0);
    EXPECT_TRUE(field->property("scoreFlash").toBool());
    EXPECT_FALSE(field->property("scoreWentUp").toBool());
    // The flash flag is set at once, but the scale eases, so its peak of 1.16 is polled for before
    // the colour is read.
    ASSERT_TRUE(eventually([&] { return std::abs(v.item("scoreText")->scale() - 1.16) < 1e-6; }));
    expectColour(v.colour("scoreText", "color"), ArcadePalette::coral(), "a drop flashes coral");
    ASSERT_TRUE(eventually([&] { return !field->property("scoreFlash").toBool(); }));
    // The flag drops before the text has shrunk back, so the scale is awaited separately. Starting
    // the second flash from rest keeps the two apart.
    ASSERT_TRUE(eventually([&] { return v.item("scoreText")->scale() == 1; }));
    expectColour(v.colour("scoreText", "color"), ArcadePalette::text2(), "after the flash");

    // A shot rock: a rise.
    game.mutableRocks() = { rock(QPointF(game.shipPos().x(), game.shipPos().y() - 40), 12) };
    game.placeShip(game.shipPos(), QPointF(0, 0), -M_PI / 2);
    game.fire();
    // The shot starts 16 ahead of the ship and the rock's near edge is 28 away, so at 6 per tick
    // two ticks should do. The loop ends at the first point, and the bound of 20 keeps a miss from
    // running on.
    for (int i = 0; i < 20 && game.score() == 0; ++i)
        game.step();
    ASSERT_EQ(game.score(), 1);
    EXPECT_TRUE(field->property("scoreFlash").toBool());
    EXPECT_TRUE(field->property("scoreWentUp").toBool());
    ASSERT_TRUE(eventually([&] { return std::abs(v.item("scoreText")->scale() - 1.16) < 1e-6; }));
    expectColour(v.colour("scoreText", "color"), ArcadePalette::teal(), "a rise flashes teal");
}

} // namespace
} // namespace zarvo
