/*
 * Builds the four settings sections and then the view model that takes them by name. The messaging
 * and status sections get callbacks that read the supervisors at the moment of the call, and
 * signals from the supervisors tell them when to refresh. Plain pointers are captured throughout,
 * so the delegate's objects and the stores must outlive the sections.
 */
#include "composition/SettingsSetup.h"

#include "analytics/AnalyticsClient.h"
#include "composition/ServiceAttention.h"
#include "composition/ZarvoComponents.h"
#include "core/AppStoragePaths.h"
#include "core/RelativeTimeTicker.h"
#include "platform/SystemClipboard.h"
#include "platform/UrlOpener.h"
#include "preferences/SettingsStore.h"
#include "services/CompanionSigning.h"
#include "services/HealthChecks.h"
#include "services/IMessageDaemonController.h"
#include "services/LastInvocationStore.h"
#include "services/RemoteHostingController.h"
#include "settings/MessagingSection.h"
#include "settings/RemoteHostingSettingsSection.h"
#include "settings/SendingApprovalSection.h"
#include "settings/SettingsVersion.h"
#include "settings/SettingsViewModel.h"
#include "settings/StatusSection.h"
#include "shell/AppDelegate.h"
#include "shell/SiteURLs.h"
#include "whatsapp/WhatsAppDaemonController.h"
#include "whatsapp/WhatsAppSessionReset.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace zarvo {

namespace {

// The service's paired session, in the real home whatever the storage home says.
bool whatsappPaired()
{
    return QFileInfo::exists(AppStoragePaths::realPeltaDataFolder() + QStringLiteral("/session.db"));
}

// Gathers a fresh snapshot at each call. With a supervisor that is not the application's own
// controller, only status and paired are filled in and the rest keeps its defaults.
WhatsAppConnection connectionOf(ServiceSupervisor &supervisor)
{
    WhatsAppConnection connection;
    connection.status = supervisor.status();
    if (auto *whatsapp = dynamic_cast<WhatsAppDaemonController *>(&supervisor)) {
        connection.baileysState = whatsapp->baileysState();
        if (const auto recovery = whatsapp->recoveryState())
            connection.recovery = recovery->reason;
    }
    // Tested on disk at each call, so a session created or removed since the last snapshot is
    // noticed. Only the file's existence counts, not its content.
    connection.paired = whatsappPaired();
    return connection;
}

} // namespace

SettingsViewModel *makeSettingsViewModel(const SettingsStores &stores, QObject *owner)
{
    AppDelegate &delegate = stores.delegate;
    // Must not be null: SendingApprovalSection takes the store by reference below.
    SettingsStore *settings = delegate.settings();
    ServiceSupervisor *imessage = &delegate.imessageDaemon();
    ServiceSupervisor *whatsapp = &delegate.whatsappDaemon();
    UrlOpener *opener = &stores.urlOpener;
    LastInvocationStore *invocations = &stores.invocations;
    const auto revealLogs = [opener] {
        (void)opener->open(QUrl::fromLocalFile(AppStoragePaths::realOrrinDataFolder() + QStringLiteral("/logs")));
    };

    MessagingSection::Dependencies messaging;
    messaging.settings = settings;
    messaging.defaults = &stores.defaults;
    messaging.imessageStatus = [imessage] { return imessage->status(); };
    messaging.whatsapp = [whatsapp] { return connectionOf(*whatsapp); };
    messaging.startIMessage = [imessage] { imessage->start(); };
    messaging.stopIMessage = [imessage] { imessage->stop(); };
    messaging.startWhatsApp = [whatsapp] { whatsapp->start(); };
    messaging.stopWhatsApp = [whatsapp] { whatsapp->stop(); };
    // The reset goes through the controller's serviceControl(), so for any other supervisor
    // resetSession stays unset.
    if (auto *controller = dynamic_cast<WhatsAppDaemonController *>(whatsapp)) {
        messaging.resetSession = [controller](std::function<void(MessagingSection::ResetOutcome)> done) {
            // The inner callback holds its own copy of done, so it can still be called if the
            // reset reports after the outer callback has returned.
            WhatsAppSessionReset::perform(controller->serviceControl(), [done](WhatsAppSessionReset::Outcome outcome) {
                done({ outcome.succeeded(), outcome.message });
            });
        };
    }
    // This only asks the store to refresh; the section itself is refreshed when the store emits
    // changed, connected below.
    messaging.recheck = [invocations] { invocations->refresh(); };
    messaging.openWindow = stores.openWindow;
    messaging.revealLogs = revealLogs;
    messaging.aiConnectorChanged = stores.consoleDefaultsChanged;
    auto *messagingSection = new MessagingSection(std::move(messaging), owner);
    // The section's refresh() slot is found by name at run time, so renaming it would break the
    // link without a compile error.
    followSupervisor(*imessage, messagingSection);
    followSupervisor(*whatsapp, messagingSection);
    QObject::connect(invocations, &LastInvocationStore::changed, messagingSection, &MessagingSection::refresh);

    auto *approval = new SendingApprovalSection(*settings, owner);

    StatusSection::Dependencies status;
    status.settings = settings;
    status.imessageStatus = [imessage] { return imessage->status(); };
    status.whatsapp = [whatsapp] { return connectionOf(*whatsapp); };
    status.invocations = invocations;
    status.ticker = stores.relativeTimes;
    // The clock comes from the ticker, so the section's times and the beat that updates them share
    // one source. Without a ticker the clock keeps its default.
    if (stores.relativeTimes)
        status.clock = &stores.relativeTimes->clock();
    status.checks = ZarvoComponents::healthChecks();
    status.expectedIdentifier = CompanionSigning::expectedIdentifier();
    status.openWindow = stores.openWindow;
    status.revealLogs = revealLogs;
    auto *statusSection = new StatusSection(std::move(status), owner);
    followSupervisor(*imessage, statusSection);
    followSupervisor(*whatsapp, statusSection);
    if (qGuiApp) {
        // Coming to the front refreshes the section, as things may have changed while another
        // application was in use; other state changes are ignored.
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, statusSection,
            [statusSection](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    statusSection->refresh();
            });
    }

    // The clipboard gets no parent here, so it is deleted by hand when the section goes. The
    // destroyed signal comes from the QObject base destructor, after the section's own destructor
    // has finished, so the section can use the clipboard to its very end.
    auto *clipboard = new SystemClipboard;
    auto *remote = new RemoteHostingSettingsSection(
        stores.remoteHosting, clipboard, opener, SiteURLs::base().host(), owner);
    QObject::connect(remote, &QObject::destroyed, [clipboard] { delete clipboard; });

    SettingsViewModel::Options options;
    options.settings = settings;
    options.focus = delegate.settingsFocus();
    options.defaults = &stores.defaults;
    // Read once, so the version and the build stamp come from the same values.
    const SettingsBuildValues build = SettingsBuildValues::current();
    options.appVersion = SettingsVersion::appVersion(build);
    options.buildStamp = SettingsVersion::buildStamp(build);
    options.openWindow = stores.openWindow;
    options.onAppeared = [] { AnalyticsClient::shared().safeCapture(AnalyticsEvent::settingsOpened); };
    options.sections = {
        { QStringLiteral("messaging"), messagingSection },
        { QStringLiteral("sendingApproval"), approval },
        { QStringLiteral("status"), statusSection },
        { QStringLiteral("remoteHosting"), remote },
    };
    return new SettingsViewModel(std::move(options), owner);
}

} // namespace zarvo
