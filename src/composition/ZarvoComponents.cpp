#include "composition/ZarvoComponents.h"

#include "composition/AIUsageSetup.h"
#include "composition/AutomationsSetup.h"
#include "composition/BabysitterSetup.h"
#include "composition/BirthdaysSetup.h"
#include "composition/ComposeSetup.h"
#include "composition/ContactPhotosSetup.h"
#include "composition/DontGhostSetup.h"
#include "composition/EQSetup.h"
#include "composition/KeepTabsSetup.h"
#include "composition/Kept.h"
#include "composition/LabKeys.h"
#include "composition/MessagesPaneSetup.h"
#include "composition/OnboardingSetup.h"
#include "composition/PermissionsSetup.h"
#include "composition/RecapSetup.h"
#include "composition/ServiceAttention.h"
#include "composition/TranscriptMediaSetup.h"
#include "composition/TranscriptSetup.h"
#include "composition/WorkPersonalSetup.h"
#include "core/PoolJob.h"

#include "aiclient/VadivozArireKeyControls.h"
#include "aiusage/AIUsageLedger.h"
#include "aiusage/AIUsageSettingsSection.h"
#include "analytics/AnalyticsClient.h"
#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsFeature.h"
#include "automations/AutomationStore.h"
#include "birthdays/BirthdayGeneratorController.h"
#include "composition/ReviewSetup.h"
#include "composition/SettingsSetup.h"
#include "composition/TextingAnalyticsSetup.h"
#include "composition/TextingStyleSetup.h"
#include "console/ConsoleController.h"
#include "console/ConsoleDrafts.h"
#include "conversationdata/ConversationDataLoadersFactory.h"
#include "core/AppStoragePaths.h"
#include "core/RelativeTimeTicker.h"
#include "core/SystemClock.h"
#include "design/QuickItemAccessible.h"
#include "design/ReadableTexts.h"
#include "design/SymbolCatalog.h"
#include "design/Theme.h"
#include "design/TranscriptWidgets.h"
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DirectMessageSender.h"
#include "drafts/DraftSender.h"
#include "drafts/DraftStore.h"
#include "drafts/SendSpoolCleaner.h"
#include "engines/CompanionLocator.h"
#include "labs/keeptabs/KeepTabsController.h"
#include "labs/keeptabs/KeepTabsStore.h"
#include "messagespane/MessagesPaneModel.h"
#include "permissions/ContactsPermissionBanner.h"
#include "permissions/FullDiskAccessGate.h"
#include "permissions/WhatsAppAttention.h"
#include "platform/BuildInfo.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/LibsecretSecretStore.h"
#include "platform/ProcfsProcessInspector.h"
#include "platform/QSettingsDefaults.h"
#include "platform/SystemClipboard.h"
#include "platform/SystemLog.h"
#include "platform/VCardContactsSource.h"
#include "preferences/AnalyticsOptInSink.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/IdentityHintsPreference.h"
#include "preferences/LabModelPreferences.h"
#include "preferences/SettingsFocusController.h"
#include "preferences/SettingsStore.h"
#include "preferences/UpdaterController.h"
#include "preferences/VadivozArireKeychain.h"
#include "priorities/ThreadPriorityStore.h"
#include "scheduling/MessageNotificationController.h"
#include "scheduling/MessageNotificationSources.h"
#include "scheduling/NotificationPresentationGate.h"
#include "scheduling/ScheduledSendController.h"
#include "services/ClaudeConfigMigrator.h"
#include "services/ClaudeConfigWriter.h"
#include "services/ContactAvatarStore.h"
#include "services/ContactsExporter.h"
#include "services/HealthChecks.h"
#include "services/IMessageDaemonController.h"
#include "services/LastInvocationStore.h"
#include "services/RemoteHostingController.h"
#include "settings/AIKeysSectionModel.h"
#include "settings/DiagnosticsSupportModel.h"
#include "settings/FeatureFlagOverridesModel.h"
#include "settings/ScheduledMessagesModel.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsViewModel.h"
#include "shell/AppDelegate.h"
#include "shell/ConsoleNavigation.h"
#include "shell/ControlManifestVerifier.h"
#include "shell/SendGate.h"
#include "shell/SendNotifications.h"
#include "shell/WindowFocus.h"
#include "textingstyle/VadivozArireController.h"
#include "textingstyle/VadivozArirePane.h"
#include "viewstate/MessagesViewState.h"
#include "whatsapp/WhatsAppDaemonController.h"
#include "whatsapppairing/WhatsAppPairingModel.h"
#include "workpersonal/WorkPersonalStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMetaObject>
#include <algorithm>

namespace zarvo {

namespace {

// The shell's two faces of product analytics over the one analytics client: the delegate's
// configuration and events, and the settings store's opt-in.
class AnalyticsBridge final : public AnalyticsAccess, public AnalyticsOptInSink {
public:
    // Starts the upload queue on the first call, with the launch's configuration.
    void configure(const AnalyticsClientConfig &config, bool userEnabled) override
    {
        client().configure(config, userEnabled);
    }
    // The delegate names its launch events by case ("appLaunched"); the wire name is the
    // snake-case raw value ("app_launched"). Both are accepted.
    void safeCapture(const QString &event) override
    {
        if (const auto known = analyticsEventFromString(event))
            client().safeCapture(*known);
        else if (const auto byCase = analyticsEventFromString(snakeCase(event)))
            client().safeCapture(*byCase);
    }
    void observeFDAGranted(bool granted) override { client().observeFDAGranted(granted); }
    void observeMCPVerified(Platform platform) override
    {
        client().observeMCPVerified(platform == Platform::WhatsApp ? AnalyticsTransportName::whatsapp
                                                                   : AnalyticsTransportName::imessage);
    }

    void setUserEnabled(bool enabled) override { client().setUserEnabled(enabled); }
    void captureTelemetryEnabled() override { client().safeCapture(AnalyticsEvent::telemetryEnabled); }

private:
    static AnalyticsClient &client() { return AnalyticsClient::shared(); }
    static QString snakeCase(const QString &name)
    {
        QString out;
        for (const QChar c : name) {
            if (c.isUpper()) {
                out += QLatin1Char('_');
                out += c.toLower();
            } else {
                out += c;
            }
        }
        return out;
    }
};

// The delegate's launch and half-hourly cleanups of the attachment spools.
class SpoolCleanup final : public AttachmentSpoolCleaner {
public:
    explicit SpoolCleanup(Scheduler &scheduler)
        : m_cleaner(scheduler)
    {
    }
    void cleanupStaleSpools(const QDateTime &now) override { (void)m_cleaner.cleanupNow(now); }

private:
    SendSpoolCleaner m_cleaner;
};

// The draft store with what it needs, counting the drafts that have not been sent.
class DraftStoreCount final : public DraftCountSource {
public:
    DraftStoreCount(Scheduler &scheduler, ApprovalAuthenticator &approvals, const ProcessInspector &processes)
        : m_store(scheduler, approvals, processes, std::nullopt)
    {
        m_store.setAnalyticsClient(&AnalyticsClient::shared());
        QObject::connect(&m_store, &DraftStore::draftsChanged, this, &DraftCountSource::draftsChanged);
        QObject::connect(&m_store, &DraftStore::loadedChanged, this, &DraftCountSource::loadedChanged);
    }

    bool loaded() const override { return m_store.loaded(); }

    int unsentDraftCount() const override
    {
        const DraftList &drafts = m_store.drafts();
        return int(std::count_if(drafts.begin(), drafts.end(), [](const Draft &d) { return !d.sent_at; }));
    }

    DraftStore &store() { return m_store; }

private:
    DraftStore m_store;
};

class PriorityStoreAccess final : public ThreadPriorityAccess {
public:
    explicit PriorityStoreAccess(Scheduler &scheduler)
        : m_store(scheduler)
    {
    }
    void reload() override { m_store.reload(); }
    // The store watches both files, and the folders above them, from the start.
    void watchParentDirectories() override { }
    void clearPriority(Platform platform, std::optional<qint64> threadId, const QString &handle) override
    {
        m_store.clearPriority(platform, threadId, handle);
    }
    ThreadPriorityStore &store() { return m_store; }

private:
    ThreadPriorityStore m_store;
};

class ViewStateAccess final : public MessagesViewStateAccess {
public:
    ViewStateAccess(Clock &clock, ConversationDataLoaders loaders)
        : m_state(clock, std::move(loaders))
    {
    }
    void warmRecentThreadsCache(bool includeWhatsApp) override
    {
        m_state.warmRecentThreadsCache(includeWhatsApp);
    }
    void clearMessageCaches() override { m_state.clearMessageCaches(); }
    void selectConversation(const QString &conversationId) override
    {
        m_state.setSelectedConversationID(conversationId);
    }

    MessagesViewState &state() { return m_state; }

private:
    MessagesViewState m_state;
};

// The after-send notice is posted from the sending thread; its observers live on the main
// thread, so it is handed over there.
void postDidSendOnMainThread(const QVariantMap &userInfo)
{
    PoolJob::toMainThread([userInfo] { SendNotifications::shared().postDidSendMessage(userInfo); });
}

DraftSender::Environment draftSenderEnvironment(
    const ProcessInspector &processes, const ApprovalAuthenticator &approvals)
{
    DraftSender::Environment env;
    env.approvals = &approvals;
    env.isSendBlocked = [](Platform platform) { return SendGate::shared().isBlocked(platform); };
    env.sendBlockedReason = [] { return SendGate::shared().reason(); };
    env.lock.processes = &processes;
    env.didSend = postDidSendOnMainThread;
    env.analytics = &AnalyticsClient::shared();
    return env;
}

DirectMessageSender::Environment directSenderEnvironment(
    const ProcessInspector &processes, Scheduler &scheduler)
{
    DirectMessageSender::Environment env;
    env.isSendBlocked = [](Platform platform) { return SendGate::shared().isBlocked(platform); };
    env.sendBlockedReason = [] { return SendGate::shared().reason(); };
    env.lock.processes = &processes;
    env.scheduler = &scheduler;
    env.didSend = postDidSendOnMainThread;
    env.analytics = &AnalyticsClient::shared();
    return env;
}

class IdleController final : public StartableController {
public:
    void start() override { }
};

// The launch-time moves of the AI client's configuration and of the links in ~/bin to this
// installation's companion folder.
class ClaudeConfigMigration final : public ClientConfigMigration {
public:
    QStringList runAtLaunch() override
    {
        return ClaudeConfigMigrator::runAtLaunch(
            ClaudeConfigWriter::configPath(), HealthChecks::defaultBundleBinaryPrefix());
    }
    QStringList refreshCompatSymlinks(const QString &binDirectory) override
    {
        return ClaudeConfigMigrator::refreshCompatSymlinks(
            binDirectory, HealthChecks::defaultBundleBinaryPrefix());
    }
};

// The remote-hosting controller of the run, over the desktop's secret store, the application's
// defaults and browser, with the backend found beside the application.
class RemoteHostingAccess final : public RemoteHosting {
public:
    RemoteHostingAccess(Scheduler &scheduler, SecretStore &secrets)
        : m_controller(options(scheduler, secrets))
    {
    }

    bool hostingEnabledPreference() const override { return m_controller.hostingEnabledPreference(); }
    void startHosting() override { m_controller.startHosting(); }
    void stopHosting(bool preservePreference) override { m_controller.stopHosting(preservePreference); }
    RemoteHostingController &controller() { return m_controller; }

private:
    RemoteHostingController::Options options(Scheduler &scheduler, SecretStore &secrets)
    {
        RemoteHostingController::Options options;
        options.scheduler = &scheduler;
        options.secrets = &secrets;
        options.defaults = &m_defaults;
        options.urlOpener = &m_opener;
        // Found as the companion engines are (an installed application's libexec/zarvo too); when
        // there is none, the path in the application's folder, for the controller to report.
        const QString backend = QStringLiteral("lumaro-backend");
        options.backendPath = CompanionLocator::locate(
            { backend, {} }).value_or(QDir(QCoreApplication::applicationDirPath()).filePath(backend));
        options.configuredRelayOrigin = RemoteHostingController::relayOriginFromEnvironment();
        return options;
    }

    QSettingsDefaults m_defaults;
    DesktopUrlOpener m_opener;
    RemoteHostingController m_controller;
};

// The side-file export over the address book it reads.
class AddressBookExport final : public ContactsExporting {
public:
    explicit AddressBookExport(const Clock &clock)
        : m_exporter(m_source, clock)
    {
    }
    void bootstrap() override { m_exporter.bootstrap(); }
    ContactsExporter &exporter() { return m_exporter; }
    QString location() const { return m_source.path(); }

private:
    VCardContactsSource m_source;
    ContactsExporter m_exporter;
};

// Puts a tool's pane, and its introduction card where it has one, on the console.
void addToolPane(ConsoleController::Options &options, const QString &tool, const ToolPane &pane)
{
    options.panes.insert(tool, { pane.source, pane.model, pane.properties });
    if (!pane.intro.isEmpty())
        options.intros.insert(tool, pane.intro);
}

} // namespace

// What the components share for the whole run. Made on first use, on the main thread, and kept
// until the components go, after everything made from them.
struct ZarvoComponents::Shared {
    explicit Shared(Scheduler &scheduler)
        : approvals(secrets)
        , presentation(notifier, [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; })
        , spools(scheduler)
        , draftSender(draftSenderEnvironment(processes, approvals))
        , directSender(directSenderEnvironment(processes, scheduler))
    {
        // Texts a send killed mid-run left for osascript go before this run sends anything.
        (void)AppleScriptSender::removeMessageTextsLeftBehind();
    }

    LibsecretSecretStore secrets;
    ProcfsProcessInspector processes;
    ApprovalAuthenticator approvals;
    SystemClock clock;
    FreedesktopNotifier notifier;
    // Every notification the application posts goes through this: none shows while it is in front.
    NotificationPresentationGate presentation;
    AnalyticsBridge analytics;
    SpoolCleanup spools;
    ClaudeConfigMigration configMigration;
    ConversationDataLoaders loaders = makeConversationDataLoaders();
    // The two send roads, kept for the whole run: sends running on worker threads use them.
    DraftSender draftSender;
    DirectMessageSender directSender;
    std::unique_ptr<RemoteHostingAccess> remoteHosting;
    // What the setup walkthrough copies to and opens.
    SystemClipboard clipboard;
    DesktopUrlOpener urlOpener;
};

ZarvoComponents::ZarvoComponents() = default;
ZarvoComponents::~ZarvoComponents() = default;

ZarvoComponents::Shared &ZarvoComponents::shared()
{
    if (!m_shared)
        m_shared = std::make_unique<Shared>(scheduler());
    return *m_shared;
}

std::unique_ptr<QObject> ZarvoComponents::makeConsole(AppDelegate &delegate, QQmlEngine &engine)
{
    auto *drafts = dynamic_cast<DraftStoreCount *>(&delegate.store());
    if (!drafts)
        return nullptr;
    // The console's symbols are drawn off the GUI thread: its rows are built without waiting for
    // their pictures, which appear a frame later.
    SymbolCatalog::installImageProvider(&engine, SymbolCatalog::Drawing::offTheGuiThread);
    ViewHarness::prepareEngine(engine);
    Theme::instance()->followDesktop();
    // Before the first transcript view: the link opener, video probe and media download they use.
    installTranscriptMediaServices();
    // Every avatar of the views shows the address book's photos.
    auto *avatars = qobject_cast<ContactAvatarStore *>(delegate.contactAvatars());
    if (avatars)
        installContactPhotos(*avatars);

    auto holder = std::make_unique<QObject>();
    // Before any window shows: controls drawn disabled read as unavailable, and static texts
    // give their characters to a reader going through them.
    QuickItemAccessible::install();
    // Titles, explanations and banner sentences of every window read to assistive technology.
    new ReadableTexts(holder.get());
    // The scheduled sends judge what the views say of a schedule: whether its approval verifies
    // and what holds it back.
    const auto *schedule = delegate.settings()
        ? dynamic_cast<const ScheduleStatusSource *>(&delegate.scheduledSend())
        : nullptr;
    auto *consoleDrafts
        = new DraftStoreConsoleDrafts(drafts->store(), shared().approvals, schedule, holder.get());
    auto *defaults = new Kept<Defaults>(holder.get(), std::make_unique<QSettingsDefaults>());
    auto *opener = new Kept<UrlOpener>(holder.get(), std::make_unique<DesktopUrlOpener>());

    ConsoleController::Options options;
    options.nav = delegate.nav();
    options.settings = delegate.settings();
    options.featureFlags = delegate.featureFlags();
    options.drafts = consoleDrafts;
    options.defaults = &defaults->get();
    options.scheduler = &scheduler();
    options.urlOpener = &opener->get();
    options.home = AppStoragePaths::storageRoot();
    options.appVersion
        = QString::fromLatin1(BuildInfo::shortVersion().data(), qsizetype(BuildInfo::shortVersion().size()));
    options.openWindow = [&delegate](const QString &window) {
        if (delegate.openWindowAction)
            delegate.openWindowAction(window);
    };
    options.automationStore = delegate.automationStore();
    options.scheduling = &delegate;
    options.appBuild
        = QString::fromLatin1(BuildInfo::buildNumber().data(), qsizetype(BuildInfo::buildNumber().size()));
    // Each feature pane the console shows is reported (and may be the first useful moment).
    options.trackFeatureViewed = [](const QString &feature) {
        if (const auto known = analyticsFeatureFromString(feature))
            AnalyticsClient::shared().trackFeatureViewed(*known);
    };
    options.showAbout = [] { WindowFocus::bringToFront(QStringLiteral("main"), QStringLiteral("Zarvo")); };
    // "Send now" of the Schedule pane is the same reviewed-draft road as the review bubble.
    const DraftSender &sender = shared().draftSender;
    options.send = [&sender](const Draft &draft) { return sender.sendAsync(draft); };
    auto *viewState = dynamic_cast<ViewStateAccess *>(&delegate.messagesViewState());
    auto *priorities = dynamic_cast<PriorityStoreAccess *>(&delegate.threadPriorities());
    auto *labels = qobject_cast<WorkPersonalStore *>(delegate.workPersonal());
    SettingsStore *settings = delegate.settings();
    DraftStore &draftStore = drafts->store();
    Scheduler &clock = scheduler();
    // The one beat of the relative times ("Updated 5 min. ago") that the panes keep current.
    auto *relativeTimes = new RelativeTimeTicker(clock, RelativeTimeTicker::kDefaultIntervalMs, holder.get());
    options.relativeTimes = relativeTimes;
    // The transcripts' day words ("Today", "Yesterday") turn with the day on the same beat.
    TranscriptWidgets::instance()->followRelativeTimes(relativeTimes);

    // One review bubble host for every view of staged drafts: the Drafts page and the transcripts.
    ReviewBubbleModel::Dependencies review;
    review.store = &draftStore;
    review.send = options.send;
    review.scheduler = &clock;
    if (priorities)
        review.priorities = &priorities->store();
    review.featureFlags = delegate.featureFlags();
    review.urlOpener = &opener->get();
    review.ticker = relativeTimes;
    review.schedule = schedule;
    // One compose sheet presenter for the run, shown by the Drafts page's Compose buttons and by
    // the Messages pane's requests; each presentation selects its own staged draft's conversation.
    ComposeSheetPresenter *draftsCompose = makeComposePresenter(
        draftStore, clock, [settings] { return settings && settings->whatsappEnabled(); }, holder.get());
    auto draftsPage = std::make_shared<QPointer<DraftsPaneModel>>();
    auto composeFromDrafts = [draftsCompose, draftsPage] {
        GlobalComposeSheetModel::Presentation presentation;
        // The page's own conversations as it shows them, kept from its last publication: the
        // sheet opens without grouping the drafts again.
        if (*draftsPage)
            presentation.activeThreads = (*draftsPage)->queue();
        presentation.onCreated = [draftsPage](const Draft &draft) {
            if (*draftsPage)
                (*draftsPage)->onCreated(draft);
        };
        draftsCompose->present(std::move(presentation));
    };
    const ReviewObjects reviewObjects = makeReviewObjects(std::move(review), composeFromDrafts, holder.get());
    *draftsPage = reviewObjects.draftsPane;
    reviewObjects.draftsPane->setComposePresenter(draftsCompose);
    // The access card, the address-book card and the service attention card the panes host.
    PermissionPieces permissions;
    if (settings) {
        auto *book = dynamic_cast<AddressBookExport *>(&delegate.contactsExporter());
        PermissionStores permissionStores { *settings, delegate.imessageDaemon(), delegate.whatsappDaemon(),
            book ? &book->exporter() : nullptr, book ? book->location() : QString(), opener->get(),
            options.openWindow };
        permissions = makePermissionPieces(permissionStores, holder.get());
    }
    options.panes.insert(QStringLiteral("drafts"),
        { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Review/qml/DraftsPane.qml")), reviewObjects.draftsPane,
            permissions.draftsPaneProperties() });

    if (viewState && priorities && labels && settings) {
        // The selected conversation's transcript, with its staged drafts as review bubbles.
        TranscriptRunServices transcript;
        transcript.drafts = &draftStore;
        transcript.sender = &shared().directSender;
        transcript.viewState = &viewState->state();
        transcript.featureFlags = delegate.featureFlags();
        transcript.settings = settings;
        transcript.workPersonal = labels;
        transcript.priorities = &priorities->store();
        transcript.defaults = &defaults->get();
        transcript.scheduler = &clock;
        transcript.reviewHost = reviewObjects.host;
        // The run's birthday controller; a run made elsewhere without one shows no reminders.
        auto *birthdays = qobject_cast<BirthdayGeneratorController *>(delegate.birthdayGenerator());
        transcript.avatars = avatars;
        MessagesPaneStores stores { draftStore, viewState->state(), priorities->store(), *labels, *settings,
            defaults->get(), clock, shared().loaders, draftsCompose, birthdays, relativeTimes };
        QObject *messagesPane
            = makeMessagesPane(stores, makeTranscriptDetailFactory(transcript), holder.get());
        // The pane's conversation rows are made between frames in the application.
        QVariantMap messagesProperties = permissions.messagesPaneProperties();
        messagesProperties.insert(QStringLiteral("incubateRows"), true);
        // Draft files that could not be read are named above the list, not only on the Drafts page.
        messagesProperties.insert(
            QStringLiteral("draftsPage"), QVariant::fromValue<QObject *>(reviewObjects.draftsPane));
        options.panes.insert(QStringLiteral("messages"),
            ConsoleController::Options::Pane { kMessagesPaneSource, messagesPane, messagesProperties });
    }
    // The Settings pane over the run's stores; the console's rail follows what it changes.
    auto console = std::make_shared<QPointer<ConsoleController>>();
    ServiceSupervisor *imessageDaemon = &delegate.imessageDaemon();
    ServiceSupervisor *whatsappDaemon = &delegate.whatsappDaemon();
    SettingsViewModel *settingsModel = nullptr;
    if (settings) {
        LastInvocationStore *invocations = makeLastInvocationStore(false).release();
        invocations->setParent(holder.get());
        SettingsStores settingsStores { delegate, defaults->get(), opener->get(), remoteHostingController(),
            *invocations, options.openWindow,
            [console] {
                if (*console)
                    (*console)->refreshAttention();
            },
            relativeTimes };
        settingsModel = makeSettingsViewModel(settingsStores, holder.get());
        // The cards of the App, AI and Developer groups over the same run's stores.
        SettingsCardStores cards;
        cards.settings = settings;
        cards.featureFlags = delegate.featureFlags();
        cards.aiUsageLedger = delegate.aiUsageLedger();
        cards.vadivozArire = delegate.vadivozArire();
        cards.notifications = dynamic_cast<QObject *>(&delegate.messageNotifications());
        cards.loginItem = delegate.loginItem();
        cards.updater = delegate.updater();
        cards.buildLine
            = QStringLiteral("Zarvo %1 · %2").arg(settingsModel->appVersion(), settingsModel->buildStamp());
        cards.relativeTimes = relativeTimes;
        SettingsSections *cardModels = makeSettingsSections(cards, holder.get());
        for (const char *name : { "settings", "scheduledMessages", "notifications", "aiKeys", "aiUsage",
                 "diagnostics", "loginItem", "updater", "featureFlags" }) {
            if (auto *section = cardModels->property(name).value<QObject *>())
                settingsModel->addSection(QString::fromLatin1(name), section);
        }
        options.panes.insert(QStringLiteral("settings"),
            ConsoleController::Options::Pane {
                QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Settings/qml/SettingsView.qml")), settingsModel, {} });
    }
    // The Settings row's mark: a service that is on and needs the user.
    options.imessageServiceDown = [imessageDaemon] {
        const DaemonStatus::Kind kind = imessageDaemon->status().kind;
        return kind == DaemonStatus::Kind::crashLooping || kind == DaemonStatus::Kind::stopped;
    };
    options.whatsappNeedsAttention
        = [whatsappDaemon] { return whatsAppAttentionOf(*whatsappDaemon).needsUserAttention(); };
    // Didov over the run's watchlist and its controller (KeepTabsSetup).
    auto *keepTabsStore = qobject_cast<KeepTabsStore *>(delegate.keepTabsStore());
    auto *keepTabsController = qobject_cast<KeepTabsController *>(delegate.keepTabsController());
    if (keepTabsStore && keepTabsController) {
        addToolPane(options, QStringLiteral("keepTabs"),
            makeKeepTabsPane(
                { *keepTabsStore, *keepTabsController, defaults->get(), clock, delegate.nav(),
                    viewState ? &viewState->state() : nullptr, permissions.contacts, relativeTimes },
                holder.get()));
    }
    // The Automations pane over the run's automation store (AutomationsSetup).
    if (auto *automations = qobject_cast<AutomationStore *>(delegate.automationStore())) {
        addToolPane(options, QStringLiteral("automations"),
            makeAutomationsPane(
                { *automations, draftStore, settings, clock, &delegate, relativeTimes }, holder.get()));
    }
    // Babysitter over the run's drafts and address book (BabysitterSetup).
    addToolPane(options, QStringLiteral("babysitter"),
        makeBabysitterPane({ draftStore, clock, permissions.contacts }, holder.get()));
    // Texting Analytics, its engine and its access card (TextingAnalyticsSetup).
    addToolPane(options, QStringLiteral("textingAnalytics"),
        makeTextingAnalyticsPane({ scheduler(), opener->get(), relativeTimes }, holder.get()));
    // Rorivazir over the run's one Work/Personal store (WorkPersonalSetup).
    if (auto *labelStore = qobject_cast<WorkPersonalStore *>(delegate.workPersonal())) {
        addToolPane(options, QStringLiteral("workPersonal"),
            makeWorkPersonalPane(
                { *labelStore, shared().secrets, defaults->get(), clock, settings }, holder.get()));
    }
    // Don't Ghost over the run's drafts, sender, keys and usage ledger (DontGhostSetup).
    addToolPane(options, QStringLiteral("dontGhost"),
        makeDontGhostPane(
            { shared().secrets, defaults->get(), draftStore, shared().draftSender,
                qobject_cast<AIUsageLedger *>(delegate.aiUsageLedger()),
                priorities ? &priorities->store() : nullptr, relativeTimes, reviewObjects.host },
            holder.get()));
    // The recap, with Deep Read beneath its story, over the run's keys, flags, settings and usage
    // ledger (RecapSetup). Nothing runs until the user asks; an earlier story shows at once.
    {
        const LabKeys keys = makeLabKeys(shared().secrets, defaults->get(), holder.get());
        ConsoleNavigation *nav = delegate.nav();
        const auto select = [nav](const QString &item) {
            if (!nav)
                return;
            nav->setSelection(item == QLatin1String("vadivozArire")
                    ? ConsoleItem::of(ConsoleItem::Kind::vadivozArire)
                    : ConsoleItem::tool(item));
        };
        const RecapRunServices recap { defaults->get(), opener->get(), clock, keys.preferences,
            delegate.featureFlags(), settings, qobject_cast<AIUsageLedger *>(delegate.aiUsageLedger()),
            options.openWindow, select, relativeTimes };
        const RecapPane recapPane = makeRecapPane(recap, holder.get());
        options.panes.insert(
            QStringLiteral("chatterfold"), { recapPane.source, recapPane.model, recapPane.properties });
        options.intros.insert(QStringLiteral("chatterfold"),
            QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Recap/qml/ChatterfoldIntroView.qml")));
    }
    // EQ over the run's keys, usage ledger and clipboard (EQSetup), told of keys Settings changes.
    addToolPane(options, QStringLiteral("eq"),
        makeEQPane(
            { shared().secrets, defaults->get(), clock,
                qobject_cast<AIUsageLedger *>(delegate.aiUsageLedger()), relativeTimes,
                delegate.vadivozArire() ? delegate.vadivozArire()->findChild<VadivozArireKeyControls *>(
                    QStringLiteral("keyControls"))
                                        : nullptr },
            holder.get()));
    // Birthday Texts over the run's one birthday controller (BirthdaysSetup).
    if (auto *birthdayController
        = qobject_cast<BirthdayGeneratorController *>(delegate.birthdayGenerator())) {
        addToolPane(options, QStringLiteral("birthdays"),
            makeBirthdaysPane({ *birthdayController, clock, settings, delegate.nav(),
                                  viewState ? &viewState->state() : nullptr,
                                  contactsExporter(delegate.contactsExporter()), relativeTimes },
                holder.get()));
    }
    // The Texting Style pane over the run's controller (TextingStyleSetup).
    VadivozArirePane *stylePane = nullptr;
    if (auto *style = qobject_cast<VadivozArireController *>(delegate.vadivozArire())) {
        const ToolPane pane
            = makeTextingStylePane({ *style, opener->get(), clock, relativeTimes }, holder.get());
        stylePane = static_cast<VadivozArirePane *>(pane.model);
        addToolPane(options, QStringLiteral("vadivozArire"), pane);
    }
    auto controller = std::make_unique<ConsoleController>(std::move(options));
    *console = controller.get();
    if (settingsModel)
        settingsModel->addSection(QStringLiteral("appearance"), controller.get());
    ConsoleController *rail = controller.get();
    const auto refreshRail = [rail] { rail->refreshAttention(); };
    if (auto *reader = dynamic_cast<IMessageDaemonController *>(imessageDaemon))
        QObject::connect(reader, &IMessageDaemonController::statusChanged, rail, refreshRail);
    if (auto *whatsapp = dynamic_cast<WhatsAppDaemonController *>(whatsappDaemon)) {
        QObject::connect(whatsapp, &WhatsAppDaemonController::statusChanged, rail, refreshRail);
        QObject::connect(whatsapp, &WhatsAppDaemonController::baileysStateChanged, rail, refreshRail);
        QObject::connect(whatsapp, &WhatsAppDaemonController::recoveryStateChanged, rail, refreshRail);
    }
    if (settings) {
        QObject::connect(settings, &SettingsStore::imessageEnabledChanged, controller.get(),
            &ConsoleController::refreshAttention);
        QObject::connect(settings, &SettingsStore::whatsappEnabledChanged, controller.get(),
            &ConsoleController::refreshAttention);
    }
    if (stylePane) {
        ConsoleController *styleConsole = controller.get();
        SettingsFocusController *focus = delegate.settingsFocus();
        QObject::connect(
            stylePane, &VadivozArirePane::aiSettingsRequested, styleConsole, [styleConsole, focus] {
                if (focus)
                    focus->setTarget(SettingsSection::ai);
                styleConsole->select(QStringLiteral("settings"));
            });
    }
    holder->setParent(controller.get());
    holder.release();
    return controller;
}

std::unique_ptr<MessagesViewStateAccess> ZarvoComponents::makeMessagesViewState()
{
    return std::make_unique<ViewStateAccess>(scheduler(), shared().loaders);
}

std::unique_ptr<DraftCountSource> ZarvoComponents::makeDraftStore()
{
    return std::make_unique<DraftStoreCount>(scheduler(), shared().approvals, shared().processes);
}

std::unique_ptr<SettingsStore> ZarvoComponents::makeSettings()
{
    SettingsStore::Dependencies dependencies;
    dependencies.analytics = &shared().analytics;
    return std::make_unique<SettingsStore>(std::nullopt, dependencies);
}

std::unique_ptr<ThreadPriorityAccess> ZarvoComponents::makeThreadPriorities()
{
    return std::make_unique<PriorityStoreAccess>(scheduler());
}

std::unique_ptr<QObject> ZarvoComponents::makeAIUsageLedger()
{
    return zarvo::makeAIUsageLedger();
}

std::unique_ptr<QObject> ZarvoComponents::makeVadivozArire(QObject &usageLedger)
{
    return makeTextingStyleController(shared().secrets, usageLedger);
}

SettingsSections *ZarvoComponents::makeSettingsSections(const SettingsCardStores &stores, QObject *parent)
{
    auto *sections = new SettingsSections(parent);
    sections->setObjectName(QStringLiteral("settingsSections"));
    sections->settings = stores.settings;
    sections->notifications = stores.notifications;
    sections->appearance = stores.appearance;
    sections->loginItem = stores.loginItem;
    sections->updater = stores.updater;
    auto *defaults = new Kept<Defaults>(sections, std::make_unique<QSettingsDefaults>());
    if (stores.settings) {
        sections->scheduledMessages = new ScheduledMessagesModel(*stores.settings, nullptr, sections);
        DiagnosticsSupportModel::Dependencies deps;
        deps.settings = stores.settings;
        deps.analytics = &AnalyticsClient::shared();
        auto *opener = new Kept<UrlOpener>(sections, std::make_unique<DesktopUrlOpener>());
        deps.opener = &opener->get();
        deps.ticker = stores.relativeTimes;
        if (stores.relativeTimes)
            deps.clock = &stores.relativeTimes->clock();
        sections->diagnostics = new DiagnosticsSupportModel(deps, sections);
    }
    if (stores.featureFlags)
        sections->featureFlags = new FeatureFlagOverridesModel(
            *stores.featureFlags, stores.buildLine, stores.relativeTimes, sections);
    if (stores.updater && stores.relativeTimes)
        stores.updater->followRelativeTimes(stores.relativeTimes);
    auto *ledger = qobject_cast<AIUsageLedger *>(stores.aiUsageLedger);
    auto *keychain
        = new Kept<VadivozArireKeychain>(sections, std::make_unique<VadivozArireKeychain>(shared().secrets));
    VadivozArireKeyControls *controls = stores.vadivozArire
        ? stores.vadivozArire->findChild<VadivozArireKeyControls *>(QStringLiteral("keyControls"))
        : nullptr;
    auto *identityHints = stores.vadivozArire
        ? stores.vadivozArire->findChild<IdentityHintsPreference *>(QStringLiteral("identityHints"))
        : nullptr;
    if (ledger) {
        auto *preferences = new Kept<LabModelPreferences>(
            sections, std::make_unique<LabModelPreferences>(defaults->get(), keychain->get()));
        // A cheaper model is chosen through the key controls, as the AI keys card chooses one:
        // checked against the offered models, and shown on the card at once.
        AIUsageSettingsSection::UseModel useModel;
        if (controls)
            useModel = [controls = QPointer(controls)](
                           const QString &modelID, AILab lab, VadivozArireProvider provider) {
                if (controls)
                    controls->setModelSelection(modelID, lab, provider);
            };
        auto *usage = new AIUsageSettingsSection(*ledger, &preferences->get(), std::move(useModel), sections);
        // The hints follow a model chosen on the AI keys card too.
        if (controls)
            QObject::connect(
                controls, &VadivozArireKeyControls::changed, usage, &AIUsageSettingsSection::changed);
        sections->aiUsage = usage;
    }
    if (controls && identityHints && stores.featureFlags)
        sections->aiKeys = new AIKeysSectionModel(
            *controls, *identityHints, defaults->get(), keychain->get(), *stores.featureFlags, sections);
    return sections;
}

std::unique_ptr<QObject> ZarvoComponents::makeWorkPersonal(QObject &usageLedger)
{
    return makeWorkPersonalStore(shared().secrets, scheduler(), usageLedger);
}

std::unique_ptr<StartableController> ZarvoComponents::makeScheduledSend(
    DraftCountSource &store, SettingsStore &settings)
{
    auto *drafts = dynamic_cast<DraftStoreCount *>(&store);
    if (!drafts)
        return AppComponents::makeScheduledSend(store, settings);
    const DraftSender &sender = shared().draftSender;
    return std::make_unique<ScheduledSendController>(drafts->store(), settings, shared().approvals,
        shared().presentation, scheduler(),
        [&sender](const Draft &draft) { return sender.sendAsync(draft); });
}

std::unique_ptr<QObject> ZarvoComponents::makeAutomationStore()
{
    return zarvo::makeAutomationStore(scheduler(), shared().approvals);
}

std::unique_ptr<StartableController> ZarvoComponents::makeAutomationController(
    QObject &automationStore, DraftCountSource &store, SettingsStore &settings)
{
    auto *automations = qobject_cast<AutomationStore *>(&automationStore);
    auto *drafts = dynamic_cast<DraftStoreCount *>(&store);
    if (!automations || !drafts)
        return AppComponents::makeAutomationController(automationStore, store, settings);
    return zarvo::makeAutomationController(
        *automations, drafts->store(), shared().approvals, scheduler(), settings);
}

const DraftSender &ZarvoComponents::draftSender()
{
    return shared().draftSender;
}

DirectMessageSender &ZarvoComponents::directSender()
{
    return shared().directSender;
}

std::unique_ptr<StartableController> ZarvoComponents::makeMessageNotifications(SettingsStore &settings,
    MessagesViewStateAccess &viewState, QObject &workPersonal,
    std::function<void(const QString &conversationId)> openConversation)
{
    auto *state = dynamic_cast<ViewStateAccess *>(&viewState);
    auto *labels = qobject_cast<WorkPersonalStore *>(&workPersonal);
    if (!state || !labels)
        return std::make_unique<IdleController>();
    return std::make_unique<MessageNotificationController>(settings, state->state(), *labels,
        shared().presentation, scheduler(),
        MessageNotificationSources::fromDataLoaders(shared().loaders, shared().clock),
        std::move(openConversation));
}

AnalyticsAccess &ZarvoComponents::analytics()
{
    return shared().analytics;
}

UrlOpener &ZarvoComponents::urlOpener()
{
    return shared().urlOpener;
}

AttachmentSpoolCleaner &ZarvoComponents::spoolCleaner()
{
    return shared().spools;
}

ClientConfigMigration &ZarvoComponents::configMigration()
{
    return shared().configMigration;
}

RemoteHosting &ZarvoComponents::remoteHosting()
{
    if (!shared().remoteHosting)
        shared().remoteHosting = std::make_unique<RemoteHostingAccess>(scheduler(), shared().secrets);
    return *shared().remoteHosting;
}

RemoteHostingController &ZarvoComponents::remoteHostingController()
{
    remoteHosting();
    return shared().remoteHosting->controller();
}

std::unique_ptr<ServiceSupervisor> ZarvoComponents::makeIMessageDaemon()
{
    IMessageDaemonController::Options options;
    options.companionFolder = QCoreApplication::applicationDirPath();
    options.home = AppStoragePaths::realHome();
    options.systemLog = SystemLog::write;
    return std::make_unique<IMessageDaemonController>(std::move(options), scheduler(), shared().processes);
}

std::unique_ptr<ServiceSupervisor> ZarvoComponents::makeWhatsAppDaemon()
{
    WhatsAppDaemonController::Options options;
    // ZARVO_WHATSAPP_SERVICE_DIR names another folder of the service (the demonstration's stand-in).
    const QString serviceFolder = qEnvironmentVariable("ZARVO_WHATSAPP_SERVICE_DIR");
    options.companionFolder
        = serviceFolder.isEmpty() ? QCoreApplication::applicationDirPath() : serviceFolder;
    options.home = AppStoragePaths::realHome();
    return std::make_unique<WhatsAppDaemonController>(std::move(options), scheduler(), shared().processes);
}

std::unique_ptr<QObject> ZarvoComponents::makeWhatsAppPairing(AppDelegate &delegate)
{
    auto *daemon = dynamic_cast<WhatsAppDaemonController *>(&delegate.whatsappDaemon());
    if (!daemon)
        return nullptr;
    return std::make_unique<WhatsAppPairingModel>(daemon->serviceControl(), scheduler());
}

std::unique_ptr<QObject> ZarvoComponents::makeOnboarding(AppDelegate &delegate)
{
    return zarvo::makeOnboarding(delegate, scheduler());
}

std::unique_ptr<QObject> ZarvoComponents::makeSetupWalkthrough(AppDelegate &delegate)
{
    static const HealthChecks checks = healthChecks();
    WalkthroughServices services { scheduler(), checks, [this] { return makeLastInvocationStore(true); },
        shared().clipboard, shared().urlOpener };
    return zarvo::makeSetupWalkthrough(delegate, std::move(services));
}

std::unique_ptr<ContactsExporting> ZarvoComponents::makeContactsExporter()
{
    return std::make_unique<AddressBookExport>(scheduler());
}

ContactsExporter *ZarvoComponents::contactsExporter(ContactsExporting &face)
{
    auto *made = dynamic_cast<AddressBookExport *>(&face);
    return made ? &made->exporter() : nullptr;
}

std::unique_ptr<QObject> ZarvoComponents::makeContactAvatars()
{
    // The store reads the address book it owns; the book goes with it.
    auto *contacts = new VCardContactsSource();
    auto store = std::make_unique<ContactAvatarStore>(*contacts);
    contacts->setParent(store.get());
    return store;
}

std::unique_ptr<QObject> ZarvoComponents::makeBirthdayGenerator()
{
    return zarvo::makeBirthdayGenerator();
}

std::unique_ptr<QObject> ZarvoComponents::makeKeepTabsStore()
{
    return zarvo::makeKeepTabsStore();
}

std::unique_ptr<QObject> ZarvoComponents::makeKeepTabsController(
    QObject &keepTabsStore, ThreadPriorityAccess &priorities)
{
    auto *store = qobject_cast<KeepTabsStore *>(&keepTabsStore);
    auto *access = dynamic_cast<PriorityStoreAccess *>(&priorities);
    if (!store || !access)
        return AppComponents::makeKeepTabsController(keepTabsStore, priorities);
    return zarvo::makeKeepTabsController(*store, access->store(), scheduler());
}

HealthChecks ZarvoComponents::healthChecks()
{
    return HealthChecks::standard([](QByteArrayView data, const QString &signature) {
        const std::string_view key = BuildInfo::updatePublicKey();
        return ControlManifestVerifier::verify(
            data, signature, QString::fromLatin1(key.data(), qsizetype(key.size())));
    });
}

std::unique_ptr<LastInvocationStore> ZarvoComponents::makeLastInvocationStore(bool applyStalenessGate)
{
    return std::make_unique<LastInvocationStore>(scheduler(), std::nullopt, applyStalenessGate);
}

} // namespace zarvo
