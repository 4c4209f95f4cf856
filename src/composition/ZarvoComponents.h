#pragma once

#include "shell/AppComponents.h"

#include <memory>

namespace zarvo {

class ContactsExporter;
class FeatureFlagStore;
class LoginItemController;
class RelativeTimeTicker;
class SettingsSections;
class SettingsStore;
class UpdaterController;
class DirectMessageSender;
class DraftSender;
class LastInvocationStore;
class RemoteHostingController;
struct HealthChecks;

// The components the application runs with: the shell's own, plus the stores and controllers
// of the areas that the shell library does not link (the draft store, the send roads, the
// scheduled sends, the new-message notifications, the thread priorities cleared after each send,
// the shared state of the Messages pane, the Work/Personal labels, the AI usage ledger and
// product analytics). A benchmark derives from it to leave one of them out.
class ZarvoComponents : public AppComponents {
public:
    ZarvoComponents();
    ~ZarvoComponents() override;

    std::unique_ptr<DraftCountSource> makeDraftStore() override;
    std::unique_ptr<SettingsStore> makeSettings() override;
    std::unique_ptr<ThreadPriorityAccess> makeThreadPriorities() override;
    std::unique_ptr<MessagesViewStateAccess> makeMessagesViewState() override;
    std::unique_ptr<QObject> makeConsole(AppDelegate &delegate, QQmlEngine &engine) override;
    std::unique_ptr<QObject> makeAIUsageLedger() override;
    std::unique_ptr<QObject> makeWorkPersonal(QObject &usageLedger) override;
    std::unique_ptr<QObject> makeVadivozArire(QObject &usageLedger) override;
    std::unique_ptr<StartableController> makeScheduledSend(
        DraftCountSource &store, SettingsStore &settings) override;
    std::unique_ptr<StartableController> makeMessageNotifications(SettingsStore &settings,
        MessagesViewStateAccess &viewState, QObject &workPersonal,
        std::function<void(const QString &conversationId)> openConversation) override;
    std::unique_ptr<QObject> makeAutomationStore() override;
    std::unique_ptr<StartableController> makeAutomationController(
        QObject &automationStore, DraftCountSource &store, SettingsStore &settings) override;

    std::unique_ptr<ServiceSupervisor> makeIMessageDaemon() override;
    std::unique_ptr<ServiceSupervisor> makeWhatsAppDaemon() override;
    std::unique_ptr<QObject> makeWhatsAppPairing(AppDelegate &delegate) override;
    std::unique_ptr<QObject> makeOnboarding(AppDelegate &delegate) override;
    std::unique_ptr<QObject> makeSetupWalkthrough(AppDelegate &delegate) override;
    std::unique_ptr<ContactsExporting> makeContactsExporter() override;
    std::unique_ptr<QObject> makeContactAvatars() override;
    std::unique_ptr<QObject> makeKeepTabsStore() override;
    std::unique_ptr<QObject> makeBirthdayGenerator() override;
    std::unique_ptr<QObject> makeKeepTabsController(QObject &keepTabsStore, ThreadPriorityAccess &priorities) override;

    AnalyticsAccess &analytics() override;
    UrlOpener &urlOpener() override;
    AttachmentSpoolCleaner &spoolCleaner() override;
    ClientConfigMigration &configMigration() override;
    RemoteHosting &remoteHosting() override;

    // The one remote-hosting controller of the run, for the Settings card.
    RemoteHostingController &remoteHostingController();

    // The address-book export behind the delegate's face made here, for the screens that ask
    // for an export themselves (the permission banners' recheck, the Birthdays tool's refresh);
    // none for a face made elsewhere.
    static ContactsExporter *contactsExporter(ContactsExporting &face);

    // The installation checks of the setup screens, over this build's signing key.
    static HealthChecks healthChecks();
    // A reader of the MCP servers' witness files, for one screen (the walkthrough with the
    // staleness gate, the Settings pane without).
    std::unique_ptr<LastInvocationStore> makeLastInvocationStore(bool applyStalenessGate);

    // The run's stores the Settings cards edit; any may be missing (its card is not drawn).
    struct SettingsCardStores {
        SettingsStore *settings = nullptr;
        FeatureFlagStore *featureFlags = nullptr;
        QObject *aiUsageLedger = nullptr; // made by makeAIUsageLedger()
        QObject *vadivozArire = nullptr; // made by makeVadivozArire()
        QObject *notifications = nullptr; // the new-message notification controller
        QObject *appearance = nullptr; // the keeper of "operatorAppearance" (the console)
        LoginItemController *loginItem = nullptr;
        UpdaterController *updater = nullptr;
        QString buildLine; // "Zarvo <version> · <build stamp>"
        // The run's beat of relative times, which the cards' "5 min. ago" age by; none: they age
        // with the next change.
        RelativeTimeTicker *relativeTimes = nullptr;
    };
    // The section models of the Settings cards over those stores, children of the result (which
    // belongs to `parent`), for SettingsView's `sections`.
    SettingsSections *makeSettingsSections(const SettingsCardStores &stores, QObject *parent);

    // The send roads: staged drafts the user reviewed, and what the composer sends directly.
    const DraftSender &draftSender();
    DirectMessageSender &directSender();

private:
    struct Shared;
    Shared &shared();
    std::unique_ptr<Shared> m_shared;
};

} // namespace zarvo
