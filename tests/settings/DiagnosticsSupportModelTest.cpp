#include "settings/DiagnosticsSupportModel.h"
#include "settings/SettingsViewModel.h"

#include "analytics/AnalyticsClient.h"
#include "platform/FakeUrlOpener.h"
#include "preferences/SettingsStore.h"

#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// The real settings and diagnostics stores in a temporary home; the export runs on a thread of
// the pool as in the application.
struct DiagnosticsFixture {
    TempHome home;
    VirtualClock clock { QDateTime(QDate(2026, 5, 4), QTime(10, 30), Qt::UTC) };
    SettingsStore settings { home.path() };
    std::unique_ptr<DiagnosticsStore> store;
    FakeUrlOpener opener;

    explicit DiagnosticsFixture(QString zipProgram = QStringLiteral("/usr/bin/zip"))
    {
        DiagnosticsStore::Options options;
        options.rootDirectory = home.file(QStringLiteral(".orrin-mcp"));
        options.diagnosticReportsDirectories = QStringList {};
        options.zipProgram = std::move(zipProgram);
        options.now = [this] { return clock.now(); };
        store = std::make_unique<DiagnosticsStore>(options);
    }

    std::unique_ptr<DiagnosticsSupportModel> make()
    {
        DiagnosticsSupportModel::Dependencies deps;
        deps.settings = &settings;
        deps.store = store.get();
        deps.opener = &opener;
        deps.clock = &clock;
        return std::make_unique<DiagnosticsSupportModel>(deps);
    }
};

} // namespace

// Each showing of the Settings pane counts what was logged since the card was made, before the
// requested section is served.
TEST(DiagnosticsSupportModel, ThePanesAppearanceReadsTheCountsAgain)
{
    DiagnosticsFixture f;
    auto model = f.make();
    SettingsViewModel::Options options;
    options.settings = &f.settings;
    options.sections = { { QStringLiteral("diagnostics"), model.get() } };
    int countAtHook = -1;
    options.onAppeared = [&] { countAtHook = model->eventCount(); };
    SettingsViewModel pane(std::move(options));
    ASSERT_EQ(model->eventCount(), 0);

    f.store->log(QStringLiteral("app.launched"));
    f.store->log(QStringLiteral("status.checked"));
    EXPECT_EQ(model->eventCount(), 0);
    QSignalSpy changed(model.get(), &DiagnosticsSupportModel::summaryChanged);
    pane.appeared();
    EXPECT_EQ(countAtHook, 0);
    EXPECT_EQ(model->eventCount(), 2);
    EXPECT_EQ(changed.count(), 1);
    pane.appeared(); // nothing new: no change
    EXPECT_EQ(changed.count(), 1);
}

TEST(DiagnosticsSupportModel, AnExportReportsItsZipAndTheCountsAreReadAgain)
{
    DiagnosticsFixture f;
    auto model = f.make();
    EXPECT_EQ(model->eventCount(), 0);
    EXPECT_EQ(model->latestCrashReportLabel(), "none found");
    EXPECT_FALSE(model->hasCrashReport());

    f.settings.setDiagnosticsIncludeLocalEvents(false);
    f.settings.setDiagnosticsIncludeCrashReports(false);
    model->exportDiagnostics();
    EXPECT_TRUE(model->exporting());
    EXPECT_FALSE(model->canRevealExport());
    model->exportDiagnostics(); // a second press while one runs does nothing
    ASSERT_TRUE(eventually([&] { return !model->exporting(); }, 30'000));

    ASSERT_TRUE(model->exportPath());
    EXPECT_TRUE(QFileInfo(*model->exportPath()).isFile());
    const QString name = QFileInfo(*model->exportPath()).fileName();
    EXPECT_TRUE(name.startsWith(QLatin1String("Lumaro-Diagnostics-")));
    EXPECT_EQ(model->exportMessage(), "Exported " + name);
    EXPECT_TRUE(model->exportSucceeded());
    EXPECT_TRUE(model->canRevealExport());
    // The counts were read again after the export: "export_started" is in them (the completion is
    // logged after they were read).
    EXPECT_EQ(model->eventCount(), 1);

    model->revealExport();
    model->revealLogs();
    ASSERT_EQ(f.opener.opened().size(), 2);
    EXPECT_EQ(f.opener.opened()[0].url, QUrl::fromLocalFile(QFileInfo(*model->exportPath()).absolutePath()));
    EXPECT_EQ(f.opener.opened()[1].url, QUrl::fromLocalFile(f.store->logsDirectoryPath()));
}

// The export line belongs to the showing in which the export ran: the next showing of Settings
// starts without it (and without "Reveal export").
TEST(DiagnosticsSupportModel, ANewShowingStartsWithoutAnEarlierExportsLine)
{
    DiagnosticsFixture f;
    auto model = f.make();
    SettingsViewModel::Options options;
    options.settings = &f.settings;
    options.sections = { { QStringLiteral("diagnostics"), model.get() } };
    SettingsViewModel pane(std::move(options));
    pane.appeared();
    model->exportDiagnostics();
    ASSERT_TRUE(eventually([&] { return !model->exporting(); }, 30'000));
    ASSERT_TRUE(model->canRevealExport());
    ASSERT_FALSE(model->exportMessage().isEmpty());

    QSignalSpy changed(model.get(), &DiagnosticsSupportModel::exportChanged);
    pane.appeared();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model->exportMessage().isEmpty());
    EXPECT_FALSE(model->canRevealExport());
    pane.appeared();
    EXPECT_EQ(changed.count(), 1) << "nothing left to clear";

    // An export still running when the pane shows again keeps its progress and its line.
    model->exportDiagnostics();
    pane.appeared();
    EXPECT_TRUE(model->exporting());
    ASSERT_TRUE(eventually([&] { return !model->exporting(); }, 30'000));
    EXPECT_TRUE(model->canRevealExport());
}

TEST(DiagnosticsSupportModel, AFailedExportAfterAGoodOneTakesTheRevealAway)
{
    DiagnosticsFixture good;
    auto first = good.make();
    first->exportDiagnostics();
    ASSERT_TRUE(eventually([&] { return !first->exporting(); }, 30'000));
    ASSERT_TRUE(first->canRevealExport());

    DiagnosticsFixture f(QStringLiteral("/nonexistent/zip"));
    auto model = f.make();
    model->exportDiagnostics();
    ASSERT_TRUE(eventually([&] { return !model->exporting(); }, 30'000));
    EXPECT_TRUE(model->exportMessage().startsWith(QLatin1String("Export failed: ")));
    EXPECT_FALSE(model->exportSucceeded());
    EXPECT_FALSE(model->canRevealExport());
    model->revealExport();
    EXPECT_TRUE(f.opener.opened().isEmpty());
}
