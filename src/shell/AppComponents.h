#pragma once

#include "shell/AppCollaborators.h"

#include <QVariantMap>
#include <functional>
#include <memory>

class QQmlEngine;

namespace zarvo {

class AppDelegate;
class ControlManifestController;
class Defaults;
class FeatureFlagStore;
class LoginItem;
class LoginItemController;
class Scheduler;
class SettingsStore;
class UpdateBackend;
class UpdaterController;
class UrlOpener;

// Makes the delegate's long-lived stores and controllers and reaches the process-wide services.
// The delegate decides the order and the arguments; this decides the objects. The base class
// builds the application's own: the real stores of the shell and, for subsystems not linked in
// here, stand-ins that hold nothing and start nothing. Tests derive from it to record.
class AppComponents {
public:
    AppComponents();
    virtual ~AppComponents();
    AppComponents(const AppComponents &) = delete;
    AppComponents &operator=(const AppComponents &) = delete;

    // Eager, in the delegate's order of creation.
    virtual std::unique_ptr<DraftCountSource> makeDraftStore();
    virtual std::unique_ptr<SettingsStore> makeSettings();
    virtual std::unique_ptr<LoginItemController> makeLoginItem();
    virtual std::unique_ptr<ContactsExporting> makeContactsExporter();
    virtual std::unique_ptr<ServiceSupervisor> makeWhatsAppDaemon();
    virtual std::unique_ptr<ServiceSupervisor> makeIMessageDaemon();
    virtual std::unique_ptr<QObject> makeAutomationStore();
    virtual std::unique_ptr<QObject> makeBirthdayGenerator();
    virtual std::unique_ptr<QObject> makeAIUsageLedger();
    virtual std::unique_ptr<MessagesViewStateAccess> makeMessagesViewState();
    virtual std::unique_ptr<ThreadPriorityAccess> makeThreadPriorities();
    virtual std::unique_ptr<QObject> makeKeepTabsStore();
    virtual std::unique_ptr<QObject> makeContactAvatars();
    virtual std::unique_ptr<UpdaterController> makeUpdater();
    virtual std::unique_ptr<ControlManifestController> makeControlManifest();

    // Lazy, on first use.
    virtual std::unique_ptr<QObject> makeVadivozArire(QObject &usageLedger);
    virtual std::unique_ptr<QObject> makeWorkPersonal(QObject &usageLedger);
    virtual std::unique_ptr<QObject> makeKeepTabsController(
        QObject &keepTabsStore, ThreadPriorityAccess &priorities);
    virtual std::unique_ptr<FeatureFlagStore> makeFeatureFlags(std::function<bool()> analyticsEnabled);
    virtual std::unique_ptr<StartableController> makeScheduledSend(
        DraftCountSource &store, SettingsStore &settings);
    virtual std::unique_ptr<StartableController> makeAutomationController(
        QObject &automationStore, DraftCountSource &store, SettingsStore &settings);
    virtual std::unique_ptr<StartableController> makeMessageNotifications(SettingsStore &settings,
        MessagesViewStateAccess &viewState, QObject &workPersonal,
        std::function<void(const QString &conversationId)> openConversation);

    // The state object of the console window's content, made once the delegate and the windows'
    // engine exist and handed to the "main" window as its `console` property; none shows the
    // placeholder console.
    virtual std::unique_ptr<QObject> makeConsole(AppDelegate &delegate, QQmlEngine &engine);
    // The state object of the "Connect WhatsApp" window, made with the console and handed to the
    // "whatsapp-pairing" window as its `pairing` property; none shows the placeholder.
    virtual std::unique_ptr<QObject> makeWhatsAppPairing(AppDelegate &delegate);
    // The state objects of the first-run window and of the setup walkthrough, made with the
    // console and handed to the "onboarding" and "setup-walkthrough" windows as their
    // `onboarding` and `walkthrough` properties; none shows the placeholder.
    virtual std::unique_ptr<QObject> makeOnboarding(AppDelegate &delegate);
    virtual std::unique_ptr<QObject> makeSetupWalkthrough(AppDelegate &delegate);

    // Called by the delegate after each object it makes itself (navigation, settings focus,
    // status item controller), so a recorder sees the whole order.
    virtual void didCreate(const QString &field);

    // Process-wide services.
    virtual AnalyticsAccess &analytics();
    virtual AnalyticsClientConfig analyticsConfig();
    virtual RemoteHosting &remoteHosting();
    virtual AttachmentSpoolCleaner &spoolCleaner();
    virtual ClientConfigMigration &configMigration();
    virtual Scheduler &scheduler();
    // Opens web addresses on the desktop: the control banner's "Learn more" among them.
    virtual UrlOpener &urlOpener();
    virtual void logDiagnostics(const QString &name, const QVariantMap &metadata = {});
    // True when a read-only open of the real home's Messages database succeeds.
    virtual bool probeFullDiskAccess();
    // True when the running program is an application bundle (a folder ending in ".app").
    virtual bool runningFromApplicationBundle();
    // Whether the executable is an installed copy: <prefix>/bin/<name> beside the prefix's
    // desktop entry.
    [[nodiscard]] static bool runsFromInstallPrefix(const QString &executable);
    // Dock icon and main menu; nothing to do where the platform has no such policy.
    virtual void setRegularActivationPolicy();

private:
    struct PlatformPieces;
    PlatformPieces &pieces();
    std::unique_ptr<PlatformPieces> m_pieces;
};

} // namespace zarvo
