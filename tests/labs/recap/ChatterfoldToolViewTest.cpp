/*
 * Clicks through the recap pane's QML view with synthetic mouse events and compares what it shows
 * with the models behind it. SetUp hands the models to the QML context and loads the view; from
 * then on items are looked up by object name. A click travels through the view to the pane model
 * and, for a run, to the fake engine, and its effect is read back as visibility, text or scroll
 * position. Tests of the story face call generateStory() first, since the lobby is what shows at
 * the start.
 */
#include "RecapPaneFixture.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "labs/recap/ChatterfoldLobbyModel.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using StateKind = ChatterfoldGeneratorController::State::Kind;

// The recap pane's view over the real pane model and the fake engine, in a build run without the
// web view (no preview host), with a stand-in for the Deep Read panel.
class ToolView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scroll positions are read straight after a click, which leaves no time for a moving view
        // to settle.
        Theme::instance()->setReduceMotion(true);
        // A panel taller than the pane in the Deep Read panel's place.
        QFile panel(f.engine.home.file("DeepReadStandIn.qml"));
        ASSERT_TRUE(panel.open(QIODevice::WriteOnly));
        // The height of 900 lets the view scroll far enough. The story is as high as the visible
        // area, at most 640, and the furthest scroll position is the content height less that
        // area, which is 900. A panel of 300 would stop the scroll at 300, short of its own top.
        panel.write("import QtQuick\nRectangle { objectName: \"deepReadStandIn\"; property QtObject host; "
                    "implicitHeight: 900; color: \"purple\" }\n");
        // Closing flushes the buffered text to disk; the QML engine reads the file by its path
        // while the view loads.
        panel.close();
        // The context properties must be set before loadInline(), whose QML refers to them by
        // these names.
        harness.view().rootContext()->setContextProperty("paneModel", f.pane.get());
        harness.view().rootContext()->setContextProperty("panelModel", &panelModel);
        harness.view().rootContext()->setContextProperty("panelSource", QUrl::fromLocalFile(panel.fileName()));
        QString error;
        ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.Recap\n"
                                       "ChatterfoldToolView { width: 900; height: 640; model: paneModel;"
                                       " deepReadPanel: panelModel; deepReadSource: panelSource }",
            &error))
            << error.toStdString();
        harness.show();
    }
    QQuickItem *item(const QString &name) const { return harness.find(name); }
    // An absent item and a hidden one both give false, and an item inside a hidden parent counts
    // as hidden. Where a test needs the item to be gone, it compares item() with nullptr.
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Requires a visible target but not an enabled one, so that a test can also click a disabled
    // button and see that nothing happens.
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        ASSERT_TRUE(target->isVisible()) << name.toStdString();
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(target));
    }
    // Waits for the run to end, then lets pending events reach the view. A failed ASSERT in here
    // returns only from this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
    // as well.
    void generateStory()
    {
        click("chatterfoldGenerate");
        ASSERT_TRUE(eventually([&] { return f.generator.state().kind == StateKind::done; }, 20000));
        QCoreApplication::processEvents();
    }

    // The harness is declared last and so destroyed first, while the pane model and panelModel
    // that its QML context points to still exist.
    PaneFixture f;
    QObject panelModel;
    ViewHarness harness;
};

TEST_F(ToolView, TheLobbyStartsARunAndTheStoryFaceFollowsWithItsToolbar)
{
    EXPECT_TRUE(shown("chatterfoldLobbyScroll"));
    EXPECT_FALSE(shown("chatterfoldStoryFace"));
    EXPECT_EQ(f.appearHooks, 1) << "the pane's appearance reaches the model";

    click("chatterfoldIncludeNames");
    ASSERT_NO_FATAL_FAILURE(generateStory());
    // The engine records the arguments of every start, so a single entry also shows that one click
    // made one run.
    ASSERT_EQ(f.engine.runs().size(), 1);
    EXPECT_EQ(f.engine.runs().at(0).last(), "--no-people") << "the lobby's choice goes to the engine";
    EXPECT_TRUE(shown("chatterfoldStoryFace"));
    EXPECT_FALSE(shown("chatterfoldLobbyScroll"));

    // No web view in this run: the story face says so plainly.
    EXPECT_TRUE(shown("chatterfoldNoPreview"));
    EXPECT_TRUE(item("chatterfoldPreviewLoader")->property("item").value<QObject *>() == nullptr);
    for (const char *id : { "exit", "share", "export", "showInFinder", "openInBrowser" })
        EXPECT_TRUE(shown(QStringLiteral("chatterfoldAction_") + id)) << id;
    EXPECT_FALSE(shown("chatterfoldDeepReadToggle")) << "the flag has no value";
    EXPECT_FALSE(shown("chatterfoldToolbarContinueSetup"));

    click("chatterfoldAction_openInBrowser");
    ASSERT_EQ(f.opener.opened().size(), 1);
    EXPECT_EQ(f.opener.opened().at(0).url, QUrl::fromLocalFile(f.engine.pagePath()));

    click("chatterfoldAction_exit");
    EXPECT_TRUE(shown("chatterfoldLobbyScroll"));
    EXPECT_FALSE(shown("chatterfoldStoryFace"));
    // Leaving the story changes only the face shown; the generated page stays on disk.
    EXPECT_TRUE(QFile::exists(f.engine.pagePath()));
}

TEST_F(ToolView, ShareAndExportWaitWhileTheStatusLineShowsTheLastOutcome)
{
    ASSERT_NO_FATAL_FAILURE(generateStory());
    QQuickItem *share = item("chatterfoldAction_share");
    QQuickItem *exportButton = item("chatterfoldAction_export");
    ASSERT_TRUE(share && exportButton);
    EXPECT_TRUE(share->isEnabled());
    EXPECT_FALSE(shown("chatterfoldStatus"));

    // Without a page on screen the export fails at once; its message stays for 2.5 s.
    click("chatterfoldAction_export");
    EXPECT_FALSE(share->isEnabled());
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_TRUE(shown("chatterfoldStatus"));
    EXPECT_EQ(item("chatterfoldStatus")->property("text").toString(), f.preview.status().text);
    // Compares rgba() values because equality of QColor also takes the colour model into account,
    // not just the resulting colour.
    EXPECT_EQ(item("chatterfoldStatus")->property("color").value<QColor>().rgba(), f.pane->statusColor().rgba());
    click("chatterfoldAction_share"); // disabled: nothing starts
    EXPECT_EQ(f.preview.status().kind, ChatterfoldPreviewNativeStatus::Kind::failed);

    // The scheduler's time is moved by hand, so the reset that ends the status comes due without a
    // real wait.
    f.scheduler.advance(ChatterfoldPreviewController::kResetDelayMs);
    QCoreApplication::processEvents();
    EXPECT_TRUE(share->isEnabled());
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_FALSE(shown("chatterfoldStatus"));
}

TEST_F(ToolView, TheDeepReadToggleMovesBetweenTheStoryAndThePanelBelowIt)
{
    ASSERT_NO_FATAL_FAILURE(generateStory());
    EXPECT_EQ(item("deepReadStandIn"), nullptr) << "no panel while the flag is off";

    f.setRemote(R"({"featureFlags":{"chatterfold-deep-read":true}})");
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown("chatterfoldDeepReadToggle"));
    QQuickItem *panel = item("deepReadStandIn");
    ASSERT_NE(panel, nullptr);
    QQuickItem *scroll = item("chatterfoldStoryScroll");
    QQuickItem *story = item("chatterfoldStory");
    EXPECT_EQ(story->height(), scroll->height()) << "the story fills the visible area";
    EXPECT_EQ(panel->width(), scroll->width());
    EXPECT_EQ(scroll->property("contentY").toReal(), 0);
    EXPECT_EQ(item("chatterfoldDeepReadToggle")->property("text").toString(), "Deep Read");
    // The column places the panel below the story when the window next lays out its items.
    ASSERT_TRUE(eventually([&] { return scroll->property("contentHeight").toReal() >= story->height() + panel->height(); }, 10000))
        << "the panel laid out below the story";

    click("chatterfoldDeepReadToggle");
    EXPECT_TRUE(f.pane->showingDeepRead());
    // The story is exactly as high as the visible area, so scrolling by its height puts the
    // panel's top edge at the top.
    EXPECT_EQ(scroll->property("contentY").toReal(), story->height()) << "the panel's top at the top";
    EXPECT_EQ(item("chatterfoldDeepReadToggle")->property("text").toString(), "Back to story");

    click("chatterfoldDeepReadToggle");
    EXPECT_EQ(scroll->property("contentY").toReal(), 0);

    // The flag turned off takes the toggle and the panel away.
    click("chatterfoldDeepReadToggle");
    // The remote configuration still says true at this point, so this also relies on the override
    // taking precedence over it. The toggle was clicked just before, so the flag goes off while
    // the panel is on screen.
    f.flags->setOverride(LMRFeatureFlag::chatterfoldDeepRead, false);
    QCoreApplication::processEvents();
    // processEvents() does not carry out deletions requested with deleteLater() here, so they are
    // sent explicitly; otherwise the removed panel could still be found by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown("chatterfoldDeepReadToggle"));
    EXPECT_EQ(item("deepReadStandIn"), nullptr);
    EXPECT_FALSE(f.pane->showingDeepRead());
    // Without the panel the content is only as high as the story, so the view has to return to the
    // top.
    EXPECT_EQ(scroll->property("contentY").toReal(), 0);
}

TEST_F(ToolView, TheRecapOnlyEditionOffersContinueSetupOnBothFaces)
{
    // The mode is switched after the view has loaded, so the button must appear through a change
    // signal. In the default mode the toolbar's button stays hidden, as the first test checks.
    f.settings.setAppExperienceMode(AppExperienceMode::ChatterfoldOnly);
    QCoreApplication::processEvents();
    click("chatterfoldContinueSetup");
    EXPECT_EQ(f.onboardingOpens, 1);
    ASSERT_NO_FATAL_FAILURE(generateStory());
    click("chatterfoldToolbarContinueSetup");
    // The counter adds up over both faces: one opening from the lobby, then a second from the
    // toolbar.
    EXPECT_EQ(f.onboardingOpens, 2);
}

} // namespace
} // namespace zarvo
