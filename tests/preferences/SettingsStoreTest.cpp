/*
 * Checks that the settings store reads every form of its JSON file, writes changes back at once
 * and never loses a file it could not fully understand. Most tests use a temporary home, open a
 * store there, call a setter and read the file again from disk. A second file, the companion's,
 * holds its own WhatsApp approval value, which overrides the one in the settings and is updated
 * along with it. Opening the same home again stands for a restart. A fixed clock makes the names
 * of saved-aside copies predictable. The remaining tests cover quiet hours, the raw text of enums,
 * the tool lists and access from QML.
 */
#include "preferences/SettingsStore.h"
#include "core/JsonReader.h"
#include "preferences/AnalyticsOptInSink.h"
#include "preferences/ToolCatalog.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTimeZone>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zarvo;
using nlohmann::json;

namespace {

// A missing file and an empty one both give empty bytes, so a caller that cares about the
// difference must check for existence separately.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Creates missing parent folders first. The fatal check ends only this helper, not the test that
// called it, so a failed open is reported and the test still runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be read or parsed gives JSON null, which equals none of the documents the
// tests expect.
json readJson(const QString &path)
{
    const JsonReadResult read = JsonReader::readJsonFile(path);
    return read ? *read.value : json();
}

// The mask keeps the set-user, set-group and sticky bits as well as the permissions, so comparing
// with 0600 also rules those out. A failed stat gives -1, which matches no mode.
int fileMode(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// Returns bare file names, so callers put the folder in front before opening or removing one.
QStringList corruptCopies(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("settings.json.corrupt-*") }, QDir::Files | QDir::Hidden);
}

// Puts both kinds of call into one list, so that a test can check their order as well as their
// number.
struct RecordingAnalytics : AnalyticsOptInSink {
    QStringList calls;
    void setUserEnabled(bool enabled) override { calls << (enabled ? "enabled" : "disabled"); }
    void captureTelemetryEnabled() override { calls << "telemetry_enabled"; }
};

// Each test gets its own home. Calling open again on that home acts as a restart, since the files
// are all that the two stores share. Tests that loop over cases make a separate home for each case
// instead.
class SettingsStoreTest : public ::testing::Test {
protected:
    TempHome home;
    QString settingsPath() const { return home.file(".orrin-mcp/settings.json"); }
    QString peltaPath() const { return home.file(".pelta-mcp/settings.json"); }
    std::unique_ptr<SettingsStore> open(SettingsStore::Dependencies deps = {})
    {
        return std::make_unique<SettingsStore>(home.path(), deps);
    }
};

// The fifteen top-level keys of a written document.
const std::vector<std::string> kTopLevelKeys { "birthday", "diagnostics", "experience", "first_run_complete",
    "labs", "legal", "media", "notifications", "quiet_hours", "require_approval", "schema_version",
    "telemetry", "transports", "walkthrough_complete", "walkthrough_skipped" };

// The JSON library keeps object keys in sorted order by default, so the result can be compared
// directly with the alphabetical list above.
std::vector<std::string> keysOf(const json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace

TEST_F(SettingsStoreTest, LoadsEachKindOfFile)
{
    // The two optional byte arrays are written to disk before the store opens; one left out means
    // that the file does not exist. The two flags say what opening may do to the settings file:
    // rewrite it, or first move a damaged one aside.
    struct Case {
        const char *name;
        std::optional<QByteArray> settings; // none: no file
        std::optional<QByteArray> pelta;
        bool rewritten; // the file is (re)written at creation
        bool movedAside;
        std::function<void(const SettingsStore &)> check;
    };
    // Leaves out the first-run flag, the one value on which a missing file and a bare flat file
    // differ.
    const auto defaultsExceptFirstRun = [](const SettingsStore &s) {
        EXPECT_TRUE(s.requireApproval());
        EXPECT_EQ(s.appExperienceMode(), AppExperienceMode::Full);
        EXPECT_EQ(s.enabledToolIDs(), ToolCatalog::allToolIDs());
        EXPECT_TRUE(s.acknowledgedLabIntroIDs().isEmpty());
        EXPECT_EQ(s.termsAcceptedVersion(), "");
        EXPECT_EQ(s.termsAcceptedAt(), 0);
        EXPECT_FALSE(s.whatsappRiskAcknowledged());
        EXPECT_TRUE(s.imessageEnabled());
        EXPECT_FALSE(s.whatsappEnabled());
        EXPECT_TRUE(s.whatsappRequireApproval());
        EXPECT_FALSE(s.walkthroughComplete());
        EXPECT_FALSE(s.walkthroughSkipped());
        EXPECT_EQ(s.birthdayDefaultSendMinute(), 540);
        EXPECT_EQ(s.birthdayClaudeTarget(), ClaudeTarget::Chat);
        // Minutes count from midnight: 1260 is 21:00 and 480 is 08:00, so the default window runs
        // overnight. The birthday default of 540 is 09:00.
        EXPECT_EQ(s.quietHours(), (QuietHours { true, 1260, 480 }));
        EXPECT_FALSE(s.productAnalyticsEnabled());
        EXPECT_FALSE(s.productAnalyticsPreferenceRecorded());
        EXPECT_TRUE(s.diagnosticsIncludeLocalEvents());
        EXPECT_FALSE(s.diagnosticsIncludeDaemonLogs());
        EXPECT_TRUE(s.diagnosticsIncludeCrashReports());
        EXPECT_TRUE(s.newMessageNotificationsEnabled());
        EXPECT_EQ(s.newMessageNotificationPreviewStyle(), NotificationPreviewStyle::ShortPreview);
        EXPECT_FALSE(s.embeddedMediaPreviews());
        // Holds even when the first run counts as complete, because no terms version has been
        // accepted yet.
        EXPECT_TRUE(s.shouldPresentOnboarding());
    };
    const auto freshDefaults = [&](const SettingsStore &s) {
        defaultsExceptFirstRun(s);
        EXPECT_FALSE(s.firstRunComplete());
    };
    // A flat file, even an empty object, shows that the application has run before, so its first
    // run counts as done.
    const auto flatDefaults = [&](const SettingsStore &s) {
        defaultsExceptFirstRun(s);
        EXPECT_TRUE(s.firstRunComplete());
    };

    // The schema version picks the form. A whole number of 2 or more is the nested form and is
    // left untouched on opening; a missing version, 1, the text "2" and 2.5 all mean the flat
    // form, which is rewritten as nested. Of the flat keys used here only the approval switch has
    // an effect: "whatsapp_enabled" set to true still gives the default. Bytes that are not a JSON
    // object are moved aside and replaced by defaults.
    const std::vector<Case> cases {
        { "no file", std::nullopt, std::nullopt, true, false, freshDefaults },
        { "empty object is the flat form", "{}", std::nullopt, true, false, flatDefaults },
        { "flat form keeps its approval switch",
            R"({"require_approval": false, "first_run_complete": false})", std::nullopt, true, false,
            [](const SettingsStore &s) {
                EXPECT_FALSE(s.requireApproval());
                // The file says false, but the flat form does not take this value from the file;
                // its mere existence settles it.
                EXPECT_TRUE(s.firstRunComplete());
                EXPECT_TRUE(s.shouldPresentOnboarding());
            } },
        { "schema 1 is the flat form", R"({"schema_version": 1, "whatsapp_enabled": true})", std::nullopt,
            true, false, flatDefaults },
        { "a text schema version is the flat form", R"({"schema_version": "2"})", std::nullopt, true, false,
            flatDefaults },
        { "a fractional schema version is the flat form", R"({"schema_version": 2.5})", std::nullopt, true,
            false, flatDefaults },
        { "schema 2 alone gives every default and is kept", R"({"schema_version": 2})", std::nullopt, false,
            false, freshDefaults },
        { "a later schema reads as the nested form", R"({"schema_version": 7, "first_run_complete": true})",
            std::nullopt, false, false, [](const SettingsStore &s) { EXPECT_TRUE(s.firstRunComplete()); } },
        { "schema 2 with every value set",
            R"({"schema_version": 2, "first_run_complete": true, "walkthrough_complete": true,
                "walkthrough_skipped": true, "require_approval": true,
                "experience": {"mode": "chatterfold_only", "enabled_tools": ["eq", "zeta", "messages"]},
                "labs": {"acknowledged_intro_ids": ["b", "a"]},
                "birthday": {"default_send_minute": 615, "claude_target": "cowork"},
                "quiet_hours": {"enabled": false, "start_minute": 1300, "end_minute": 400},
                "legal": {"terms_accepted_version": "2026-06-09", "terms_accepted_at": 1781000000.25,
                          "whatsapp_risk_acknowledged": true},
                "telemetry": {"product_analytics_enabled": true, "product_analytics_preference_recorded": true},
                "diagnostics": {"include_local_events": false, "include_daemon_logs": true,
                                "include_crash_reports": false},
                "notifications": {"new_messages_enabled": false, "preview_style": "count_only"},
                "media": {"embedded_previews": true},
                "transports": {"imessage": {"enabled": false, "require_approval": false},
                               "whatsapp": {"enabled": true, "require_approval": false}}})",
            std::nullopt, false, false,
            [](const SettingsStore &s) {
                EXPECT_TRUE(s.firstRunComplete());
                EXPECT_TRUE(s.walkthroughComplete());
                EXPECT_TRUE(s.walkthroughSkipped());
                // The top-level copy is not read in the nested form.
                EXPECT_FALSE(s.requireApproval());
                EXPECT_EQ(s.appExperienceMode(), AppExperienceMode::ChatterfoldOnly);
                // "zeta" is no known tool and is kept all the same. Reading does not filter ids,
                // so an entry unknown to the catalog survives.
                EXPECT_EQ(s.enabledToolIDs(), (QSet<QString> { "eq", "zeta", "messages" }));
                // The file lists "b" before "a"; the list form comes back sorted.
                EXPECT_EQ(s.acknowledgedLabIntroIDList(), (QStringList { "a", "b" }));
                EXPECT_EQ(s.birthdayDefaultSendMinute(), 615);
                EXPECT_EQ(s.birthdayClaudeTarget(), ClaudeTarget::Cowork);
                EXPECT_EQ(s.quietHours(), (QuietHours { false, 1300, 400 }));
                EXPECT_EQ(s.termsAcceptedVersion(), "2026-06-09");
                EXPECT_DOUBLE_EQ(s.termsAcceptedAt(), 1781000000.25);
                EXPECT_TRUE(s.whatsappRiskAcknowledged());
                EXPECT_TRUE(s.productAnalyticsEnabled());
                EXPECT_TRUE(s.productAnalyticsPreferenceRecorded());
                EXPECT_FALSE(s.diagnosticsIncludeLocalEvents());
                EXPECT_TRUE(s.diagnosticsIncludeDaemonLogs());
                EXPECT_FALSE(s.diagnosticsIncludeCrashReports());
                EXPECT_FALSE(s.newMessageNotificationsEnabled());
                EXPECT_EQ(s.newMessageNotificationPreviewStyle(), NotificationPreviewStyle::CountOnly);
                EXPECT_TRUE(s.embeddedMediaPreviews());
                EXPECT_FALSE(s.imessageEnabled());
                EXPECT_TRUE(s.whatsappEnabled());
                EXPECT_FALSE(s.whatsappRequireApproval());
                EXPECT_FALSE(s.shouldPresentOnboarding());
                // Onboarding is finished, yet the full services stay off because the mode is the
                // Chatterfold-only one. Both conditions are needed.
                EXPECT_FALSE(s.shouldRunFullExperienceServices());
            } },
        { "values of the wrong type give their defaults",
            R"({"schema_version": 2, "first_run_complete": "yes", "walkthrough_complete": 1,
                "experience": {"mode": "FULL-ish", "enabled_tools": ["messages", 3]},
                "labs": {"acknowledged_intro_ids": "a"},
                "birthday": {"default_send_minute": "600", "claude_target": "Cowork"},
                "quiet_hours": [1, 2],
                "legal": {"terms_accepted_version": 20260609, "terms_accepted_at": "now"},
                "telemetry": true,
                "diagnostics": {"include_local_events": null},
                "notifications": {"new_messages_enabled": "false", "preview_style": "Thread_Only"},
                "media": {"embedded_previews": 1},
                "transports": {"imessage": [], "whatsapp": {"enabled": "true"}}})",
            std::nullopt, false, false, freshDefaults },
        { "minutes beyond an int give their defaults",
            R"({"schema_version": 2, "birthday": {"default_send_minute": 99999999999},
                "quiet_hours": {"start_minute": 1.5, "end_minute": -5}})",
            std::nullopt, false, false,
            [](const SettingsStore &s) {
                // 99999999999 does not fit into an int and must not wrap round to some other
                // minute, so the default of 540 is used.
                EXPECT_EQ(s.birthdayDefaultSendMinute(), 540);
                // 1.5 is a number but not a whole one, so it is treated like a wrong type.
                EXPECT_EQ(s.quietStartMinute(), 1260);
                EXPECT_EQ(s.quietEndMinute(), -5); // read as it stands
            } },
        { "the companion's boolean wins for WhatsApp",
            R"({"schema_version": 2, "transports": {"whatsapp": {"require_approval": true}}})",
            R"({"require_approval": false, "poll_interval": 5})", false, false,
            [](const SettingsStore &s) { EXPECT_FALSE(s.whatsappRequireApproval()); } },
        { "a companion value that is no boolean is ignored",
            R"({"schema_version": 2, "transports": {"whatsapp": {"require_approval": false}}})",
            R"({"require_approval": "no"})", false, false,
            [](const SettingsStore &s) { EXPECT_FALSE(s.whatsappRequireApproval()); } },
        { "the companion's value also holds with no settings file", std::nullopt,
            R"({"require_approval": false})", true, false,
            [](const SettingsStore &s) { EXPECT_FALSE(s.whatsappRequireApproval()); } },
        { "a damaged file is saved aside", "{\"schema_version\": 2, \"first_run", std::nullopt, true, true,
            freshDefaults },
        { "a top level that is no object is saved aside", "[true]", std::nullopt, true, true, freshDefaults },
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        const QString settings = caseHome.file(".orrin-mcp/settings.json");
        if (c.settings)
            writeBytes(settings, *c.settings);
        if (c.pelta)
            writeBytes(caseHome.file(".pelta-mcp/settings.json"), *c.pelta);
        // Taken before the store exists, since opening may already replace the file.
        const QByteArray before = readBytes(settings);

        // A fixed time makes the name of a saved copy predictable: 05:10:00 UTC on 15 December
        // 2026 becomes the suffix 20261215T051000Z checked below.
        VirtualClock clock(QDateTime(QDate(2026, 12, 15), QTime(5, 10, 0), QTimeZone::utc()));
        SettingsStore store(caseHome.path(), SettingsStore::Dependencies { nullptr, &clock });
        c.check(store);
        // Also holds for damaged files: those are announced through the notice, while the error is
        // kept for failed writes.
        EXPECT_FALSE(store.lastError().has_value());

        const QByteArray after = readBytes(settings);
        if (c.rewritten) {
            const json written = readJson(settings);
            // A rewrite puts out the complete document with every section, however little the old
            // file contained.
            EXPECT_EQ(keysOf(written), kTopLevelKeys);
            EXPECT_EQ(written["schema_version"], 2);
            EXPECT_EQ(fileMode(settings), 0600);
        } else {
            // Compared byte for byte, so even a rewrite with the same values but other spacing
            // would fail.
            EXPECT_EQ(after, before);
        }
        // The companion's file is never written at creation.
        EXPECT_EQ(QFileInfo::exists(caseHome.file(".pelta-mcp/settings.json")), c.pelta.has_value());

        const QStringList copies = corruptCopies(caseHome.file(".orrin-mcp"));
        if (c.movedAside) {
            // Fatal, because the lines below take the first entry of the list.
            ASSERT_EQ(copies.size(), 1);
            EXPECT_EQ(copies.first(), "settings.json.corrupt-20261215T051000Z");
            const QString copy = caseHome.file(".orrin-mcp/" + copies.first());
            // The copy must hold the damaged bytes unchanged, as the file itself has been replaced
            // by defaults.
            EXPECT_EQ(readBytes(copy), *c.settings);
            EXPECT_EQ(store.corruptCopyPath(), copy);
            EXPECT_TRUE(store.notice().contains(copy)) << store.notice().toStdString();
        } else {
            EXPECT_TRUE(copies.isEmpty());
            EXPECT_TRUE(store.notice().isEmpty());
        }
    }
}

TEST_F(SettingsStoreTest, FlatFileIsRewrittenNestedWithBothApprovalCopies)
{
    writeBytes(settingsPath(), R"({"require_approval": false})");
    const auto store = open();
    // The nested form reads approval only from the iMessage transport, but the top-level copy is
    // still written. Both must carry the flat file's false, or a reader of one would disagree with
    // a reader of the other.
    const json written = readJson(settingsPath());
    EXPECT_EQ(written["require_approval"], false);
    EXPECT_EQ(written["transports"]["imessage"]["require_approval"], false);
    EXPECT_EQ(written["first_run_complete"], true);
    // JSON arrays compare in order, so this also requires the ids to be written sorted. The flat
    // file names no tools, which means all ten.
    EXPECT_EQ(written["experience"]["enabled_tools"],
        json({ "babysitter", "birthdays", "chatterfold", "dontGhost", "eq", "keepTabs", "messages",
            "textingAnalytics", "vadivozArire", "workPersonal" }));
}

TEST_F(SettingsStoreTest, EveryAssignmentWritesItsPlaceInTheFile)
{
    // The pointer is a JSON Pointer path to the one place in the written file where the assigned
    // value must appear.
    struct Case {
        const char *pointer;
        std::function<void(SettingsStore &)> assign;
        json expected;
    };
    // The first two rows make the same assignment but look in different places, since one approval
    // switch is written twice.
    const std::vector<Case> cases {
        { "/transports/imessage/require_approval", [](SettingsStore &s) { s.setRequireApproval(false); },
            false },
        { "/require_approval", [](SettingsStore &s) { s.setRequireApproval(false); }, false },
        { "/first_run_complete", [](SettingsStore &s) { s.setFirstRunComplete(true); }, true },
        { "/experience/mode",
            [](SettingsStore &s) { s.setAppExperienceMode(AppExperienceMode::ChatterfoldOnly); },
            "chatterfold_only" },
        { "/experience/enabled_tools",
            [](SettingsStore &s) {
                // The duplicate "zz" is dropped and the rest sorted by character code. Capital A
                // comes before every small letter, so "Ab" precedes "aa"; a sort that ignored case
                // would swap them.
                s.setEnabledToolIDList({ "zz", "Ab", "aa", "zz" });
            },
            json({ "Ab", "aa", "zz" }) },
        { "/labs/acknowledged_intro_ids",
            [](SettingsStore &s) {
                s.setAcknowledgedLabIntroIDs({ "eq", "dontGhost" });
            },
            json({ "dontGhost", "eq" }) },
        { "/legal/terms_accepted_version", [](SettingsStore &s) { s.setTermsAcceptedVersion("2026-06-09"); },
            "2026-06-09" },
        { "/legal/terms_accepted_at", [](SettingsStore &s) { s.setTermsAcceptedAt(1781000000.5); },
            1781000000.5 },
        { "/legal/whatsapp_risk_acknowledged", [](SettingsStore &s) { s.setWhatsappRiskAcknowledged(true); },
            true },
        { "/transports/imessage/enabled", [](SettingsStore &s) { s.setImessageEnabled(false); }, false },
        { "/transports/whatsapp/enabled", [](SettingsStore &s) { s.setWhatsappEnabled(true); }, true },
        { "/transports/whatsapp/require_approval",
            [](SettingsStore &s) { s.setWhatsappRequireApproval(false); }, false },
        { "/walkthrough_complete", [](SettingsStore &s) { s.setWalkthroughComplete(true); }, true },
        { "/walkthrough_skipped", [](SettingsStore &s) { s.setWalkthroughSkipped(true); }, true },
        { "/birthday/default_send_minute", [](SettingsStore &s) { s.setBirthdayDefaultSendMinute(600); },
            600 },
        { "/birthday/claude_target", [](SettingsStore &s) { s.setBirthdayClaudeTargetText("cowork"); },
            "cowork" },
        { "/quiet_hours/enabled", [](SettingsStore &s) { s.setQuietHoursEnabled(false); }, false },
        { "/quiet_hours/start_minute", [](SettingsStore &s) { s.setQuietStartMinute(1320); }, 1320 },
        { "/quiet_hours/end_minute", [](SettingsStore &s) { s.setQuietEndMinute(420); }, 420 },
        { "/telemetry/product_analytics_enabled",
            [](SettingsStore &s) { s.setProductAnalyticsEnabled(true); }, true },
        { "/diagnostics/include_local_events",
            [](SettingsStore &s) { s.setDiagnosticsIncludeLocalEvents(false); }, false },
        { "/diagnostics/include_daemon_logs",
            [](SettingsStore &s) { s.setDiagnosticsIncludeDaemonLogs(true); }, true },
        { "/diagnostics/include_crash_reports",
            [](SettingsStore &s) { s.setDiagnosticsIncludeCrashReports(false); }, false },
        { "/notifications/new_messages_enabled",
            [](SettingsStore &s) { s.setNewMessageNotificationsEnabled(false); }, false },
        { "/notifications/preview_style",
            [](SettingsStore &s) {
                s.setNewMessageNotificationPreviewStyle(NotificationPreviewStyle::ThreadOnly);
            },
            "thread_only" },
        { "/media/embedded_previews", [](SettingsStore &s) { s.setEmbeddedMediaPreviews(true); }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pointer);
        TempHome caseHome;
        SettingsStore store(caseHome.path());
        // Attached after construction, so writes made while opening are not counted. One
        // assignment gives one signal, also for the analytics switch, which changes a second value
        // along the way.
        QSignalSpy changed(&store, &SettingsStore::settingsChanged);
        c.assign(store);
        EXPECT_EQ(changed.count(), 1);
        const json written = readJson(caseHome.file(".orrin-mcp/settings.json"));
        // A path missing from the document makes this throw, so a value written in the wrong place
        // cannot pass unnoticed.
        EXPECT_EQ(written.at(json::json_pointer(c.pointer)), c.expected);
        EXPECT_EQ(keysOf(written), kTopLevelKeys);
        // A second store sees the value.
        SettingsStore reopened(caseHome.path());
        // Opening the file again must leave the document equal, which shows that a freshly written
        // file is accepted as current and needs no further conversion.
        EXPECT_EQ(readJson(caseHome.file(".orrin-mcp/settings.json")), written);
    }
}

TEST_F(SettingsStoreTest, AssigningTheSameValueStillWritesButSignalsNoChange)
{
    const auto store = open();
    QSignalSpy quiet(store.get(), &SettingsStore::quietHoursEnabledChanged);
    // With the file gone, its return after the assignment proves that a write took place, which
    // comparing contents could not show for an unchanged value.
    ASSERT_TRUE(QFile::remove(settingsPath()));
    store->setQuietHoursEnabled(store->quietHoursEnabled());
    EXPECT_TRUE(QFileInfo::exists(settingsPath()));
    EXPECT_EQ(quiet.count(), 0);

    // An unknown raw value from the interface changes and writes nothing.
    ASSERT_TRUE(QFile::remove(settingsPath()));
    // Raw text is matched exactly: "Full" differs from "full" by case, and "count-only" has a
    // hyphen where the raw value has an underscore.
    store->setAppExperienceModeText("Full");
    store->setNewMessageNotificationPreviewStyleText("count-only");
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
    EXPECT_EQ(store->appExperienceMode(), AppExperienceMode::Full);
}

TEST_F(SettingsStoreTest, AnalyticsChoiceReachesTheClientOnlyWhenItChanges)
{
    // Declared before the store, which is given its address, so that it is destroyed after the
    // store.
    RecordingAnalytics analytics;
    const auto store = open({ &analytics, nullptr });

    // False is already the value. Assigning it neither calls the client nor counts as a choice
    // made by the user, so the preference stays unrecorded.
    store->setProductAnalyticsEnabled(false);
    EXPECT_TRUE(analytics.calls.isEmpty());
    EXPECT_FALSE(store->productAnalyticsPreferenceRecorded());

    store->setProductAnalyticsEnabled(true);
    // The order matters: the client is switched on before the event is captured. Switching off,
    // further down, adds a single call and no event.
    EXPECT_EQ(analytics.calls, (QStringList { "enabled", "telemetry_enabled" }));
    EXPECT_TRUE(store->productAnalyticsPreferenceRecorded());
    EXPECT_EQ(readJson(settingsPath())["telemetry"]["product_analytics_preference_recorded"], true);

    store->setProductAnalyticsEnabled(false);
    EXPECT_EQ(analytics.calls, (QStringList { "enabled", "telemetry_enabled", "disabled" }));
}

TEST_F(SettingsStoreTest, PreferenceRecordedReachesTheFileOnlyWithTheNextWrite)
{
    const auto store = open();
    // Unlike the other setters tested here, this one changes only the value in memory. The false
    // read next is what opening the store wrote.
    store->setProductAnalyticsPreferenceRecorded(true);
    EXPECT_EQ(readJson(settingsPath())["telemetry"]["product_analytics_preference_recorded"], false);
    // False is the current value, so nothing changes, but the setter still writes the whole
    // document and takes the pending flag with it.
    store->setEmbeddedMediaPreviews(false);
    EXPECT_EQ(readJson(settingsPath())["telemetry"]["product_analytics_preference_recorded"], true);
}

TEST_F(SettingsStoreTest, WhatsAppApprovalIsMirroredKeepingTheCompanionsOtherKeys)
{
    // The two files disagree on purpose. The companion's false wins on opening, which makes the
    // later assignment of true a real change for both.
    writeBytes(
        settingsPath(), R"({"schema_version": 2, "transports": {"whatsapp": {"require_approval": true}}})");
    writeBytes(peltaPath(), R"({"require_approval": false, "poll_interval": 5, "nested": {"x": [1, 2]}})");
    const auto store = open();
    ASSERT_FALSE(store->whatsappRequireApproval());

    store->setWhatsappRequireApproval(true);
    EXPECT_EQ(readJson(settingsPath())["transports"]["whatsapp"]["require_approval"], true);
    // Compares parsed content: the other keys and the nested array must survive, while spacing and
    // key order may differ.
    EXPECT_EQ(readJson(peltaPath()),
        json::parse(R"({"require_approval": true, "poll_interval": 5, "nested": {"x": [1, 2]}})"));
    EXPECT_EQ(fileMode(peltaPath()), 0600);
    EXPECT_FALSE(store->lastError().has_value());
}

TEST_F(SettingsStoreTest, MirrorCreatesTheCompanionFolderWhenMissing)
{
    const auto store = open();
    // Opening alone must not create the companion's folder; only an approval change does.
    ASSERT_FALSE(QFileInfo::exists(home.file(".pelta-mcp")));
    store->setWhatsappRequireApproval(false);
    EXPECT_EQ(readJson(peltaPath()), json::parse(R"({"require_approval": false})"));
}

TEST_F(SettingsStoreTest, UnreadableCompanionFileIsLeftAsItIsAndReported)
{
    // One entry is cut off in the middle and the other is valid JSON of the wrong shape. Neither
    // can be updated key by key, so writing would discard whatever else the file holds.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "damaged", "{\"require_approval\": true, \"token_path\": " },
        { "not an object", "[\"require_approval\"]" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        const QString pelta = caseHome.file(".pelta-mcp/settings.json");
        writeBytes(pelta, c.bytes);
        SettingsStore store(caseHome.path());
        // The first entry contains the text true, but nothing is taken from a file that does not
        // parse. The true seen here is the default.
        EXPECT_TRUE(store.whatsappRequireApproval());

        store.setWhatsappRequireApproval(false);
        EXPECT_EQ(readBytes(pelta), c.bytes);
        ASSERT_TRUE(store.lastError().has_value());
        // Only the opening words are fixed; the reason after them depends on what went wrong.
        EXPECT_TRUE(store.lastError()->startsWith("couldn't update WhatsApp daemon settings: "))
            << store.lastError()->toStdString();
        // settings.json was written all the same.
        EXPECT_EQ(
            readJson(caseHome.file(".orrin-mcp/settings.json"))["transports"]["whatsapp"]["require_approval"],
            false);
    }
}

TEST_F(SettingsStoreTest, CompanionFileBehindASymbolicLinkIsNotFollowed)
{
    // The target holds valid JSON with approval off, so any reading or writing through the link
    // would show in the checks below.
    const QString elsewhere = home.file("elsewhere.json");
    writeBytes(elsewhere, R"({"require_approval": false, "other": 1})");
    ASSERT_TRUE(QDir().mkpath(home.file(".pelta-mcp")));
    ASSERT_TRUE(QFile::link(elsewhere, peltaPath()));

    const auto store = open();
    EXPECT_TRUE(store->whatsappRequireApproval()); // not read through the link
    store->setWhatsappRequireApproval(false);
    // Replacing the path with a regular file would leave the target untouched too, so the link
    // itself has to be checked as well.
    EXPECT_TRUE(QFileInfo(peltaPath()).isSymLink());
    EXPECT_EQ(readBytes(elsewhere), R"({"require_approval": false, "other": 1})");
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->startsWith("couldn't update WhatsApp daemon settings: "));
}

TEST_F(SettingsStoreTest, FailedWriteKeepsTheValueAndTheNextGoodWriteClearsTheError)
{
    const auto store = open();
    // Opening the store has already written the file, and it has to go before a folder can take
    // its name.
    ASSERT_TRUE(QFile::remove(settingsPath()));
    ASSERT_TRUE(QDir().mkpath(settingsPath())); // a folder in the file's place cannot be replaced
    QSignalSpy errors(store.get(), &SettingsStore::lastErrorChanged);

    store->setWalkthroughComplete(true);
    // The value in memory stays as assigned although it never reached the disk, and the next
    // successful write carries it along.
    EXPECT_TRUE(store->walkthroughComplete());
    ASSERT_TRUE(store->lastError().has_value());
    EXPECT_TRUE(store->lastError()->startsWith("couldn't write settings.json: "))
        << store->lastError()->toStdString();
    EXPECT_EQ(store->lastErrorText(), *store->lastError());

    ASSERT_TRUE(QDir(settingsPath()).removeRecursively());
    store->setWalkthroughSkipped(true);
    EXPECT_FALSE(store->lastError().has_value());
    // One signal when the error appears and one when the good write clears it.
    EXPECT_EQ(errors.count(), 2);
    const json written = readJson(settingsPath());
    // This value was assigned while writing failed. It is in the file now because each write puts
    // out the whole state, not just the latest change.
    EXPECT_EQ(written["walkthrough_complete"], true);
    EXPECT_EQ(written["walkthrough_skipped"], true);
}

TEST_F(SettingsStoreTest, SecondDamagedFileGetsItsOwnSavedName)
{
    // Both stores share this clock, which does not move, so both damaged files would get the same
    // name from the time alone. The second needs a different one, or it would overwrite the first
    // copy.
    VirtualClock clock(QDateTime(QDate(2026, 12, 15), QTime(5, 10, 0), QTimeZone::utc()));
    writeBytes(settingsPath(), "first damage");
    {
        // Creating the store is enough: the damaged file is moved aside and replaced in the
        // constructor.
        SettingsStore store(home.path(), SettingsStore::Dependencies { nullptr, &clock });
    }
    writeBytes(settingsPath(), "second damage");
    SettingsStore store(home.path(), SettingsStore::Dependencies { nullptr, &clock });
    const QStringList copies = corruptCopies(home.file(".orrin-mcp"));
    ASSERT_EQ(copies.size(), 2);
    // With two copies present, the path refers to the one this store made, not to the earlier one.
    EXPECT_EQ(readBytes(store.corruptCopyPath()), "second damage");
    store.clearNotice();
    EXPECT_TRUE(store.notice().isEmpty());
}

TEST_F(SettingsStoreTest, ANewerOrWrongTypedFileIsSavedAsideBeforeItIsReplaced)
{
    VirtualClock clock(QDateTime(QDate(2026, 12, 15), QTime(5, 10, 0), QTimeZone::utc()));
    // These files open normally, but writing them back would lose something: an unknown key from a
    // later schema, or a value whose type does not fit and was replaced by its default when read.
    const char *const files[] = {
        R"({"schema_version":3,"first_run_complete":true,"future_key":{"kept":1}})",
        R"({"schema_version":2,"first_run_complete":"yes","quiet_hours":{"enabled":true}})",
        R"({"schema_version":2,"quiet_hours":{"start_minute":"late"}})",
    };
    for (const char *bytes : files) {
        SCOPED_TRACE(bytes);
        // All rows share one home, so copies from the row before are removed to let the count
        // below speak for the current file alone.
        for (const QString &copy : corruptCopies(home.file(".orrin-mcp")))
            QFile::remove(home.file(".orrin-mcp/" + copy));
        writeBytes(settingsPath(), bytes);
        SettingsStore store(home.path(), SettingsStore::Dependencies { nullptr, &clock });
        EXPECT_EQ(readBytes(settingsPath()), QByteArray(bytes)) << "opening does not rewrite it";
        // The first write is what triggers the copy. The old bytes must be saved before this
        // replaces them, as nothing else still holds them.
        store.setQuietHoursEnabled(false);
        ASSERT_EQ(corruptCopies(home.file(".orrin-mcp")).size(), 1);
        EXPECT_EQ(readBytes(store.corruptCopyPath()), QByteArray(bytes));
        EXPECT_TRUE(store.notice().contains(store.corruptCopyPath()));
        // The file that claimed schema 3 is now written as schema 2, which is why its original is
        // worth keeping.
        EXPECT_EQ(readJson(settingsPath())["schema_version"], 2);
    }
    // A file of this version and types is rewritten in place, with no copy and no notice.
    for (const QString &copy : corruptCopies(home.file(".orrin-mcp")))
        QFile::remove(home.file(".orrin-mcp/" + copy));
    // Opens the file left by the last round of the loop, which the store wrote itself in the
    // current form.
    SettingsStore again(home.path(), SettingsStore::Dependencies { nullptr, &clock });
    again.setQuietHoursEnabled(true);
    EXPECT_TRUE(corruptCopies(home.file(".orrin-mcp")).isEmpty());
    EXPECT_TRUE(again.notice().isEmpty());
}

TEST_F(SettingsStoreTest, SetToolEnabledFollowsTheMessagesRules)
{
    // The transports are part of the expected result because switching one tool can also switch a
    // transport.
    struct Case {
        const char *name;
        bool imessage, whatsapp; // transports before
        QString tool;
        bool enabled;
        QSet<QString> before;
        QSet<QString> after;
        bool imessageAfter, whatsappAfter;
    };
    const QSet<QString> none;
    // Switching messages on brings vadivozArire with it and, if both transports are off, turns
    // iMessage on so that there is something to read; WhatsApp alone is enough to prevent that.
    // Switching messages off removes both ids but leaves the transports alone. Switching
    // vadivozArire off affects nothing else.
    const std::vector<Case> cases {
        { "messages on with both transports off", false, false, "messages", true, none,
            { "messages", "vadivozArire" }, true, false },
        { "messages on with WhatsApp alone", false, true, "messages", true, none,
            { "messages", "vadivozArire" }, false, true },
        { "messages off leaves the transports", false, false, "messages", false,
            { "messages", "vadivozArire", "eq" }, { "eq" }, false, false },
        { "another tool alone", false, false, "eq", true, none, { "eq" }, false, false },
        { "an unknown id is taken as it is", true, false, "made-up", true, { "eq" }, { "eq", "made-up" },
            true, false },
        { "vadivozArire off leaves messages", true, false, "vadivozArire", false,
            { "messages", "vadivozArire" }, { "messages" }, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome caseHome;
        SettingsStore store(caseHome.path());
        store.setImessageEnabled(c.imessage);
        store.setWhatsappEnabled(c.whatsapp);
        // Assigning the whole set applies none of the messages rules: in the third row it contains
        // messages while both transports stay off.
        store.setEnabledToolIDs(c.before);
        store.setToolEnabled(c.tool, c.enabled);
        EXPECT_EQ(store.enabledToolIDs(), c.after);
        EXPECT_EQ(store.imessageEnabled(), c.imessageAfter);
        EXPECT_EQ(store.whatsappEnabled(), c.whatsappAfter);
        // Reopening shows that the side effects reached the file too, and not just the value in
        // memory.
        SettingsStore reopened(caseHome.path());
        EXPECT_EQ(reopened.enabledToolIDs(), c.after);
        EXPECT_EQ(reopened.imessageEnabled(), c.imessageAfter);
    }
}

TEST_F(SettingsStoreTest, FirstRunGates)
{
    struct Case {
        bool firstRun;
        const char *terms;
        AppExperienceMode mode;
        bool presentOnboarding;
        bool fullServices;
    };
    // Onboarding ends only when the first run is done and the accepted terms are exactly
    // "2026-06-09". An older version brings it back, and so does a trailing space, because the
    // text is not trimmed. The full services also need the Full mode.
    const Case cases[] = {
        { false, "", AppExperienceMode::Full, true, false },
        { true, "", AppExperienceMode::Full, true, false },
        { true, "2026-01-01", AppExperienceMode::Full, true, false },
        { false, "2026-06-09", AppExperienceMode::Full, true, false },
        { true, "2026-06-09", AppExperienceMode::Full, false, true },
        { true, "2026-06-09", AppExperienceMode::ChatterfoldOnly, false, false },
        { true, "2026-06-09 ", AppExperienceMode::Full, true, false },
    };
    // One store serves all rows. That works because each row sets all three inputs, so nothing
    // carries over from the row before.
    const auto store = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.terms) + (c.firstRun ? " first run done" : ""));
        store->setFirstRunComplete(c.firstRun);
        store->setTermsAcceptedVersion(QString::fromLatin1(c.terms));
        store->setAppExperienceMode(c.mode);
        EXPECT_EQ(store->shouldPresentOnboarding(), c.presentOnboarding);
        EXPECT_EQ(store->shouldRunFullExperienceServices(), c.fullServices);
        // Looks the property up by name, as QML does. A misspelt or unregistered name would read
        // as false and fail on the row that expects true.
        EXPECT_EQ(store->property("shouldRunFullExperienceServices").toBool(), c.fullServices);
    }
}

TEST(QuietHours, WindowsAcrossAndWithinADay)
{
    struct Case {
        QuietHours hours;
        int minute;
        bool inside;
    };
    const QuietHours night { true, 21 * 60, 8 * 60 };
    const QuietHours day { true, 13 * 60, 14 * 60 };
    // The start minute is inside and the end minute is not. The night window starts at 1260 and
    // ends at 480; as the start is later, it wraps past midnight, so 1350 and 479 are inside and
    // 480 is out. The day window covers 780 up to 839. Equal start and end give an empty window,
    // not a whole day, and a disabled one contains nothing.
    const Case cases[] = {
        { night, 22 * 60 + 30, true },
        { night, 7 * 60 + 59, true },
        { night, 0, true },
        { night, 21 * 60, true },
        { night, 8 * 60, false },
        { night, 20 * 60 + 59, false },
        { night, 12 * 60, false },
        { day, 13 * 60, true },
        { day, 13 * 60 + 59, true },
        { day, 14 * 60, false },
        { day, 12 * 60 + 59, false },
        { { false, 21 * 60, 8 * 60 }, 23 * 60, false },
        { { true, 600, 600 }, 600, false },
        { { true, 600, 600 }, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.hours.startMinute << "-" << c.hours.endMinute << " at " << c.minute);
        EXPECT_EQ(c.hours.contains(c.minute), c.inside);
    }
    // Seconds are dropped, not rounded: 07:59:30 is 7 times 60 plus 59, which is 479. Rounding up
    // to 480 would end an 08:00 window half a minute early.
    EXPECT_EQ(QuietHours::minuteOfDay(QDateTime(QDate(2026, 1, 2), QTime(7, 59, 30), QTimeZone::utc())), 479);
}

TEST(SettingsEnums, RawValuesRoundTripAndNothingElseParses)
{
    for (AppExperienceMode mode : kAllAppExperienceModes)
        EXPECT_EQ(appExperienceModeFromString(toString(mode)), mode);
    for (ClaudeTarget target : kAllClaudeTargets)
        EXPECT_EQ(claudeTargetFromString(toString(target)), target);
    EXPECT_EQ(toString(AppExperienceMode::ChatterfoldOnly), "chatterfold_only");
    EXPECT_EQ(toString(ClaudeTarget::Cowork), "cowork");
    // Covers empty text, wrong case, the enumerator spelling and a leading space. Each is tried on
    // both parsers, and neither trims nor ignores case.
    for (const char *bad : { "", "Full", "chatterfoldOnly", " full", "Cowork", "CHAT" }) {
        EXPECT_FALSE(appExperienceModeFromString(QString::fromUtf8(bad))) << bad;
        EXPECT_FALSE(claudeTargetFromString(QString::fromUtf8(bad))) << bad;
    }
}

TEST(ToolCatalog, ListsTheTenToolsAndTheNineChoosable)
{
    EXPECT_EQ(ToolCatalog::allToolIDs().size(), 10);
    EXPECT_EQ(ToolCatalog::chatDbToolIDs(), ToolCatalog::allToolIDs());
    EXPECT_EQ(ToolCatalog::chatterfoldOnlyToolIDs(), QSet<QString> { "chatterfold" });
    // The choosable list leaves out vadivozArire, which comes along when messages is switched on.
    // It is an ordered list, unlike the full set, so its first entry can be pinned.
    const QStringList &choosable = ToolCatalog::choosableToolIDs();
    EXPECT_EQ(choosable.size(), 9);
    EXPECT_EQ(choosable.first(), "chatterfold");
    EXPECT_FALSE(choosable.contains("vadivozArire"));
    for (const QString &id : choosable)
        EXPECT_TRUE(ToolCatalog::allToolIDs().contains(id)) << id.toStdString();
}

TEST_F(SettingsStoreTest, InterfaceReadsAndAssignsThroughProperties)
{
    const auto store = open();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine does not take ownership of the store. The store is declared before the engine, so
    // it outlives the engine that refers to it.
    engine.rootContext()->setContextProperty(QStringLiteral("settings"), store.get());
    // Runs one piece of QML code against the store and reports any script error, such as a
    // misspelt name. The check is not fatal because a fatal one cannot be used in a function that
    // returns a value.
    const auto evaluate = [&](const char *code) {
        QQmlExpression expression(engine.rootContext(), nullptr, QString::fromUtf8(code));
        const QVariant result = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
        return result;
    };

    EXPECT_EQ(evaluate("settings.newMessageNotificationPreviewStyle").toString(), "short_preview");
    EXPECT_EQ(evaluate("settings.shouldPresentOnboarding").toBool(), true);
    evaluate("settings.birthdayClaudeTarget = 'cowork'");
    // Assigned as a plain list, without the rules of setToolEnabled: messages is included here,
    // yet vadivozArire does not appear in the set checked below.
    evaluate("settings.enabledToolIDs = ['messages', 'eq']");
    evaluate("settings.quietStartMinute = 1320");
    evaluate("settings.setToolEnabled('birthdays', true)");
    evaluate("settings.firstRunComplete = true; settings.termsAcceptedVersion = '2026-06-09'");

    EXPECT_EQ(store->birthdayClaudeTarget(), ClaudeTarget::Cowork);
    EXPECT_EQ(store->enabledToolIDs(), (QSet<QString> { "messages", "eq", "birthdays" }));
    // The property hands QML a sorted list, so the text is the same whatever order the ids were
    // assigned in.
    EXPECT_EQ(evaluate("settings.enabledToolIDs.join(',')").toString(), "birthdays,eq,messages");
    // True because the two assignments above finished onboarding and the mode is still the default
    // Full.
    EXPECT_EQ(evaluate("settings.shouldRunFullExperienceServices").toBool(), true);
    // Assignments from QML must end up in the file just like calls to the C++ setters.
    const json written = readJson(settingsPath());
    EXPECT_EQ(written["quiet_hours"]["start_minute"], 1320);
    EXPECT_EQ(written["birthday"]["claude_target"], "cowork");
}
