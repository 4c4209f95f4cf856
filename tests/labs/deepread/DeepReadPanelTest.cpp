/*
 * Loads the real QML panel in a test window over a real controller and panel model, then clicks it
 * and reads its items by object name. PanelFixture wires everything, with a scanner that ends in a
 * missing database error, so each run finished here fails and ready content comes from a cache
 * file written beforehand. Tests prepare keys and settings, call load(), act, and wait for signals
 * or visible changes. The last two tests need no fixture: one covers the remembered expansion, the
 * other how a headline shrinks.
 */
#include "labs/deepread/DeepReadController.h"
#include "labs/deepread/DeepReadPanelModel.h"

#include "DeepReadFixture.h"
#include "analytics/AnalyticsClient.h"
#include "core/RelativeTimeTicker.h"
#include "design/ViewHarness.h"
#include "labs/deepread/DeepReadCacheFile.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/SettingsStore.h"
#include "preferences/VadivozArireKeychain.h"
#include "support/VirtualScheduler.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace zarvo {
namespace {

using namespace drtest;

// Searches depth first through the visual children and returns the first match, which may be the
// starting item itself. A null item simply gives null.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, name))
            return found;
    return nullptr;
}

// Collects a parent before its children and siblings in child order, which is what lets tests pick
// a trait or link by index.
QList<QQuickItem *> allIn(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    if (!item)
        return found;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        found += allIn(child, name);
    return found;
}

// Visibility in Qt Quick includes the ancestors, so an item in a hidden section does not count as
// shown. A missing item also gives false, which lets tests expect absence without a null check.
bool shown(QQuickItem *item)
{
    return item && item->isVisible() && item->width() > 0;
}

// Sends a real mouse click to the item's centre through the window, so whatever lies on top there
// receives it. The item must not be null.
void click(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// A plain struct and not a test fixture class, because tests pass constructor arguments to choose
// a cached result or a held scan.
struct PanelFixture {
    QTemporaryDir dir;
    VirtualScheduler clock { kNow };
    RelativeTimeTicker ticker { clock };
    InMemorySecretStore secrets;
    InMemoryDefaults defaults;
    VadivozArireKeychain keychain { secrets };
    LabModelPreferences preferences { defaults, keychain };
    AnalyticsClient analytics { dir.filePath("analytics") };
    QThreadPool pool;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<DeepReadController> controller;
    std::unique_ptr<DeepReadPanelModel> model;
    QStringList selected;
    int forcedRuns = 0;
    int plainRuns = 0;
    // Declared last and therefore destroyed first, so the QML goes away before the model,
    // controller and stores it is bound to.
    ViewHarness harness;

    // With cached set, the controller starts ready. With a semaphore given, each scan waits for
    // one permit.
    explicit PanelFixture(bool cached = false, QSemaphore *hold = nullptr)
    {
        const QString cache = dir.filePath(".orrin-mcp/chatterfold-deep-read.json");
        // Four traits are stored so that a test can see the panel stop at three, and 7200 seconds
        // back makes the age read as two hours. The file has to exist before the controller is
        // built, since that is when it is read.
        if (cached) {
            DeepReadInsights insights = sampleInsights();
            insights.voice.traits = { "one", "two", "three", "four" };
            insights.generatedAt = kNow.addSecs(-7200);
            DeepReadCacheFile::store(insights, cache);
        }
        settings = std::make_unique<SettingsStore>(dir.path());
        DeepReadController::Dependencies deps;
        deps.cacheFile = cache;
        // No database here; a held scan keeps the controller busy until released.
        deps.scanner = [hold] {
            if (hold)
                hold->acquire();
            return DeepReadResult<DeepReadStats>(DeepReadError::chatDbMissing());
        };
        deps.preferences = &preferences;
        deps.analytics = &analytics;
        deps.clock = &clock;
        deps.pool = &pool;
        controller = std::make_unique<DeepReadController>(std::move(deps));
        DeepReadPanelModel::Dependencies panel;
        panel.controller = controller.get();
        panel.defaults = &defaults;
        panel.preferences = &preferences;
        panel.settings = settings.get();
        panel.clock = &clock;
        panel.ticker = &ticker;
        // Stands in for the app's navigation and records which item a card link asks for.
        panel.select = [this](const QString &item) { selected.append(item); };
        model = std::make_unique<DeepReadPanelModel>(std::move(panel));
        // Set before load(), because the inline QML binds host to this name as soon as it is
        // created.
        harness.view().rootContext()->setContextProperty("panelModel", model.get());
    }

    // Scans may still be running on the pool, so they are waited for before the members go. A test
    // with a held scan must release it first, or this never returns.
    ~PanelFixture() { pool.waitForDone(); }

    // Kept apart from the constructor so that a test can save a key first and have the panel start
    // with it.
    void load()
    {
        QString error;
        ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.DeepRead\nChatterfoldDeepReadPanel { "
                                       "width: 900; host: panelModel }",
            &error))
            << error.toStdString();
        // The window is as wide as the panel, so clicks at the items' scene positions land inside
        // it.
        harness.view().resize(900, 400);
        harness.show();
    }

    QQuickItem *find(const char *name) const { return findIn(harness.root(), QString::fromLatin1(name)); }
};

// Starts with neither a cache nor a key. The failure shown is the scan's, because the scan runs
// before a key is asked for.
TEST(DeepReadPanel, IdleWithoutAKeyRunsIntoTheNoKeyFailureAndOffersARetry)
{
    PanelFixture f;
    f.load();
    ASSERT_TRUE(shown(f.find("deepReadEmpty")));
    // Without a saved key there is no cost to announce, so the line stays hidden.
    EXPECT_FALSE(shown(f.find("deepReadCostLine")));
    EXPECT_EQ(f.find("deepReadPrivacyLine")->property("text").toString(),
        QString::fromUtf8(
            "Aggregate stats + message metadata only \u2014 message bodies never leave this computer."));
    EXPECT_FALSE(shown(f.find("deepReadRegenerate")));

    // "Run Deep Read" asks without force: the scan fails here, as it would with no database.
    QSignalSpy finished(f.controller.get(), &DeepReadController::runFinished);
    click(&f.harness.view(), f.find("deepReadRun"));
    ASSERT_TRUE(eventually([&] { return finished.size() == 1; }, 30000));
    ASSERT_TRUE(eventually([&] { return shown(f.find("deepReadFailed")); }));
    EXPECT_EQ(f.find("deepReadFailedText")->property("text").toString(), "Messages database not found.");
    ASSERT_TRUE(shown(f.find("deepReadRetry")));
    click(&f.harness.view(), f.find("deepReadRetry"));
    // The second finished signal shows that Retry started a new run.
    ASSERT_TRUE(eventually([&] { return finished.size() == 2; }, 30000));
}

// The key is saved before load(). Only the ending of the line is checked, as the price depends on
// the chosen model.
TEST(DeepReadPanel, TheCostLineShowsWithASavedKey)
{
    PanelFixture f;
    ASSERT_FALSE(f.keychain.saveAPIKey("sk-test", VadivozArireProvider::Anthropic));
    f.load();
    ASSERT_TRUE(shown(f.find("deepReadCostLine")));
    EXPECT_TRUE(f.find("deepReadCostLine")->property("text").toString().endsWith("per read"));
}

// A panel left open says how long ago its insights were read, anew on the beat, and tells it only
// when the words changed.
TEST(DeepReadPanel, TheReadAgeMovesWhileThePanelStaysOpen)
{
    PanelFixture f(true);
    f.load();
    ASSERT_TRUE(shown(f.find("deepReadReady")));
    QQuickItem *age = f.find("deepReadAge");
    EXPECT_EQ(age->property("text").toString(), "read 2 hr. ago");
    QSignalSpy told(f.model.get(), &DeepReadPanelModel::readAgeChanged);
    // The insights are two hours old; 59 minutes more make 2:59, which still reads as two hours,
    // so nothing may be signalled.
    f.clock.advance(59 * 60 * 1000);
    EXPECT_TRUE(told.isEmpty()) << "the same words are not told again";
    // The last minute brings the age to exactly three hours: the words change and one signal is
    // sent.
    f.clock.advance(60 * 1000);
    EXPECT_EQ(age->property("text").toString(), "read 3 hr. ago");
    EXPECT_EQ(told.size(), 1);
}

// Checks the cards of a cached result and then their links, in the full edition and in the
// recap-only one.
TEST(DeepReadPanel, ReadyCardsShowThreeTraitsTheScoreAndTheirLinks)
{
    PanelFixture f(true);
    f.load();
    ASSERT_TRUE(shown(f.find("deepReadReady")));
    EXPECT_EQ(f.find("deepReadAge")->property("text").toString(), "read 2 hr. ago");
    EXPECT_TRUE(shown(f.find("deepReadRegenerate")));
    const QList<QQuickItem *> traits = allIn(f.harness.root(), "deepReadTrait");
    ASSERT_EQ(traits.size(), 3);
    EXPECT_EQ(traits[2]->property("text").toString(), "three");
    EXPECT_EQ(f.find("deepReadScore")->property("text").toString(), "62");
    QQuickItem *bar = f.find("deepReadScoreBar");
    // A score of 62 fills 62 % of the track; half a pixel is allowed for rounding.
    EXPECT_NEAR(bar->width(), bar->parentItem()->width() * 0.62, 0.5);

    const QList<QQuickItem *> links = allIn(f.harness.root(), "deepReadTeeUp");
    ASSERT_EQ(links.size(), 4);
    for (QQuickItem *link : links)
        EXPECT_TRUE(link->isVisible());
    // The first and the last link are clicked, so a mix-up in the order of the cards would show in
    // the recorded names.
    click(&f.harness.view(), links[0]);
    click(&f.harness.view(), links[3]);
    EXPECT_EQ(f.selected, QStringList({ "vadivozArire", "workPersonal" }));

    // The recap-only edition offers no links.
    f.settings->setAppExperienceMode(AppExperienceMode::ChatterfoldOnly);
    QCoreApplication::processEvents();
    for (QQuickItem *link : allIn(f.harness.root(), "deepReadTeeUp"))
        EXPECT_FALSE(link->isVisible());
    // Calls the model directly: it must refuse in this mode by itself and not rely on the links
    // being hidden, so the two earlier selections remain the only ones.
    f.model->openItem("dontGhost");
    EXPECT_EQ(f.selected.size(), 2);
}

// Collapses and reopens the panel through its header, then checks that Regenerate starts a run
// without collapsing it.
TEST(DeepReadPanel, CollapsingHidesTheBodyAndRegenerateDoesNotToggle)
{
    PanelFixture f(true);
    f.load();
    click(&f.harness.view(), f.find("deepReadHeaderArea"));
    EXPECT_FALSE(f.model->expanded());
    // The choice is written to the defaults at once, as a real boolean.
    EXPECT_EQ(f.defaults.value(DeepReadPanelModel::kExpandedKey), QVariant(false));
    EXPECT_FALSE(f.find("deepReadBody")->isVisible());
    // The chevron may take a moment to turn, so the angle is waited for.
    EXPECT_TRUE(eventually([&] { return f.find("deepReadChevron")->rotation() == 180; })); // points up
    EXPECT_FALSE(f.find("deepReadRegenerate")->isVisible());
    EXPECT_FALSE(f.find("deepReadAge")->isVisible());
    // Collapsing is a matter of the view alone and leaves the controller's result in place.
    EXPECT_EQ(f.controller->state().kind, DeepReadController::State::Kind::Ready);

    click(&f.harness.view(), f.find("deepReadHeaderArea"));
    ASSERT_TRUE(f.model->expanded());
    ASSERT_TRUE(eventually([&] { return f.find("deepReadChevron")->rotation() == 0; }));
    QSignalSpy finished(f.controller.get(), &DeepReadController::runFinished);
    click(&f.harness.view(), f.find("deepReadRegenerate"));
    ASSERT_TRUE(eventually([&] { return finished.size() == 1; }, 30000));
    EXPECT_TRUE(f.model->expanded());
    // The forced run replaces the cached result with the scanner's error, which shows that it
    // really ran.
    EXPECT_EQ(f.controller->state().text, "Messages database not found.");
}

TEST(DeepReadPanel, ABusyRunShowsItsProgressAndIgnoresFurtherRequests)
{
    // Declared before the fixture so that it outlives it, since the fixture's destructor waits for
    // scans that use it.
    QSemaphore hold;
    PanelFixture f(true, &hold);
    f.load();
    click(&f.harness.view(), f.find("deepReadRegenerate"));
    ASSERT_TRUE(f.controller->isBusy());
    ASSERT_TRUE(eventually([&] { return shown(f.find("deepReadLoading")); }));
    EXPECT_EQ(f.find("deepReadLoadingText")->property("text").toString(),
        QString::fromUtf8("Reading a year of texting metadata\u2026"));
    EXPECT_FALSE(shown(f.find("deepReadRegenerate")));
    f.controller->generate(true);
    // One permit is for the held scan and the other for a second scan that must not happen. Were
    // it to happen, it would use up the permit counted below instead of hanging.
    hold.release(2);
    ASSERT_TRUE(eventually([&] { return !f.controller->isBusy(); }, 30000));
    f.pool.waitForDone();
    EXPECT_EQ(hold.available(), 1); // the second request never scanned
}

// Only the defaults are set in the dependencies, so the model has to work for this much without a
// controller, settings or ticker.
TEST(DeepReadPanelModel, ExpandedIsRememberedAndOpenAtFirst)
{
    InMemoryDefaults defaults;
    DeepReadPanelModel::Dependencies deps;
    deps.defaults = &defaults;
    DeepReadPanelModel first(deps);
    EXPECT_TRUE(first.expanded());
    first.toggleExpanded();
    // A new model on the same defaults stands for a restart of the app.
    EXPECT_FALSE(DeepReadPanelModel(deps).expanded());
    // A stored value that is not a boolean is ignored and the panel opens, even though this text
    // might suggest otherwise.
    defaults.setValue(DeepReadPanelModel::kExpandedKey, QStringLiteral("no"));
    EXPECT_TRUE(DeepReadPanelModel(deps).expanded());
}


// A card's two-line headline first shrinks (to 85 % at most) to fit its two lines, and is cut
// only when it does not fit even then.
TEST(DeepReadPrimaryText, ATwoLineHeadlineShrinksBeforeItIsCut)
{
    ViewHarness harness;
    // The plain Text in the middle uses the headline's font at 13 pixels and its width, but cannot
    // shrink. It serves as the measure of what fits at full size.
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.DeepRead\nItem { width: 400; height: 200\n"
                                   "DeepReadPrimaryText { objectName: 'fits'; width: 160; lines: 2 }\n"
                                   "Text { objectName: 'fixed'; width: 160; maximumLineCount: 2; wrapMode: Text.Wrap;"
                                   " font.family: DeepReadPalette.serif; font.italic: true; font.pixelSize: 13 }\n"
                                   "DeepReadPrimaryText { objectName: 'cut'; width: 160; lines: 2 } }"))
        << harness.lastError().toStdString();
    harness.show();
    QQuickItem *fits = harness.find(QStringLiteral("fits"));
    QQuickItem *fixed = harness.find(QStringLiteral("fixed"));
    QQuickItem *cut = harness.find(QStringLiteral("cut"));
    ASSERT_TRUE(fits && fixed && cut);
    // The shortest headline that no longer fits two lines at the full size.
    QString headline;
    // Font metrics differ between machines, so the headline is found by adding one short word at a
    // time until the plain Text is cut. Being the first that fails, it overflows only slightly and
    // should fit after a small reduction.
    for (int words = 2; words < 80 && headline.isEmpty(); ++words) {
        const QString candidate = QStringLiteral("ab ").repeated(words).trimmed();
        fixed->setProperty("text", candidate);
        QCoreApplication::processEvents();
        if (fixed->property("truncated").toBool())
            headline = candidate;
    }
    ASSERT_FALSE(headline.isEmpty());
    fits->setProperty("text", headline);
    // Sixty words are far too many for two lines of this width, even at the smallest size.
    cut->setProperty("text", QStringLiteral("word ").repeated(60).trimmed());
    QCoreApplication::processEvents();
    EXPECT_FALSE(fits->property("truncated").toBool()) << "shrinks to fit";
    EXPECT_LE(fits->property("lineCount").toInt(), 2);
    EXPECT_LT(fits->property("font").value<QFont>().pixelSize(), 13);
    // 85 % of 13 is 11.05, so 11 pixels is the lowest whole size allowed.
    EXPECT_GE(fits->property("font").value<QFont>().pixelSize(), 11);
    EXPECT_TRUE(cut->property("truncated").toBool()) << "cut when even 85 % does not fit";
    EXPECT_EQ(cut->property("lineCount").toInt(), 2);
}

} // namespace
} // namespace zarvo
