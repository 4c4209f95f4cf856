#pragma once

#include <QObject>
#include <QPointer>

namespace zarvo {

// The stores and section models the cards of the Settings pane draw, handed to the view in one
// object. Each is optional: a card whose object is missing is not drawn. The objects are owned
// elsewhere (the composition makes them for the run).
class SettingsSections : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *settings READ settingsObject CONSTANT)
    Q_PROPERTY(QObject *scheduledMessages READ scheduledMessagesObject CONSTANT)
    Q_PROPERTY(QObject *notifications READ notificationsObject CONSTANT)
    Q_PROPERTY(QObject *aiKeys READ aiKeysObject CONSTANT)
    Q_PROPERTY(QObject *aiUsage READ aiUsageObject CONSTANT)
    Q_PROPERTY(QObject *diagnostics READ diagnosticsObject CONSTANT)
    Q_PROPERTY(QObject *appearance READ appearanceObject CONSTANT)
    Q_PROPERTY(QObject *loginItem READ loginItemObject CONSTANT)
    Q_PROPERTY(QObject *updater READ updaterObject CONSTANT)
    Q_PROPERTY(QObject *featureFlags READ featureFlagsObject CONSTANT)

public:
    using QObject::QObject;

    QObject *settingsObject() const { return settings; }
    QObject *scheduledMessagesObject() const { return scheduledMessages; }
    QObject *notificationsObject() const { return notifications; }
    QObject *aiKeysObject() const { return aiKeys; }
    QObject *aiUsageObject() const { return aiUsage; }
    QObject *diagnosticsObject() const { return diagnostics; }
    QObject *appearanceObject() const { return appearance; }
    QObject *loginItemObject() const { return loginItem; }
    QObject *updaterObject() const { return updater; }
    QObject *featureFlagsObject() const { return featureFlags; }


    QObject *settings = nullptr; // SettingsStore
    QObject *scheduledMessages = nullptr; // ScheduledMessagesModel
    QObject *notifications = nullptr; // MessageNotificationController
    QObject *aiKeys = nullptr; // AIKeysSectionModel
    QObject *aiUsage = nullptr; // AIUsageSettingsSection
    QObject *diagnostics = nullptr; // DiagnosticsSupportModel
    QObject *appearance = nullptr; // the keeper of "operatorAppearance" (the console's controller)
    QObject *loginItem = nullptr; // LoginItemController
    QObject *updater = nullptr; // UpdaterController
    QObject *featureFlags = nullptr; // FeatureFlagOverridesModel
};

} // namespace zarvo
