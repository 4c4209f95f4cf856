/*
 * Runs the application delegate over recording components and checks what it does at start,
 * activation, quit and console requests by reading the journal those components write. Most tests
 * build a Harness, note the journal length or choose a filter, call the delegate, and compare the
 * entries that result. Work the delegate defers only shows after the event loop has turned, so a
 * test calls settle() between a change and its expectation. Timed work runs on c.timers and
 * c.manifestScheduler, which tests advance by hand. The last test covers settings section names
 * and the focus target without a delegate.
 */
#include "RecordingAppComponents.h"

#include "shell/AppDelegate.h"
#include "shell/MenuBarStatusController.h"
#include "shell/SchedulingPause.h"
#include "shell/SendNotifications.h"
#include "shell/StandInHome.h"
#include "preferences/SettingsFocusController.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::RecordingAppComponents;

// A delegate over recording components in a private home. Without `overrideHome` the storage
// home override is unset, so the launch takes its full course.
struct Harness {
    // Members are destroyed in reverse order, so the components and the override go before the
    // home directory they were set up with.
    TempHome home;
    // Held for the harness's whole life, so the delegate sees the same setting from construction
    // to destruction.
    std::unique_ptr<ScopedEnv> override;
    RecordingAppComponents c;
    std::unique_ptr<AppDelegate> delegate;

    // The delegate must be built last: its constructor already creates the eager components, so
    // the environment and the paths in c have to be in place by then.
    explicit Harness(const char *overrideHome = nullptr)
    {
        override = std::make_unique<ScopedEnv>("LUMARO_HOME", overrideHome);
        c.cacheFolder = home.mkdir(QStringLiteral("manifest-cache"));
        c.featureFlagFile = home.file(QStringLiteral("feature-flags.json"));
        delegate = std::make_unique<AppDelegate>(c);
    }
    // The delegate goes first and the queue is run afterwards, while the components still exist.
    // Events a test left queued are thus used up here and do not leak into the next test.
    ~Harness()
    {
        delegate.reset();
        QCoreApplication::processEvents();
    }

    SettingsStore &settings() { return *delegate->settings(); }
    // Readiness needs both values; the full-experience test shows that a completed first run alone
    // starts nothing.
    void makeReady()
    {
        settings().setFirstRunComplete(true);
        settings().setTermsAcceptedVersion(QLatin1String(SettingsStore::kCurrentTermsVersion));
    }
    // What the delegate did after the given number of journal entries.
    QStringList since(qsizetype start) const { return c.journal.entries.mid(start); }
    // Several passes are made because an event handled in one pass may queue more work for the
    // next.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST(AppDelegateStartup, EagerFieldsAreCreatedOnceInOrderAndLazyOnesWaitForFirstUse)
{
    // Building the harness is the whole action under test. The journal is then compared in full,
    // so an extra, missing or reordered creation fails.
    Harness h;
    const QStringList expected {
        "new:store",
        "new:settings",
        "new:loginItem",
        "new:contactsExporter",
        "new:whatsappDaemon",
        "new:imessageDaemon",
        "new:nav",
        "new:automationStore",
        "new:settingsFocus",
        "new:statusController",
        "new:birthdayGenerator",
        "new:aiUsageLedger",
        "new:messagesViewState",
        "new:threadPriorities",
        "priorities.reload",
        "priorities.watch",
        "new:keepTabsStore",
        "new:contactAvatars",
        "new:updater",
        "new:controlManifest",
    };
    EXPECT_EQ(h.c.journal.entries, expected);
    EXPECT_EQ(h.delegate->nav()->selection(), ConsoleItem::messages());
    EXPECT_FALSE(h.delegate->settingsFocus()->target().has_value());
    // The controller is eager but its status item is not; the item appears only with the launch.
    EXPECT_EQ(h.delegate->statusController()->statusItem(), nullptr);
    EXPECT_EQ(h.delegate->openWindowAction, nullptr);

    // Lazy fields: made on first use, then kept; their arguments are the eager fields.
    QObject *flags = h.delegate->featureFlags();
    // A second call must hand back the same object. The journal comparison below backs this up
    // with one creation entry per field, although each was asked for twice.
    EXPECT_EQ(h.delegate->featureFlags(), flags);
    QObject *workPersonal = h.delegate->workPersonal();
    h.delegate->messageNotifications();
    h.delegate->messageNotifications();
    EXPECT_EQ(h.delegate->workPersonal(), workPersonal);
    EXPECT_EQ(h.since(expected.size()),
        (QStringList { "new:featureFlags", "new:workPersonal", "new:messageNotifications" }));
}

TEST(AppDelegateStartup, LaunchRunsItsStepsInOrder)
{
    Harness h;
    // With the preference on, hosting.start is expected as the last entry of the launch.
    h.c.hostingPreference = true;
    // An empty file is enough here: its presence in the home is what the expected
    // analytics.mcp:whatsapp entry reports.
    QFile witness(QDir(h.home.mkdir(QStringLiteral(".orrin-mcp"))).filePath("last_invocation_whatsapp.json"));
    ASSERT_TRUE(witness.open(QIODevice::WriteOnly));
    witness.close();
    // Taken after construction, so the comparison leaves out the creation entries checked by the
    // previous test.
    const qsizetype start = h.c.journal.entries.size();
    h.delegate->applicationDidFinishLaunching();
    const QStringList expected {
        "spools.cleanup:2026-01-01T00:00:00Z",
        "analytics.configure:0",
        "analytics.capture:appLaunched",
        "analytics.capture:appVersionSeen",
        "analytics.fda:0",
        "analytics.mcp:whatsapp",
        "new:featureFlags",
        "log:app_launch",
        "activationPolicy.regular",
        // not ready yet: no service, only the wiring of the remote control
        "imessage.suppressedCheck",
        "whatsapp.suppressedCheck",
        "updater.start",
        "hosting.start",
    };
    // An exact comparison, so it also proves that no service start slips in while setup is
    // unfinished.
    EXPECT_EQ(h.since(start), expected);
    EXPECT_FALSE(h.delegate->isHomeOverrideLaunch());
    EXPECT_GT(h.c.manifestScheduler.pendingCount(), 0) << "the control manifest was started";
    ASSERT_NE(h.delegate->statusController()->statusItem(), nullptr);

    // Launching again changes nothing.
    const qsizetype after = h.c.journal.entries.size();
    // A second call must leave no journal entry at all, not merely skip the services.
    h.delegate->applicationDidFinishLaunching();
    EXPECT_EQ(h.c.journal.entries.size(), after);

    // The spool clean-up repeats every 1800 s with the time of each firing.
    h.c.timers.advance(1800 * 1000 - 1);
    // One millisecond before the period, at 1,799,999 ms, nothing has fired. The next millisecond
    // completes 1,800,000 ms, and the stamp is the launch time of 00:00:00 plus 30 minutes.
    EXPECT_EQ(h.c.journal.count("spools.cleanup:2026-01-01T00:30:00Z"), 0);
    h.c.timers.advance(1);
    EXPECT_EQ(h.c.journal.count("spools.cleanup:2026-01-01T00:30:00Z"), 1);

    // The supervisors ask the control manifest; no kill is in force.
    EXPECT_FALSE(h.c.imessage->suppressed());
    EXPECT_FALSE(h.c.whatsapp->suppressed());

    // Each activation repeats the Full Disk Access probe, and only that.
    h.c.fullDiskAccess = true;
    const qsizetype beforeActive = h.c.journal.entries.size();
    h.delegate->applicationDidBecomeActive();
    EXPECT_EQ(h.since(beforeActive), QStringList { "analytics.fda:1" });
}

TEST(AppDelegateStartup, BundleRunsMigrateTheClientConfigurationAndLogOnlyChanges)
{
    // bundle decides whether the migration steps run; keys and links are what those steps report
    // as changed.
    struct Case {
        bool bundle;
        QStringList keys;
        QStringList links;
        QStringList expected;
    };
    // The first row has changes on offer but is no bundle, so nothing may run. The second runs
    // both steps and logs nothing because nothing changed. The third expects each log line
    // directly after its own step, not both at the end.
    const Case cases[] = {
        { false, { "a" }, { "b" }, {} },
        { true, {}, {}, { "migrate.config", "migrate.links" } },
        { true, { "orrin", "pelta" }, { "orrin-mcp" },
            { "migrate.config", R"(log:claude_config_migrated keys=["orrin", "pelta"])", "migrate.links",
                R"(log:compat_symlink_refreshed links=["orrin-mcp"])" } },
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.expected.join(u' ').toStdString());
        // A delegate launches only once, so each row needs its own.
        Harness h;
        h.c.bundle = cs.bundle;
        h.c.migratedKeys = cs.keys;
        h.c.refreshedLinks = cs.links;
        h.delegate->applicationDidFinishLaunching();
        EXPECT_EQ(h.c.journal.only({ "migrate.", "log:claude", "log:compat" }), cs.expected);
        if (cs.bundle) {
            EXPECT_EQ(h.c.symlinkFolder, QDir(h.home.path()).filePath("bin"));
        }
        // The update check starts in every row, bundle or not, so the migration branch must not
        // cut the launch short.
        EXPECT_EQ(h.c.journal.count("updater.start"), 1);
    }
}

TEST(AppDelegateStartup, StorageHomeOverrideLaunchStopsAfterTheStatusItem)
{
    TempHome storage;
    // This array owns the bytes behind the pointer passed to the harness.
    const QByteArray overridePath = storage.path().toUtf8();
    Harness h(overridePath.constData());
    // Hosting, both services and readiness are all switched on, so whatever stays absent below is
    // held back by the override and not by a missing setting.
    h.c.hostingPreference = true;
    h.settings().setImessageEnabled(true);
    h.settings().setWhatsappEnabled(true);
    h.makeReady();
    h.delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(h.delegate->isHomeOverrideLaunch());
    EXPECT_EQ(
        h.c.journal.only({ "log:" }), (QStringList { "log:app_launch", "log:demo_home_override_launch" }));
    // Nothing may be journalled after this line, which shows that the launch ended there.
    EXPECT_EQ(h.c.journal.entries.last(), "log:demo_home_override_launch");
    ASSERT_NE(h.delegate->statusController()->statusItem(), nullptr);
    // The badge still follows the draft count in this kind of launch, as the status item was made
    // before the stop.
    h.c.drafts->set(2);
    EXPECT_EQ(h.delegate->statusController()->badgeTitle(), " 2");

    // Even after settings change: no service, manifest, update check or hosting.
    h.settings().setWhatsappEnabled(false);
    h.settings().setWhatsappEnabled(true);
    Harness::settle();
    // An hour is four of the manifest's 900-second periods, enough for a running controller to
    // show itself.
    h.c.manifestScheduler.advance(3600 * 1000);
    for (const char *never : { "imessage.", "whatsapp.", "contacts.", "updater.", "hosting.start",
             "scheduledSend", "automationController", "messageNotifications", "viewState.warm" })
        EXPECT_TRUE(h.c.journal.only({ QString::fromLatin1(never) }).isEmpty()) << never;
    // Not even a first check is queued, whereas a normal launch leaves the pending count above
    // zero.
    EXPECT_EQ(h.c.manifestScheduler.pendingCount(), 0);
    EXPECT_FALSE(h.delegate->fullExperienceServicesStarted());
}

TEST(AppDelegateStartup, StandInHomeLaunchAlsoRunsSchedulingAndTheWhatsAppServiceButNothingElse)
{
    TempHome storage;
    {
        // The marker's content is what sets this launch apart from the bare storage home of the
        // previous test. The inner scope closes the file, so the text is on disk before the
        // delegate looks for it.
        QFile marker(storage.file(QLatin1String(StandInHome::kMarkerFileName)));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write(R"({"sends":"stand-ins"})");
    }
    const QByteArray overridePath = storage.path().toUtf8();
    Harness h(overridePath.constData());
    h.c.hostingPreference = true;
    h.settings().setImessageEnabled(true);
    h.settings().setWhatsappEnabled(true);
    EXPECT_EQ(h.delegate->schedulingPausedNotice(), QString());
    h.delegate->applicationDidFinishLaunching();
    EXPECT_TRUE(h.delegate->isHomeOverrideLaunch());
    EXPECT_TRUE(h.delegate->isStandInHomeLaunch());
    EXPECT_EQ(h.c.journal.only({ "log:" }),
        (QStringList { "log:app_launch", "log:demo_home_override_launch", "log:demo_home_stand_in_sends" }));
    // makeReady() was not called and the event loop has not turned, so these three start inside
    // the launch call and do not wait for setup.
    EXPECT_EQ(h.c.journal.only({ "whatsapp.start", "scheduledSend.start", "automationController.start" }),
        (QStringList { "whatsapp.start", "scheduledSend.start", "automationController.start" }));
    EXPECT_EQ(h.delegate->schedulingPausedNotice(), QString());
    Harness::settle();
    for (const char *never :
        { "imessage.start", "contacts.", "updater.", "hosting.start", "messageNotifications", "viewState.warm" })
        EXPECT_TRUE(h.c.journal.only({ QString::fromLatin1(never) }).isEmpty()) << never;
    EXPECT_FALSE(h.delegate->fullExperienceServicesStarted());
}

TEST(AppDelegateStartup, SchedulingPausedNoticeFollowsTheLaunch)
{
    {
        // A bare storage home: paused for the whole run.
        TempHome storage;
        const QByteArray overridePath = storage.path().toUtf8();
        Harness h(overridePath.constData());
        // Setup is complete here, so the pause reported below can only come from the storage home.
        h.makeReady();
        h.delegate->applicationDidFinishLaunching();
        EXPECT_EQ(h.delegate->schedulingPausedNotice(), SchedulingPause::kStorageHome);
    }
    {
        // The real home: paused until setup is finished, then running.
        Harness h;
        h.delegate->applicationDidFinishLaunching();
        EXPECT_EQ(h.delegate->schedulingPausedNotice(), SchedulingPause::kUntilSetup);
        // Attached after the launch, so it counts only the signals that finishing setup causes.
        QSignalSpy changed(h.delegate.get(), &AppDelegate::schedulingStateChanged);
        h.makeReady();
        Harness::settle();
        // makeReady() writes two settings and either may signal, so the exact number is left open.
        EXPECT_GE(changed.count(), 1);
        EXPECT_EQ(h.delegate->schedulingPausedNotice(), QString());
    }
}

TEST(AppDelegateStartup, BlankOverrideLaunchesAsWithout)
{
    // Three spaces must count as no override: the launch goes all the way to the update check.
    Harness h("   ");
    h.delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(h.delegate->isHomeOverrideLaunch());
    EXPECT_EQ(h.c.journal.count("log:demo_home_override_launch"), 0);
    EXPECT_EQ(h.c.journal.count("updater.start"), 1);
}

TEST(AppDelegateStartup, FullExperienceStartsWhenReadyOnTheNextTurnAndOnceTimeStepsOnce)
{
    Harness h;
    // WhatsApp starts switched off so that turning it on later is a separate change with its own
    // effect on the journal.
    h.settings().setWhatsappEnabled(false);
    h.delegate->applicationDidFinishLaunching();
    const QStringList services { "imessage.start", "whatsapp.start", "contacts.", "scheduledSend.",
        "automationController.", "messageNotifications.", "viewState.warm" };
    EXPECT_TRUE(h.c.journal.only(services).isEmpty());

    // First run complete but the terms not accepted: still nothing.
    h.settings().setFirstRunComplete(true);
    Harness::settle();
    EXPECT_TRUE(h.c.journal.only(services).isEmpty());

    // The change that makes the user ready starts the services, never within the notice itself.
    h.settings().setTermsAcceptedVersion(QLatin1String(SettingsStore::kCurrentTermsVersion));
    // Checked before the loop turns: the services may not start inside the settings change that
    // triggers them.
    EXPECT_TRUE(h.c.journal.only(services).isEmpty());
    Harness::settle();
    // whatsapp.start is absent because the service is disabled, and the warm-up entry carries 0;
    // the ready-at-launch test, with WhatsApp on, expects 1.
    EXPECT_EQ(h.c.journal.only(services),
        (QStringList { "imessage.start", "contacts.bootstrap", "scheduledSend.start",
            "automationController.start", "messageNotifications.start", "viewState.warm:0" }));
    EXPECT_TRUE(h.delegate->fullExperienceServicesStarted());

    // Turning WhatsApp on later starts its service; the once-per-run steps do not repeat.
    h.settings().setWhatsappEnabled(true);
    Harness::settle();
    EXPECT_EQ(h.c.journal.count("whatsapp.start"), 1);
    // The settings change runs the service start again, so iMessage and contacts are asked a
    // second time. Scheduling, automation and notifications are guarded and stay at one.
    EXPECT_EQ(h.c.journal.count("imessage.start"), 2);
    EXPECT_EQ(h.c.journal.count("contacts.bootstrap"), 2);
    for (const char *once :
        { "scheduledSend.start", "automationController.start", "messageNotifications.start" })
        EXPECT_EQ(h.c.journal.count(once), 1) << once;
    EXPECT_EQ(h.c.journal.only({ "viewState.warm" }).size(), 1);

    // Readiness lost later stops nothing.
    h.settings().setFirstRunComplete(false);
    Harness::settle();
    EXPECT_TRUE(h.c.journal.only({ ".stopBlocking" }).isEmpty());
}

TEST(AppDelegateStartup, ReadyAtLaunchStartsEverythingOnce)
{
    Harness h;
    h.makeReady();
    h.settings().setWhatsappEnabled(true);
    // The notices from the settings changes are used up before the launch, so what follows is
    // caused by the launch alone.
    Harness::settle();
    h.delegate->applicationDidFinishLaunching();
    // There is no settle() after the launch: when the user is already ready, the services start
    // within the call and before the update check.
    EXPECT_EQ(h.c.journal.only({ "imessage.start", "whatsapp.start", "contacts.", "scheduledSend.",
                  "viewState.warm", "updater.start" }),
        (QStringList { "imessage.start", "whatsapp.start", "contacts.bootstrap", "scheduledSend.start",
            "viewState.warm:1", "updater.start" }));
}

TEST(AppDelegateStartup, QuitStopsInOrderOnce)
{
    Harness h;
    h.c.hostingPreference = true;
    h.delegate->applicationDidFinishLaunching();
    const qsizetype start = h.c.journal.entries.size();
    h.delegate->applicationWillTerminate();
    // The second call must add nothing, since the comparison below lists a single pass.
    h.delegate->applicationWillTerminate();
    // Hosting stops first and the caches are cleared last, after both services have been stopped.
    EXPECT_EQ(h.since(start),
        (QStringList { "hosting.stop:1", "log:app_terminate", "imessage.stopBlocking",
            "whatsapp.stopBlocking", "viewState.clearCaches" }));
    EXPECT_TRUE(h.c.hostingPreference) << "the hosting preference is kept for the next launch";
    EXPECT_TRUE(h.delegate->hasTerminated());
    // The spool timer is gone; a settings change after quitting starts nothing.
    h.c.timers.advance(3600 * 1000);
    // Outside of a quit, becoming ready would start the full set of services on the next turn.
    h.makeReady();
    Harness::settle();
    // Five is the length of the quit list above, so neither two timer periods nor the settings
    // change added an entry.
    EXPECT_EQ(h.since(start).size(), 5);
}

TEST(AppDelegateStartup, AfterSendNoticeClearsOnlyForAKnownPlatform)
{
    // info is the payload of the notice; expected is empty when the notice must be ignored.
    struct Case {
        const char *name;
        QVariantMap info;
        QStringList expected;
    };
    // The platform must be text and match exactly, including case, or the notice is dropped. A bad
    // thread or handle does not drop it: the text "42" becomes none and the number 7 becomes an
    // empty handle. The last row uses 2 to the power 40, 1099511627776, which would be cut short
    // in 32 bits.
    const Case cases[] = {
        { "no platform", { { "threadID", 4 }, { "handle", "+15550001" } }, {} },
        { "platform not text", { { "platform", 1 } }, {} },
        { "unknown platform", { { "platform", "sms" }, { "threadID", 4 } }, {} },
        { "wrong case", { { "platform", "iMessage" } }, {} },
        { "imessage", { { "platform", "imessage" }, { "threadID", 42 }, { "handle", "+15550001" } },
            { "priorities.clear:imessage|42|+15550001" } },
        { "whatsapp, bad thread and handle",
            { { "platform", "whatsapp" }, { "threadID", "42" }, { "handle", 7 } },
            { "priorities.clear:whatsapp|none|" } },
        { "64-bit thread", { { "platform", "whatsapp" }, { "threadID", qint64(1) << 40 } },
            { "priorities.clear:whatsapp|1099511627776|" } },
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        Harness h;
        h.delegate->applicationDidFinishLaunching();
        // Before launching finished nothing observes the notice; afterwards it is handled on
        // the next turn.
        SendNotifications::shared().postDidSendMessage(cs.info);
        // Posting only queues the work, so the journal is still empty at this point.
        EXPECT_TRUE(h.c.journal.only({ "priorities.clear" }).isEmpty());
        Harness::settle();
        EXPECT_EQ(h.c.journal.only({ "priorities.clear" }), cs.expected);
    }
    // A delegate that is gone hears nothing.
    SendNotifications::shared().postDidSendMessage({ { "platform", "imessage" } });
    // There is nothing to compare; the loop is turned so that a delivery to a destroyed delegate
    // would show up here.
    Harness::settle();
}

TEST(AppDelegateStartup, ShowConsoleLogsTheTabAndSelectsWhatTheEditionOffers)
{
    struct Case {
        AppExperienceMode mode;
        ConsoleItem requested;
        QString tab;
        ConsoleItem selected;
    };
    const ConsoleItem recap = ConsoleItem::tool("chatterfold");
    // The log names the tab that was asked for, while the selection is what the edition allows. In
    // the ChatterfoldOnly mode settings is kept, but messages and the eq tool both end up at
    // chatterfold.
    const Case cases[] = {
        { AppExperienceMode::Full, ConsoleItem::tool("eq"), R"(tool("eq"))", ConsoleItem::tool("eq") },
        { AppExperienceMode::Full, ConsoleItem::settings(), "settings", ConsoleItem::settings() },
        { AppExperienceMode::ChatterfoldOnly, ConsoleItem::settings(), "settings", ConsoleItem::settings() },
        { AppExperienceMode::ChatterfoldOnly, ConsoleItem::messages(), "messages", recap },
        { AppExperienceMode::ChatterfoldOnly, recap, R"(tool("chatterfold"))", recap },
        { AppExperienceMode::ChatterfoldOnly, ConsoleItem::tool("eq"), R"(tool("eq"))", recap },
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.tab.toStdString());
        Harness h;
        h.settings().setAppExperienceMode(cs.mode);
        QStringList opened;
        // No window action is set yet, so this call must cope with an empty callback.
        h.delegate->showConsole(cs.requested);
        EXPECT_TRUE(opened.isEmpty());
        h.delegate->openWindowAction = [&](const QString &id) { opened << id; };
        h.delegate->showConsole(cs.requested);
        // showConsole() has run twice by now, so the last log line belongs to the second call.
        EXPECT_EQ(h.c.journal.only({ "log:console_open" }).last(), "log:console_open tab=" + cs.tab);
        EXPECT_EQ(h.delegate->nav()->selection(), cs.selected);
        // A single "main" shows that the earlier request was not stored and replayed once the
        // action was set.
        EXPECT_EQ(opened, QStringList { "main" });
    }
    EXPECT_EQ(ConsoleNavigation::normalizedSelection(std::nullopt, AppExperienceMode::Full),
        ConsoleItem::messages());
}

TEST(AppDelegateStartup, ReopenAndTheNotificationHookShowTheConsole)
{
    Harness h;
    QStringList opened;
    h.delegate->openWindowAction = [&](const QString &id) { opened << id; };
    // With true nothing is opened; only the false calls below open the window.
    EXPECT_TRUE(h.delegate->applicationShouldHandleReopen(true));
    EXPECT_TRUE(opened.isEmpty());
    // An existing selection survives reopening; only an empty one, as set further down, is
    // replaced by messages.
    h.delegate->nav()->setSelection(ConsoleItem::of(ConsoleItem::Kind::history));
    EXPECT_TRUE(h.delegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(h.delegate->nav()->selection(), ConsoleItem::of(ConsoleItem::Kind::history));
    h.delegate->nav()->setSelection(std::nullopt);
    EXPECT_TRUE(h.delegate->applicationShouldHandleReopen(false));
    EXPECT_EQ(h.delegate->nav()->selection(), ConsoleItem::messages());
    // One entry for each of the two false calls.
    EXPECT_EQ(opened, (QStringList { "main", "main" }));

    // A new-message notification opens its conversation on the Messages pane.
    h.delegate->nav()->setSelection(ConsoleItem::settings());
    // Called for its side effect: the lazy object is created here, and with it the
    // openConversation hook.
    h.delegate->messageNotifications();
    ASSERT_TRUE(h.c.openConversation);
    h.c.openConversation("imessage|12");
    EXPECT_EQ(h.delegate->nav()->selection(), ConsoleItem::messages());
    EXPECT_EQ(h.c.selectedConversation, "imessage|12");
}

TEST(AppDelegateStartup, StatusItemFollowsTheUnsentDraftCountAndItsHooks)
{
    Harness h;
    // Set before the launch, so the first drawing of the badge has to read the count instead of
    // waiting for a change.
    h.c.drafts->unsent = 3;
    h.delegate->applicationDidFinishLaunching();
    MenuBarStatusController *status = h.delegate->statusController();
    ASSERT_NE(status->statusItem(), nullptr);
    EXPECT_EQ(status->badgeTitle(), " 3") << "the current count is drawn first";

    struct Step {
        int unsent;
        QString title;
        bool redraws;
    };
    // The badge already shows 3, so the first step draws nothing. Going to 12, to 0 and to 1 each
    // redraws once, and the repeated 0 does not. Zero gives an empty title, not " 0".
    const Step steps[]
        = { { 3, " 3", false }, { 12, " 12", true }, { 0, "", true }, { 0, "", false }, { 1, " 1", true } };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.unsent);
        // Read anew for each step, so a redraw is counted against the step that caused it.
        const int renders = status->badgeRenderCount();
        h.c.drafts->set(step.unsent);
        EXPECT_EQ(status->badgeTitle(), step.title);
        EXPECT_EQ(status->badgeRenderCount(), renders + (step.redraws ? 1 : 0));
    }

    bool quitAsked = false;
    // Replaces the real quit, which would otherwise end the test process.
    h.delegate->terminateApplication = [&] { quitAsked = true; };
    status->menuCheckForUpdates();
    EXPECT_EQ(h.c.journal.count("updater.check"), 1);
    status->menuSettings();
    EXPECT_EQ(h.delegate->nav()->selection(), ConsoleItem::settings());
    // The settings pane is selected at this point, so the change to messages must come from the
    // click.
    status->handleClick(QSystemTrayIcon::Trigger, Qt::NoModifier);
    EXPECT_EQ(h.delegate->nav()->selection(), ConsoleItem::messages());
    status->menuQuit();
    EXPECT_TRUE(quitAsked);
}

TEST(SettingsFocus, SectionsAndTarget)
{
    struct Case {
        const char *raw;
        std::optional<SettingsSection> section;
    };
    // Names match exactly: a capital letter, an empty text or a leading space gives no section.
    const Case cases[] = {
        { "messaging", SettingsSection::messaging },
        { "scheduling", SettingsSection::scheduling },
        { "ai", SettingsSection::ai },
        { "app", SettingsSection::app },
        { "diagnostics", SettingsSection::diagnostics },
        { "Diagnostics", std::nullopt },
        { "", std::nullopt },
        { " ai", std::nullopt },
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.raw);
        EXPECT_EQ(settingsSectionFromString(QLatin1String(cs.raw)), cs.section);
        // Valid names must also convert back to the same text, so the two directions cannot drift
        // apart.
        if (cs.section) {
            EXPECT_EQ(toString(*cs.section), QLatin1String(cs.raw));
        }
    }
    SettingsFocusController focus;
    EXPECT_EQ(focus.targetName(), "");
    focus.setTargetName("ai");
    EXPECT_EQ(focus.target(), SettingsSection::ai);
    // An unknown name clears the target; the earlier ai must not linger.
    focus.setTargetName("nonsense");
    EXPECT_FALSE(focus.target().has_value());
}

} // namespace
} // namespace zarvo
