/*
 * Drives the Settings section views in a real window and checks what they show and what they write
 * to disk. The fixture builds the stores over a temporary home, puts models on top of them, and
 * exposes both to an inline QML page by name. Tests act by emitting a control's own signal, then
 * read item properties on one side and the JSON files on the other. Feature flag requests are
 * answered locally as offline, and the diagnostics store is given no crash report folders.
 */
#include "settings/DiagnosticsSupportModel.h"
#include "settings/FeatureFlagOverridesModel.h"
#include "settings/ScheduledMessagesModel.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "platform/PlatformWording.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/SettingsStore.h"

#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QFile>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zarvo;

namespace {

// Returns null for a file that can't be opened and a discarded value for malformed text, with no
// parse exception.
nlohmann::json readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
}

// The section views over the real settings and flag stores of a temporary home.
class SettingsSectionViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The theme is one object shared by the whole process, so TearDown has to undo this or
        // later tests would inherit it.
        Theme::instance()->setReduceMotion(true);
        settings = std::make_unique<SettingsStore>(home.path());
        FeatureFlagStore::Options options;
        options.filePath = home.file(QStringLiteral(".orrin-mcp/feature-flags.json"));
        // Asks the settings store at the time of each call, so a switch flipped during a test
        // counts without rebuilding the flag store.
        options.analyticsEnabled = [this] { return settings->productAnalyticsEnabled(); };
        options.clock = &clock;
        options.transport = [](const FeatureFlagRequest &, QObject *, std::function<void(FeatureFlagTransportReply)> done) {
            done(FeatureFlagTransportReply { std::nullopt, QStringLiteral("offline") });
        };
        flags = std::make_unique<FeatureFlagStore>(std::move(options));
        flagsModel = std::make_unique<FeatureFlagOverridesModel>(*flags, QStringLiteral("Zarvo 1.0 · test"));
        times = std::make_unique<ScheduledMessagesModel>(*settings, &clock);
        DiagnosticsStore::Options diagnosticsOptions;
        diagnosticsOptions.rootDirectory = home.file(QStringLiteral(".orrin-mcp"));
        // With no folders to search, crash reports on the machine running the tests can't appear,
        // and the card reads "none found".
        diagnosticsOptions.diagnosticReportsDirectories = QStringList {};
        diagnostics = std::make_unique<DiagnosticsStore>(diagnosticsOptions);
        DiagnosticsSupportModel::Dependencies deps;
        deps.settings = settings.get();
        deps.store = diagnostics.get();
        deps.clock = &clock;
        diagnosticsModel = std::make_unique<DiagnosticsSupportModel>(deps);

        // These names must be in the context before the page loads, because its bindings look them
        // up while the items are created.
        QQmlContext *context = harness.view().rootContext();
        context->setContextProperty(QStringLiteral("settingsStore"), settings.get());
        context->setContextProperty(QStringLiteral("flagsModel"), flagsModel.get());
        context->setContextProperty(QStringLiteral("timesModel"), times.get());
        context->setContextProperty(QStringLiteral("diagnosticsModel"), diagnosticsModel.get());
        ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import QtQuick.Layouts
import Zarvo.Settings
Flickable {
    width: 480; height: 900
    contentHeight: column.implicitHeight
    ColumnLayout {
        id: column
        width: 480
        ScheduledMessagesSectionView { Layout.fillWidth: true; settings: settingsStore; times: timesModel }
        NotificationsSectionView { Layout.fillWidth: true; settings: settingsStore }
        MediaPreviewsSectionView { Layout.fillWidth: true; settings: settingsStore }
        TelemetrySectionView { Layout.fillWidth: true; settings: settingsStore }
        DiagnosticsSupportSectionView { Layout.fillWidth: true; settings: settingsStore; diagnostics: diagnosticsModel }
        DeveloperSectionView { Layout.fillWidth: true; flags: flagsModel }
    }
}
)")) << harness.lastError().toStdString();
        harness.show();
        // A fatal failure in SetUp makes the framework skip the test body, so tests run only with
        // a loaded and exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness.view()));
    }
    void TearDown() override { Theme::instance()->setReduceMotion(false); }

    // A missing item is recorded as a failure but still returned as null, so a caller that goes on
    // to use it needs its own check.
    QQuickItem *item(const QString &name)
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Presses a control the way the user does: its own click handler runs.
    void press(const QString &name)
    {
        QQuickItem *i = item(name);
        ASSERT_TRUE(i);
        // Emits the signal directly and sends no mouse event, so the press works wherever the
        // control lies in the scrolled page. It does not prove that the control can be reached
        // with the pointer.
        ASSERT_TRUE(QMetaObject::invokeMethod(i, "clicked"));
        QCoreApplication::processEvents();
    }
    // The value travels as a QVariant because the signal is looked up by name and argument type at
    // run time; a mismatch makes the call return false.
    void pick(const QString &name, const QVariant &value)
    {
        QQuickItem *i = item(name);
        ASSERT_TRUE(i);
        ASSERT_TRUE(QMetaObject::invokeMethod(i, "edited", Q_ARG(QVariant, value)));
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the home folder outlasts the stores that keep
    // their files in it.
    TempHome home;
    VirtualClock clock { QDateTime(QDate(2026, 7, 1), QTime(16, 0), Qt::UTC) };
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<FeatureFlagStore> flags;
    std::unique_ptr<FeatureFlagOverridesModel> flagsModel;
    std::unique_ptr<ScheduledMessagesModel> times;
    std::unique_ptr<DiagnosticsStore> diagnostics;
    std::unique_ptr<DiagnosticsSupportModel> diagnosticsModel;
    // Declared last so that the view goes first, while the stores and models named in its context
    // are still alive.
    ViewHarness harness;
};

} // namespace

TEST_F(SettingsSectionViews, CaptionsShowThePlatformWording)
{
    // The caption is hidden while quiet hours are off, so the box is switched on before its
    // visibility is checked.
    settings->setQuietHoursEnabled(true);
    QCoreApplication::processEvents();
    struct Case {
        const char *item;
        QString text;
    };
    const Case cases[] = {
        { "quietCaption", PlatformWording::quietHoursCaption() },
        { "mediaPreviewsExplanation", PlatformWording::mediaPreviewsExplanation() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        QQuickItem *caption = item(QString::fromLatin1(c.item));
        ASSERT_TRUE(caption);
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->property("text").toString(), c.text);
    }
}

TEST_F(SettingsSectionViews, EachSwitchWritesItsPlaceInSettingsJsonAndARestartKeepsIt)
{
    // The last field is the value after one press, so it is the opposite of the default. Pressing
    // a control twice would bring the default back.
    struct Case {
        const char *control;
        const char *group;
        const char *key;
        bool after;
    };
    const std::vector<Case> cases = {
        { "quietHoursBox", "quiet_hours", "enabled", false },
        { "switch:New message notifications", "notifications", "new_messages_enabled", false },
        { "switch:Rich previews for video links", "media", "embedded_previews", true },
        { "switch:Share privacy-safe product analytics", "telemetry", "product_analytics_enabled", true },
        { "switch:Include local app events", "diagnostics", "include_local_events", false },
        { "switch:Include daemon logs", "diagnostics", "include_daemon_logs", true },
        { "switch:Include crash reports", "diagnostics", "include_crash_reports", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        press(QString::fromUtf8(c.control));
        EXPECT_EQ(readJson(settings->file())[c.group][c.key], c.after);
    }
    // The quiet times are hidden with the box and kept in the file.
    EXPECT_FALSE(item("quietFrom")->isVisible());
    EXPECT_FALSE(item("quietCaption")->isVisible());
    // 1260 is 21 * 60, or 9:00 PM: switching quiet hours off leaves the chosen start in place for
    // when they come back on.
    EXPECT_EQ(readJson(settings->file())["quiet_hours"]["start_minute"], 1260);

    pick("previewStyle", QStringLiteral("count_only"));
    pick("birthdayTarget", QStringLiteral("cowork"));
    EXPECT_EQ(readJson(settings->file())["notifications"]["preview_style"], "count_only");
    EXPECT_EQ(readJson(settings->file())["birthday"]["claude_target"], "cowork");

    // A second store on the same home has to get its values from the file, which stands in for a
    // restart.
    SettingsStore reopened(home.path());
    EXPECT_FALSE(reopened.quietHoursEnabled());
    EXPECT_FALSE(reopened.newMessageNotificationsEnabled());
    EXPECT_TRUE(reopened.embeddedMediaPreviews());
    EXPECT_TRUE(reopened.productAnalyticsEnabled());
    EXPECT_TRUE(reopened.productAnalyticsPreferenceRecorded());
    EXPECT_TRUE(reopened.diagnosticsIncludeDaemonLogs());
    EXPECT_EQ(reopened.newMessageNotificationPreviewStyleText(), "count_only");
    EXPECT_EQ(reopened.birthdayClaudeTargetText(), "cowork");
}

TEST_F(SettingsSectionViews, AFlagOverrideShowsAtOnceAndReachesTheFlagsFile)
{
    EXPECT_EQ(item("flagValue_ai-usage")->property("text").toString(), "off · default");
    pick("flagChoice_ai-usage", QStringLiteral("on"));
    EXPECT_EQ(item("flagValue_ai-usage")->property("text").toString(), "on · override");
    // The control's word "on" is saved as the JSON value true, not as text.
    EXPECT_EQ(readJson(flags->filePath())["overrides"]["ai-usage"], true);

    // Analytics are off: the refresh says so and changes no row.
    press("refreshFlags");
    // The transport would have answered "offline", so this text shows that the refresh stopped at
    // the analytics setting and did not report a reply.
    EXPECT_EQ(item("lastFetch")->property("text").toString(), "Skipped — product analytics are off");
    EXPECT_EQ(item("buildLine")->property("text").toString(), "Zarvo 1.0 · test");
}

TEST_F(SettingsSectionViews, TheExportButtonRunsAnExportAndShowsItsLine)
{
    EXPECT_EQ(item("localEventCountValue")->property("text").toString(), "0");
    EXPECT_EQ(item("latestCrashReportValue")->property("text").toString(), "none found");
    EXPECT_FALSE(item("revealExport")->isVisible());
    press("exportDiagnostics");
    // The export goes on after the click returns, so the test waits up to 30 seconds for it to
    // end, then lets pending events reach the view before reading the message.
    ASSERT_TRUE(eventually([&] { return !diagnosticsModel->exporting(); }, 30'000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(item("exportMessage")->isVisible());
    // Only the start of the name is compared, as the rest is left open here.
    EXPECT_TRUE(item("exportMessage")->property("text").toString().startsWith(QLatin1String("Exported Lumaro-Diagnostics-")));
    EXPECT_TRUE(item("revealExport")->isVisible());
}
