/*
 * Puts a recap pane model together with the objects it depends on, so that a test can drive the
 * pane without a network, a desktop or real waiting. The fake engine's temporary home holds the
 * analytics, settings, output, export and share paths. The constructor builds the flag store
 * first, then hands the pane plain pointers to the fixture's members. Tests steer it through
 * remoteBody and the setRemote and writePage helpers, and read the two counters to see which
 * callbacks the pane made.
 */
#pragma once

#include "FakeRecapEngine.h"

#include "analytics/AnalyticsClient.h"
#include "labs/recap/ChatterfoldGeneratorController.h"
#include "labs/recap/ChatterfoldPaneModel.h"
#include "labs/recap/ChatterfoldPreviewController.h"
#include "labs/recap/ChatterfoldPreviewExportController.h"
#include "platform/FakeFileShare.h"
#include "platform/FakeUrlOpener.h"
#include "platform/InMemoryDefaults.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/SettingsStore.h"

#include "support/Eventually.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace zarvo {

// The recap pane over the fake engine, with the run's stores in memory: feature flags whose
// remote answer the test sets, the settings of a temporary home, a fake desktop and virtual time
// for the status line.
struct PaneFixture {
    // Stays the first member: the initializers of analytics, settings, generator and exports below
    // ask it for paths, and members are built in the order they are declared.
    test::FakeRecapEngine engine;
    AnalyticsClient analytics { engine.home.mkdir("analytics") };
    VirtualScheduler scheduler;
    InMemoryDefaults defaults;
    FakeFileShare fileShare;
    FakeUrlOpener opener;
    SettingsStore settings { engine.home.path() };
    std::unique_ptr<FeatureFlagStore> flags;
    // The engine's path is looked up through the lambda at each call, so a test may change
    // engine.path after the fixture is built.
    ChatterfoldGeneratorController generator { { [this] { return std::optional<QString>(engine.path); }, {},
        engine.outputFolder(), &scheduler, ChatterfoldGeneratorController::kEngineTimeoutMs, &analytics } };
    ChatterfoldPreviewController preview { { &scheduler, nullptr } };
    ChatterfoldPreviewExportController exports { engine.home.path() + "/exports", engine.home.path() + "/share", &fileShare };
    int appearHooks = 0;
    int onboardingOpens = 0;
    // Declared after the objects its pointers lead to, so it is destroyed before them.
    std::unique_ptr<ChatterfoldPaneModel> pane;
    QByteArray remoteBody = R"({"featureFlags":{}})";

    PaneFixture()
    {
        analytics.setUserEnabled(true);
        FeatureFlagStore::Options options;
        options.filePath = engine.home.file(".orrin-mcp/feature-flags.json");
        options.config = AnalyticsClientConfig { "phc_test", QUrl("http://127.0.0.1:9") };
        options.analyticsEnabled = [] { return true; };
        // Answers inside the call itself with whatever remoteBody holds at that moment, so the
        // address in the config above is not contacted by this transport.
        options.transport = [this](const FeatureFlagRequest &, QObject *, auto done) { done({ remoteBody, {} }); };
        flags = std::make_unique<FeatureFlagStore>(std::move(options));
        ChatterfoldPaneModel::Dependencies deps;
        deps.generator = &generator;
        deps.preview = &preview;
        deps.exports = &exports;
        deps.defaults = &defaults;
        deps.flags = flags.get();
        deps.settings = &settings;
        deps.fileShare = &fileShare;
        deps.urlOpener = &opener;
        deps.analytics = &analytics;
        deps.onAppear = [this] { ++appearHooks; };
        deps.openOnboarding = [this] { ++onboardingOpens; };
        pane = std::make_unique<ChatterfoldPaneModel>(std::move(deps));
    }

    void setRemote(const QByteArray &body)
    {
        // The body is replaced before the refresh, since the transport reads it while answering.
        // The spy must also exist by then, or a signal sent during refresh() would be missed.
        remoteBody = body;
        QSignalSpy finished(flags.get(), &FeatureFlagStore::refreshFinished);
        flags->refresh();
        ASSERT_TRUE(eventually([&] { return finished.count() >= 1; }));
    }

    void writePage()
    {
        // Leaves a page on disk as an earlier run would have, without running the engine. The
        // folder is created first because opening a file for writing does not create its parents.
        QDir().mkpath(engine.outputFolder());
        QFile page(engine.pagePath());
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<p>earlier</p>");
    }
};

} // namespace zarvo
