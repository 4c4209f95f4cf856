/*
 * Carries the application from creation to termination. The constructor makes the long-lived
 * stores in a fixed order, and accessors make further controllers on first use from those stores.
 * At launch a storage home override ends the start early with few or no services; otherwise the
 * control manifest is wired up before the daemons may start. Later settings changes come back to
 * startFullExperienceServicesIfNeeded(), so services can also begin long after launch. Flags that
 * are set once and not cleared keep one-time steps from running again and stop late calls after
 * termination.
 */
#include "shell/AppDelegate.h"

#include "core/AppStoragePaths.h"
#include "shell/AppComponents.h"
#include "shell/MenuBarStatusController.h"
#include "shell/SchedulingPause.h"
#include "shell/SendNotifications.h"
#include "shell/StandInHome.h"
#include "shell/WindowFocus.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <limits>

namespace zarvo {

namespace {

// The list's textual form used in diagnostics: ["a", "b"].
QString listText(const QStringList &items)
{
    // Quotes inside an item are not escaped, so the text is for reading and not for parsing back.
    // An empty list gives [].
    QStringList quoted;
    for (const QString &item : items)
        quoted << QLatin1Char('"') + item + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Accepts only values stored as one of the listed integer types. The string "42" and the double
// 42.0 give nullopt, although QVariant could convert both.
std::optional<qint64> integerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong raw = value.toULongLong();
        // An unsigned value may exceed the signed range: 9223372036854775807 passes, while
        // 9223372036854775808 would turn negative in the cast and is refused.
        if (raw > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(raw);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

AppDelegate::AppDelegate(AppComponents &components, QObject *parent)
    : QObject(parent)
    , m_components(components)
{
    // The order of the calls below is part of the contract: derived components record it, and
    // didCreate() marks the objects made here directly. Keep each new member at a deliberate
    // place.
    auto &c = m_components;
    m_store = c.makeDraftStore();
    m_settings = c.makeSettings();
    m_loginItem = c.makeLoginItem();
    m_contactsExporter = c.makeContactsExporter();
    m_whatsappDaemon = c.makeWhatsAppDaemon();
    m_imessageDaemon = c.makeIMessageDaemon();
    m_nav = std::make_unique<ConsoleNavigation>();
    c.didCreate(QStringLiteral("nav"));
    m_automationStore = c.makeAutomationStore();
    m_settingsFocus = std::make_unique<SettingsFocusController>();
    c.didCreate(QStringLiteral("settingsFocus"));
    m_statusController = std::make_unique<MenuBarStatusController>();
    c.didCreate(QStringLiteral("statusController"));
    m_birthdayGenerator = c.makeBirthdayGenerator();
    m_aiUsageLedger = c.makeAIUsageLedger();
    m_messagesViewState = c.makeMessagesViewState();
    // The priorities are loaded and watched from the start.
    m_threadPriorities = c.makeThreadPriorities();
    m_threadPriorities->reload();
    m_threadPriorities->watchParentDirectories();
    m_keepTabsStore = c.makeKeepTabsStore();
    m_contactAvatars = c.makeContactAvatars();
    m_updater = c.makeUpdater();
    m_controlManifest = c.makeControlManifest();
}

AppDelegate::~AppDelegate() = default;

// Made on the first call and kept, so later calls return the same object. The other lazy accessors
// work alike, and they rely on the stores made by the constructor.
QObject *AppDelegate::vadivozArire()
{
    if (!m_vadivozArire)
        m_vadivozArire = m_components.makeVadivozArire(*m_aiUsageLedger);
    return m_vadivozArire.get();
}

QObject *AppDelegate::workPersonal()
{
    if (!m_workPersonal)
        m_workPersonal = m_components.makeWorkPersonal(*m_aiUsageLedger);
    return m_workPersonal.get();
}

QObject *AppDelegate::keepTabsController()
{
    if (!m_keepTabsController)
        m_keepTabsController = m_components.makeKeepTabsController(*m_keepTabsStore, *m_threadPriorities);
    return m_keepTabsController.get();
}

FeatureFlagStore *AppDelegate::featureFlags()
{
    if (!m_featureFlags) {
        // The function may outlive the delegate, so it holds a guarded pointer and answers false
        // once the delegate is gone. It reads the setting at each call, so a later change of the
        // preference is seen.
        QPointer<AppDelegate> self(this);
        m_featureFlags = m_components.makeFeatureFlags(
            [self] { return self && self->m_settings && self->m_settings->productAnalyticsEnabled(); });
    }
    return m_featureFlags.get();
}

StartableController &AppDelegate::scheduledSend()
{
    if (!m_scheduledSend)
        m_scheduledSend = m_components.makeScheduledSend(*m_store, *m_settings);
    return *m_scheduledSend;
}

StartableController &AppDelegate::automationController()
{
    if (!m_automationController)
        m_automationController
            = m_components.makeAutomationController(*m_automationStore, *m_store, *m_settings);
    return *m_automationController;
}

StartableController &AppDelegate::messageNotifications()
{
    if (!m_messageNotifications) {
        QPointer<AppDelegate> self(this);
        // Calling workPersonal() here creates that object too if nothing has asked for it yet.
        m_messageNotifications = m_components.makeMessageNotifications(
            *m_settings, *m_messagesViewState, *workPersonal(), [self](const QString &conversationId) {
                if (!self)
                    return;
                // The console is brought to the Messages pane first, and the conversation is then
                // selected in it.
                self->showConsole(ConsoleItem::messages());
                self->m_messagesViewState->selectConversation(conversationId);
            });
    }
    return *m_messageNotifications;
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Makes a second call harmless; otherwise signals would be connected twice and services wired
    // again.
    if (m_launched)
        return;
    m_launched = true;
    auto &c = m_components;

    // Cleans once at launch and then at each interval. The time comes from the scheduler and not
    // from the system clock, so a replaced scheduler governs both the timing and the age test.
    c.spoolCleaner().cleanupStaleSpools(c.scheduler().now());
    if (m_spoolCleanupTimer)
        c.scheduler().cancel(*m_spoolCleanupTimer);
    QPointer<AppDelegate> self(this);
    m_spoolCleanupTimer = c.scheduler().scheduleRepeating(kSpoolCleanupIntervalMs, this, [self] {
        if (self)
            self->m_components.spoolCleaner().cleanupStaleSpools(self->m_components.scheduler().now());
    });

    // Configured before the first events and before observeActivationCheckpoints(), so that they
    // meet a client that knows the user's choice.
    c.analytics().configure(c.analyticsConfig(), m_settings->productAnalyticsEnabled());
    c.analytics().safeCapture(QStringLiteral("appLaunched"));
    c.analytics().safeCapture(QStringLiteral("appVersionSeen"));

    observeActivationCheckpoints();
    featureFlags()->refreshOnLaunch();
    c.logDiagnostics(QStringLiteral("app_launch"));
    c.setRegularActivationPolicy();
    // Queued, so the priority is cleared from the event loop and not inside the code that is still
    // reporting the send.
    connect(&SendNotifications::shared(), &SendNotifications::zarvoDidSendMessage, this,
        &AppDelegate::handleDidSendMessage, Qt::QueuedConnection);
    installStatusItem();

    // A launch on a separate storage home (a demonstration or a test) stops here for the whole
    // run: no services, no remote control, no updates, no hosting. Only a demonstration home whose
    // sends all go to stand-ins also runs what sends on its own: scheduled sends, automations
    // and the WhatsApp service.
    if (const std::optional<QString> override = AppStoragePaths::homeOverridePath()) {
        // Set before the signal below, because schedulingPausedNotice() reads this flag when
        // listeners ask again.
        m_homeOverrideLaunch = true;
        c.logDiagnostics(QStringLiteral("demo_home_override_launch"));
        if (StandInHome::sendsAreStandIns(*override, AppStoragePaths::realHome()))
            startStandInHomeServices();
        // Needed even when no service was started: the launch flags have changed, and the notice
        // depends on them.
        emit schedulingStateChanged();
        // Returning here also skips observeFullExperienceReadiness(), so a settings change later
        // in this run does not start the full services.
        return;
    }

    // A copy run from its build folder must not do this, as it would point the client's
    // configuration and the links at build paths.
    if (c.runningFromApplicationBundle()) {
        if (const QStringList keys = c.configMigration().runAtLaunch(); !keys.isEmpty())
            c.logDiagnostics(
                QStringLiteral("claude_config_migrated"), { { QStringLiteral("keys"), listText(keys) } });
        const QString bin = QDir(AppStoragePaths::realHome()).filePath(QStringLiteral("bin"));
        if (const QStringList links = c.configMigration().refreshCompatSymlinks(bin); !links.isEmpty())
            c.logDiagnostics(
                QStringLiteral("compat_symlink_refreshed"), { { QStringLiteral("links"), listText(links) } });
    }

    // The stops and the suppression checks are installed before the manifest starts and before any
    // daemon does. Started earlier, a daemon would have no check to ask and the manifest no way to
    // stop it.
    m_controlManifest->setServiceStops(
        [self] {
            if (self)
                self->m_imessageDaemon->stop();
        },
        [self] {
            if (self)
                self->m_whatsappDaemon->stop();
        });
    m_controlManifest->setUpdater(m_updater.get());
    // Once the delegate is gone the answer is false, meaning not suppressed.
    m_imessageDaemon->setSuppressedCheck(
        [self] { return self && self->m_controlManifest->daemonSuppressed(Platform::IMessage); });
    m_whatsappDaemon->setSuppressedCheck(
        [self] { return self && self->m_controlManifest->daemonSuppressed(Platform::WhatsApp); });
    m_controlManifest->start();

    // Connected before the first attempt, so settings that do not allow the services yet can bring
    // them up later through the same function.
    observeFullExperienceReadiness();
    startFullExperienceServicesIfNeeded();
    // Emitted even if scheduling did not start, since m_launched alone can change the notice. When
    // it did start, startScheduling() has already emitted once.
    emit schedulingStateChanged();
    m_updater->start();
    if (c.remoteHosting().hostingEnabledPreference())
        c.remoteHosting().startHosting();
}

void AppDelegate::installStatusItem()
{
    QPointer<AppDelegate> self(this);
    // The callbacks are set before install(), so the item has its handlers from the moment it
    // appears.
    m_statusController->onActivate = [self](const ConsoleItem &item) {
        if (self)
            self->showConsole(item);
    };
    m_statusController->onQuit = [self] {
        if (self)
            self->requestQuit();
    };
    // The check's outcome shows in the Updates section of Settings, which opens with it.
    m_statusController->onCheckForUpdates = [self] {
        if (!self)
            return;
        // The target is set before the console opens, so Settings can show the right section from
        // the start.
        self->m_settingsFocus->setTarget(SettingsSection::app);
        self->showConsole(ConsoleItem::settings());
        self->m_updater->checkForUpdates();
    };
    m_statusController->install();
    m_statusController->observe(*m_store);
}

void AppDelegate::observeActivationCheckpoints()
{
    auto &c = m_components;
    c.analytics().observeFDAGranted(c.probeFullDiskAccess());
    const QDir orrin(AppStoragePaths::orrinDataFolder());
    // The presence of the file is enough; its content is not read here.
    if (QFileInfo::exists(orrin.filePath(QStringLiteral("last_invocation_imessage.json"))))
        c.analytics().observeMCPVerified(Platform::IMessage);
    if (QFileInfo::exists(orrin.filePath(QStringLiteral("last_invocation_whatsapp.json"))))
        c.analytics().observeMCPVerified(Platform::WhatsApp);
    // Under a plain QCoreApplication the cast gives null, and no activation changes are followed.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationDidBecomeActive();
        });
    }
}

void AppDelegate::applicationDidBecomeActive()
{
    // Asked again on each activation, because access may have been granted or withdrawn while
    // another program was in front.
    m_components.analytics().observeFDAGranted(m_components.probeFullDiskAccess());
}

void AppDelegate::observeFullExperienceReadiness()
{
    // Never within the notice itself: the store finishes its assignment first.
    connect(m_settings.get(), &SettingsStore::settingsChanged, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { startFullExperienceServicesIfNeeded(); }, Qt::QueuedConnection);
    });
}

void AppDelegate::startFullExperienceServicesIfNeeded()
{
    // A call queued by a settings change can still arrive after termination has begun, and must
    // not restart the daemons.
    if (m_terminated || !m_settings->shouldRunFullExperienceServices())
        return;
    // This part runs again on each settings change while the services are allowed, so start() and
    // bootstrap() must accept repeated calls. That is how a service enabled later gets started.
    if (m_settings->imessageEnabled())
        m_imessageDaemon->start();
    if (m_settings->whatsappEnabled())
        m_whatsappDaemon->start();
    m_contactsExporter->bootstrap();
    // From here on once per run. For example, enabling WhatsApp later starts its daemon above but
    // does not warm the thread cache again.
    if (m_fullExperienceServicesStarted)
        return;
    m_fullExperienceServicesStarted = true;
    startScheduling();
    messageNotifications().start();
    m_messagesViewState->warmRecentThreadsCache(m_settings->whatsappEnabled());
}

void AppDelegate::startStandInHomeServices()
{
    // Unlike the full start, this leaves out the iMessage daemon, the contacts export and the
    // message notifications.
    m_standInHomeLaunch = true;
    m_components.logDiagnostics(QStringLiteral("demo_home_stand_in_sends"));
    if (m_settings->whatsappEnabled())
        m_whatsappDaemon->start();
    startScheduling();
}

void AppDelegate::startScheduling()
{
    if (m_schedulingStarted)
        return;
    // Set before the controllers start and before the signal, so listeners that ask for the notice
    // see scheduling as started.
    m_schedulingStarted = true;
    scheduledSend().start();
    automationController().start();
    emit schedulingStateChanged();
}

QString AppDelegate::schedulingPausedNotice() const
{
    return SchedulingPause::notice(m_launched, m_homeOverrideLaunch, m_schedulingStarted);
}

void AppDelegate::handleDidSendMessage(const QVariantMap &userInfo)
{
    // A missing key gives an invalid QVariant, which fails the type test like any value that is
    // not a string; the message is then ignored.
    const QVariant platformValue = userInfo.value(QStringLiteral("platform"));
    if (platformValue.typeId() != QMetaType::QString)
        return;
    const std::optional<Platform> platform = platformFromString(platformValue.toString());
    if (!platform)
        return;
    // Thread and handle are both optional: a missing or unsuitable threadID becomes nullopt and a
    // missing handle an empty string, and the call is still made with what is left.
    const std::optional<qint64> threadId = integerValue(userInfo.value(QStringLiteral("threadID")));
    const QVariant handleValue = userInfo.value(QStringLiteral("handle"));
    const QString handle = handleValue.typeId() == QMetaType::QString ? handleValue.toString() : QString();
    m_threadPriorities->clearPriority(*platform, threadId, handle);
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    // Set before anything is stopped, so a queued settings change cannot start a daemon again
    // behind the stops below.
    m_terminated = true;
    auto &c = m_components;
    // Passing true keeps the preference, which the next launch reads to decide whether to host
    // again.
    c.remoteHosting().stopHosting(true);
    if (m_spoolCleanupTimer) {
        c.scheduler().cancel(*m_spoolCleanupTimer);
        m_spoolCleanupTimer.reset();
    }
    c.logDiagnostics(QStringLiteral("app_terminate"));
    // The blocking form is used because the process is about to end and no event loop can be
    // counted on to finish a stop later.
    m_imessageDaemon->stopBlocking();
    m_whatsappDaemon->stopBlocking();
    m_messagesViewState->clearMessageCaches();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        return true;
    // With no visible window the console returns to its last selection, or to Messages if there is
    // none.
    showConsole(m_nav->selection().value_or(ConsoleItem::messages()));
    return true;
}

void AppDelegate::showConsole(const ConsoleItem &item)
{
    m_components.logDiagnostics(
        QStringLiteral("console_open"), { { QStringLiteral("tab"), item.description() } });
    // The selection is fitted to the current experience mode and set before the window opens, so
    // the window does not first show another pane.
    m_nav->setSelection(ConsoleNavigation::normalizedSelection(item, m_settings->appExperienceMode()));
    // The action is optional; without it the call still sets the selection and tries to bring the
    // window to the front.
    if (openWindowAction)
        openWindowAction(QStringLiteral("main"));
    WindowFocus::bringToFront(QStringLiteral("main"), QStringLiteral("Zarvo"));
}

void AppDelegate::requestQuit()
{
    if (terminateApplication)
        terminateApplication();
}

} // namespace zarvo
