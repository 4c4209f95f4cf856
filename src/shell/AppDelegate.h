#pragma once

#include "core/Scheduler.h"
#include "shell/AppCollaborators.h"
#include "shell/ConsoleItem.h"
#include "shell/ConsoleNavigation.h"
#include "shell/ControlManifestController.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/LoginItemController.h"
#include "preferences/SettingsFocusController.h"
#include "preferences/SettingsStore.h"
#include "preferences/UpdaterController.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class AppComponents;
class MenuBarStatusController;

// Creates the long-lived stores and controllers once, holds them for the whole run, and runs
// the start-up, reopen and shutdown sequences. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppDelegate is created by the application")
    Q_PROPERTY(zarvo::ConsoleNavigation *nav READ nav CONSTANT)
    Q_PROPERTY(zarvo::SettingsStore *settings READ settings CONSTANT)
    Q_PROPERTY(zarvo::SettingsFocusController *settingsFocus READ settingsFocus CONSTANT)
    Q_PROPERTY(zarvo::LoginItemController *loginItem READ loginItem CONSTANT)
    Q_PROPERTY(zarvo::UpdaterController *updater READ updater CONSTANT)
    Q_PROPERTY(zarvo::ControlManifestController *controlManifest READ controlManifest CONSTANT)
    // Why scheduled sends and automations do not run in this launch; empty while they run.
    Q_PROPERTY(QString schedulingPausedNotice READ schedulingPausedNotice NOTIFY schedulingStateChanged)

public:
    static constexpr qint64 kSpoolCleanupIntervalMs = 1800 * 1000;

    // Creates every eager store and controller through the components, in a fixed order. The
    // components must outlive the delegate.
    explicit AppDelegate(AppComponents &components, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Eager fields.
    DraftCountSource &store() const { return *m_store; }
    SettingsStore *settings() const { return m_settings.get(); }
    LoginItemController *loginItem() const { return m_loginItem.get(); }
    ContactsExporting &contactsExporter() const { return *m_contactsExporter; }
    ServiceSupervisor &whatsappDaemon() const { return *m_whatsappDaemon; }
    ServiceSupervisor &imessageDaemon() const { return *m_imessageDaemon; }
    ConsoleNavigation *nav() const { return m_nav.get(); }
    QObject *automationStore() const { return m_automationStore.get(); }
    SettingsFocusController *settingsFocus() const { return m_settingsFocus.get(); }
    MenuBarStatusController *statusController() const { return m_statusController.get(); }
    QObject *birthdayGenerator() const { return m_birthdayGenerator.get(); }
    QObject *aiUsageLedger() const { return m_aiUsageLedger.get(); }
    MessagesViewStateAccess &messagesViewState() const { return *m_messagesViewState; }
    ThreadPriorityAccess &threadPriorities() const { return *m_threadPriorities; }
    QObject *keepTabsStore() const { return m_keepTabsStore.get(); }
    QObject *contactAvatars() const { return m_contactAvatars.get(); }
    UpdaterController *updater() const { return m_updater.get(); }
    ControlManifestController *controlManifest() const { return m_controlManifest.get(); }

    // Lazy fields: created on first use, then kept.
    QObject *vadivozArire();
    QObject *workPersonal();
    QObject *keepTabsController();
    FeatureFlagStore *featureFlags();
    StartableController &scheduledSend();
    StartableController &automationController();
    StartableController &messageNotifications();

    // Opens a window by identifier; set once the console window exists.
    std::function<void(const QString &)> openWindowAction;
    // Asks the application to quit; set by the application.
    std::function<void()> terminateApplication;

    // The start-up sequence; runs once.
    void applicationDidFinishLaunching();
    // The shutdown sequence; runs once.
    void applicationWillTerminate();
    // Repeats the Full Disk Access probe; the application calls it on every activation.
    void applicationDidBecomeActive();
    bool hasTerminated() const { return m_terminated; }
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // Shows the console on the last selected pane when no window is visible.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // True after a launch with the storage-home override, which stops after the status item.
    bool isHomeOverrideLaunch() const { return m_homeOverrideLaunch; }
    // True when that storage home is a demonstration home whose sends all go to stand-ins: the
    // launch then also runs the scheduled sends, the automations and the WhatsApp service.
    bool isStandInHomeLaunch() const { return m_standInHomeLaunch; }
    [[nodiscard]] QString schedulingPausedNotice() const;
    bool fullExperienceServicesStarted() const { return m_fullExperienceServicesStarted; }

    // One after-send notice: clears the thread's priority when it names a known platform.
    void handleDidSendMessage(const QVariantMap &userInfo);

    // Logs the request, selects the pane the edition offers and brings the console to the
    // front, opening it when closed.
    void showConsole(const ConsoleItem &item);
    Q_INVOKABLE void showConsole() { showConsole(ConsoleItem::messages()); }
    Q_INVOKABLE void requestQuit();

signals:
    void schedulingStateChanged();

private:
    void installStatusItem();
    void startStandInHomeServices();
    void startScheduling();
    void observeActivationCheckpoints();
    void observeFullExperienceReadiness();
    void startFullExperienceServicesIfNeeded();

    AppComponents &m_components;
    std::unique_ptr<DraftCountSource> m_store;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<LoginItemController> m_loginItem;
    std::unique_ptr<ContactsExporting> m_contactsExporter;
    std::unique_ptr<ServiceSupervisor> m_whatsappDaemon;
    std::unique_ptr<ServiceSupervisor> m_imessageDaemon;
    std::unique_ptr<ConsoleNavigation> m_nav;
    std::unique_ptr<QObject> m_automationStore;
    std::unique_ptr<SettingsFocusController> m_settingsFocus;
    std::unique_ptr<MenuBarStatusController> m_statusController;
    std::unique_ptr<QObject> m_birthdayGenerator;
    std::unique_ptr<QObject> m_aiUsageLedger;
    std::unique_ptr<QObject> m_vadivozArire;
    std::unique_ptr<QObject> m_workPersonal;
    std::unique_ptr<MessagesViewStateAccess> m_messagesViewState;
    std::unique_ptr<ThreadPriorityAccess> m_threadPriorities;
    std::unique_ptr<QObject> m_keepTabsStore;
    std::unique_ptr<QObject> m_keepTabsController;
    std::unique_ptr<QObject> m_contactAvatars;
    std::unique_ptr<UpdaterController> m_updater;
    std::unique_ptr<ControlManifestController> m_controlManifest;
    std::unique_ptr<FeatureFlagStore> m_featureFlags;
    std::unique_ptr<StartableController> m_scheduledSend;
    std::unique_ptr<StartableController> m_automationController;
    std::unique_ptr<StartableController> m_messageNotifications;

    std::optional<TimerId> m_spoolCleanupTimer;
    bool m_launched = false;
    bool m_terminated = false;
    bool m_homeOverrideLaunch = false;
    bool m_standInHomeLaunch = false;
    bool m_schedulingStarted = false;
    bool m_fullExperienceServicesStarted = false;
};

} // namespace zarvo
