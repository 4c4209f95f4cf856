#pragma once

#include "models/NotificationPreviewStyle.h"
#include "preferences/AppExperienceMode.h"
#include "preferences/ClaudeTarget.h"
#include "preferences/QuietHours.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

class AnalyticsOptInSink;
class Clock;

// The user's application settings, kept in "<root>/.orrin-mcp/settings.json" (schema 2, the
// nested form). Every setting is one property; there is no separate save: assigning a setting
// rewrites the whole file at once (atomically, mode 0600), whether or not the value changed.
// The one exception is productAnalyticsPreferenceRecorded, which reaches the file with the
// next write.
//
// The store also keeps the WhatsApp companion's own "<root>/.pelta-mcp/settings.json" in step:
// its boolean "require_approval" wins over settings.json for WhatsApp when the store is
// created, and every assignment of whatsappRequireApproval is written there too, keeping the
// companion's other keys as they are.
//
// Both files are read only at creation and not watched. Main thread only; nothing throws.
class SettingsStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SettingsStore is created by the application")

    Q_PROPERTY(
        bool requireApproval READ requireApproval WRITE setRequireApproval NOTIFY requireApprovalChanged)
    Q_PROPERTY(
        bool firstRunComplete READ firstRunComplete WRITE setFirstRunComplete NOTIFY firstRunCompleteChanged)
    // Raw values: "full" or "chatterfold_only".
    Q_PROPERTY(QString appExperienceMode READ appExperienceModeText WRITE setAppExperienceModeText NOTIFY
            appExperienceModeChanged)
    // Sorted ascending.
    Q_PROPERTY(QStringList enabledToolIDs READ enabledToolIDList WRITE setEnabledToolIDList NOTIFY
            enabledToolIDsChanged)
    Q_PROPERTY(QStringList acknowledgedLabIntroIDs READ acknowledgedLabIntroIDList WRITE
            setAcknowledgedLabIntroIDList NOTIFY acknowledgedLabIntroIDsChanged)
    Q_PROPERTY(QString termsAcceptedVersion READ termsAcceptedVersion WRITE setTermsAcceptedVersion NOTIFY
            termsAcceptedVersionChanged)
    // Seconds since 1970.
    Q_PROPERTY(
        double termsAcceptedAt READ termsAcceptedAt WRITE setTermsAcceptedAt NOTIFY termsAcceptedAtChanged)
    Q_PROPERTY(bool whatsappRiskAcknowledged READ whatsappRiskAcknowledged WRITE setWhatsappRiskAcknowledged
            NOTIFY whatsappRiskAcknowledgedChanged)
    Q_PROPERTY(
        bool imessageEnabled READ imessageEnabled WRITE setImessageEnabled NOTIFY imessageEnabledChanged)
    Q_PROPERTY(
        bool whatsappEnabled READ whatsappEnabled WRITE setWhatsappEnabled NOTIFY whatsappEnabledChanged)
    Q_PROPERTY(bool whatsappRequireApproval READ whatsappRequireApproval WRITE setWhatsappRequireApproval
            NOTIFY whatsappRequireApprovalChanged)
    Q_PROPERTY(bool walkthroughComplete READ walkthroughComplete WRITE setWalkthroughComplete NOTIFY
            walkthroughCompleteChanged)
    Q_PROPERTY(bool walkthroughSkipped READ walkthroughSkipped WRITE setWalkthroughSkipped NOTIFY
            walkthroughSkippedChanged)
    Q_PROPERTY(int birthdayDefaultSendMinute READ birthdayDefaultSendMinute WRITE setBirthdayDefaultSendMinute
            NOTIFY birthdayDefaultSendMinuteChanged)
    // Raw values: "chat" or "cowork".
    Q_PROPERTY(QString birthdayClaudeTarget READ birthdayClaudeTargetText WRITE setBirthdayClaudeTargetText
            NOTIFY birthdayClaudeTargetChanged)
    Q_PROPERTY(bool quietHoursEnabled READ quietHoursEnabled WRITE setQuietHoursEnabled NOTIFY
            quietHoursEnabledChanged)
    Q_PROPERTY(
        int quietStartMinute READ quietStartMinute WRITE setQuietStartMinute NOTIFY quietStartMinuteChanged)
    Q_PROPERTY(int quietEndMinute READ quietEndMinute WRITE setQuietEndMinute NOTIFY quietEndMinuteChanged)
    Q_PROPERTY(bool productAnalyticsEnabled READ productAnalyticsEnabled WRITE setProductAnalyticsEnabled
            NOTIFY productAnalyticsEnabledChanged)
    Q_PROPERTY(bool productAnalyticsPreferenceRecorded READ productAnalyticsPreferenceRecorded WRITE
            setProductAnalyticsPreferenceRecorded NOTIFY productAnalyticsPreferenceRecordedChanged)
    Q_PROPERTY(bool diagnosticsIncludeLocalEvents READ diagnosticsIncludeLocalEvents WRITE
            setDiagnosticsIncludeLocalEvents NOTIFY diagnosticsIncludeLocalEventsChanged)
    Q_PROPERTY(bool diagnosticsIncludeDaemonLogs READ diagnosticsIncludeDaemonLogs WRITE
            setDiagnosticsIncludeDaemonLogs NOTIFY diagnosticsIncludeDaemonLogsChanged)
    Q_PROPERTY(bool diagnosticsIncludeCrashReports READ diagnosticsIncludeCrashReports WRITE
            setDiagnosticsIncludeCrashReports NOTIFY diagnosticsIncludeCrashReportsChanged)
    Q_PROPERTY(bool newMessageNotificationsEnabled READ newMessageNotificationsEnabled WRITE
            setNewMessageNotificationsEnabled NOTIFY newMessageNotificationsEnabledChanged)
    // Raw values: "short_preview", "thread_only" or "count_only".
    Q_PROPERTY(QString newMessageNotificationPreviewStyle READ newMessageNotificationPreviewStyleText WRITE
            setNewMessageNotificationPreviewStyleText NOTIFY newMessageNotificationPreviewStyleChanged)
    Q_PROPERTY(bool embeddedMediaPreviews READ embeddedMediaPreviews WRITE setEmbeddedMediaPreviews NOTIFY
            embeddedMediaPreviewsChanged)

    // Empty when there is none.
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    // A sentence for the user when an unreadable settings file was saved aside; empty otherwise.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QString corruptCopyPath READ corruptCopyPath NOTIFY noticeChanged)

    Q_PROPERTY(bool shouldPresentOnboarding READ shouldPresentOnboarding NOTIFY settingsChanged)
    Q_PROPERTY(
        bool shouldRunFullExperienceServices READ shouldRunFullExperienceServices NOTIFY settingsChanged)

public:
    // The version of the terms the first-run window asks the user to accept.
    static constexpr const char *kCurrentTermsVersion = "2026-06-09";
    static constexpr int kSchemaVersion = 2;

    struct Dependencies {
        // Receives the user's product-analytics choice; none drops it.
        AnalyticsOptInSink *analytics = nullptr;
        // Dates the saved copy of an unreadable file; none uses the system clock.
        const Clock *clock = nullptr;
    };

    // Reads both files below the root: the given folder, else the storage home. Writes
    // settings.json at once when it was missing, unreadable or in the earlier flat form.
    explicit SettingsStore(std::optional<QString> homeOverride = std::nullopt, QObject *parent = nullptr);
    SettingsStore(std::optional<QString> homeOverride, Dependencies dependencies, QObject *parent = nullptr);
    ~SettingsStore() override;

    QString file() const { return m_file; }
    QString peltaMcpFile() const { return m_peltaFile; }

    bool requireApproval() const { return m_requireApproval; }
    bool firstRunComplete() const { return m_firstRunComplete; }
    AppExperienceMode appExperienceMode() const { return m_appExperienceMode; }
    const QSet<QString> &enabledToolIDs() const { return m_enabledToolIDs; }
    const QSet<QString> &acknowledgedLabIntroIDs() const { return m_acknowledgedLabIntroIDs; }
    QString termsAcceptedVersion() const { return m_termsAcceptedVersion; }
    double termsAcceptedAt() const { return m_termsAcceptedAt; }
    bool whatsappRiskAcknowledged() const { return m_whatsappRiskAcknowledged; }
    bool imessageEnabled() const { return m_imessageEnabled; }
    bool whatsappEnabled() const { return m_whatsappEnabled; }
    bool whatsappRequireApproval() const { return m_whatsappRequireApproval; }
    bool walkthroughComplete() const { return m_walkthroughComplete; }
    bool walkthroughSkipped() const { return m_walkthroughSkipped; }
    int birthdayDefaultSendMinute() const { return m_birthdayDefaultSendMinute; }
    ClaudeTarget birthdayClaudeTarget() const { return m_birthdayClaudeTarget; }
    bool quietHoursEnabled() const { return m_quietHoursEnabled; }
    int quietStartMinute() const { return m_quietStartMinute; }
    int quietEndMinute() const { return m_quietEndMinute; }
    bool productAnalyticsEnabled() const { return m_productAnalyticsEnabled; }
    bool productAnalyticsPreferenceRecorded() const { return m_productAnalyticsPreferenceRecorded; }
    bool diagnosticsIncludeLocalEvents() const { return m_diagnosticsIncludeLocalEvents; }
    bool diagnosticsIncludeDaemonLogs() const { return m_diagnosticsIncludeDaemonLogs; }
    bool diagnosticsIncludeCrashReports() const { return m_diagnosticsIncludeCrashReports; }
    bool newMessageNotificationsEnabled() const { return m_newMessageNotificationsEnabled; }
    NotificationPreviewStyle newMessageNotificationPreviewStyle() const { return m_previewStyle; }
    bool embeddedMediaPreviews() const { return m_embeddedMediaPreviews; }
    const std::optional<QString> &lastError() const { return m_lastError; }

    void setRequireApproval(bool value);
    void setFirstRunComplete(bool value);
    void setAppExperienceMode(AppExperienceMode value);
    void setEnabledToolIDs(const QSet<QString> &value);
    void setAcknowledgedLabIntroIDs(const QSet<QString> &value);
    void setTermsAcceptedVersion(const QString &value);
    void setTermsAcceptedAt(double value);
    void setWhatsappRiskAcknowledged(bool value);
    void setImessageEnabled(bool value);
    void setWhatsappEnabled(bool value);
    // Also mirrored into the WhatsApp companion's file, after settings.json.
    void setWhatsappRequireApproval(bool value);
    void setWalkthroughComplete(bool value);
    void setWalkthroughSkipped(bool value);
    void setBirthdayDefaultSendMinute(int value);
    void setBirthdayClaudeTarget(ClaudeTarget value);
    void setQuietHoursEnabled(bool value);
    void setQuietStartMinute(int value);
    void setQuietEndMinute(int value);
    // A change of value records the preference and hands it to the analytics client (true
    // also captures "telemetry_enabled"); an unchanged value does neither. Writes either way.
    void setProductAnalyticsEnabled(bool value);
    // Changes the value only; the next write stores it.
    void setProductAnalyticsPreferenceRecorded(bool value);
    void setDiagnosticsIncludeLocalEvents(bool value);
    void setDiagnosticsIncludeDaemonLogs(bool value);
    void setDiagnosticsIncludeCrashReports(bool value);
    void setNewMessageNotificationsEnabled(bool value);
    void setNewMessageNotificationPreviewStyle(NotificationPreviewStyle value);
    void setEmbeddedMediaPreviews(bool value);
    // Changes the value only.
    void setLastError(std::optional<QString> value);

    // Turns one console tool on or off. "messages" brings "vadivozArire" along, and switching
    // it on with both transports off turns iMessage on. No id is checked against the catalogue.
    Q_INVOKABLE void setToolEnabled(const QString &toolID, bool enabled);
    Q_INVOKABLE bool isToolEnabled(const QString &toolID) const { return m_enabledToolIDs.contains(toolID); }

    QuietHours quietHours() const { return { m_quietHoursEnabled, m_quietStartMinute, m_quietEndMinute }; }

    // True unless the first run is complete and the current terms are accepted.
    bool shouldPresentOnboarding() const;
    // The full edition, a completed first run and the current terms.
    bool shouldRunFullExperienceServices() const;

    // What QML sees; an unknown raw value is ignored with a warning.
    QString appExperienceModeText() const { return toString(m_appExperienceMode); }
    void setAppExperienceModeText(const QString &raw);
    QString birthdayClaudeTargetText() const { return toString(m_birthdayClaudeTarget); }
    void setBirthdayClaudeTargetText(const QString &raw);
    QString newMessageNotificationPreviewStyleText() const { return toString(m_previewStyle); }
    void setNewMessageNotificationPreviewStyleText(const QString &raw);
    QStringList enabledToolIDList() const;
    void setEnabledToolIDList(const QStringList &value);
    QStringList acknowledgedLabIntroIDList() const;
    void setAcknowledgedLabIntroIDList(const QStringList &value);
    QString lastErrorText() const { return m_lastError.value_or(QString()); }

    QString notice() const { return m_notice; }
    QString corruptCopyPath() const { return m_corruptCopyPath; }
    Q_INVOKABLE void clearNotice();

signals:
    void requireApprovalChanged();
    void firstRunCompleteChanged();
    void appExperienceModeChanged();
    void enabledToolIDsChanged();
    void acknowledgedLabIntroIDsChanged();
    void termsAcceptedVersionChanged();
    void termsAcceptedAtChanged();
    void whatsappRiskAcknowledgedChanged();
    void imessageEnabledChanged();
    void whatsappEnabledChanged();
    void whatsappRequireApprovalChanged();
    void walkthroughCompleteChanged();
    void walkthroughSkippedChanged();
    void birthdayDefaultSendMinuteChanged();
    void birthdayClaudeTargetChanged();
    void quietHoursEnabledChanged();
    void quietStartMinuteChanged();
    void quietEndMinuteChanged();
    void productAnalyticsEnabledChanged();
    void productAnalyticsPreferenceRecordedChanged();
    void diagnosticsIncludeLocalEventsChanged();
    void diagnosticsIncludeDaemonLogsChanged();
    void diagnosticsIncludeCrashReportsChanged();
    void newMessageNotificationsEnabledChanged();
    void newMessageNotificationPreviewStyleChanged();
    void embeddedMediaPreviewsChanged();
    void lastErrorChanged();
    void noticeChanged();
    // After every assignment of a stored setting, changed or not (the first-run gates follow).
    void settingsChanged();

private:
    struct LoadedState;

    template <typename T> void assign(T &field, const T &value, void (SettingsStore::*changed)());
    void applyLoaded(const LoadedState &state);
    void write();
    nlohmann::json document() const;
    void mirrorIntoPeltaMcpSettings();
    bool saveDamagedFileAside();
    void setNotice(const QString &notice, const QString &copyPath);

    QString m_file;
    QString m_peltaFile;
    Dependencies m_deps;
    std::unique_ptr<Clock> m_ownClock;
    // The settings file could not be read and is still to be saved aside before a write.
    bool m_damagedFilePending = false;
    // The file is readable but newer than this build or holds values of other types: it is
    // saved aside (with its own notice) before the first write replaces it.
    bool m_foreignFilePending = false;

    bool m_requireApproval = true;
    bool m_firstRunComplete = false;
    AppExperienceMode m_appExperienceMode = AppExperienceMode::Full;
    QSet<QString> m_enabledToolIDs;
    QSet<QString> m_acknowledgedLabIntroIDs;
    QString m_termsAcceptedVersion;
    double m_termsAcceptedAt = 0;
    bool m_whatsappRiskAcknowledged = false;
    bool m_imessageEnabled = true;
    bool m_whatsappEnabled = false;
    bool m_whatsappRequireApproval = true;
    bool m_walkthroughComplete = false;
    bool m_walkthroughSkipped = false;
    int m_birthdayDefaultSendMinute = 540;
    ClaudeTarget m_birthdayClaudeTarget = ClaudeTarget::Chat;
    bool m_quietHoursEnabled = true;
    int m_quietStartMinute = 1260;
    int m_quietEndMinute = 480;
    bool m_productAnalyticsEnabled = false;
    bool m_productAnalyticsPreferenceRecorded = false;
    bool m_diagnosticsIncludeLocalEvents = true;
    bool m_diagnosticsIncludeDaemonLogs = false;
    bool m_diagnosticsIncludeCrashReports = true;
    bool m_newMessageNotificationsEnabled = true;
    NotificationPreviewStyle m_previewStyle = NotificationPreviewStyle::ShortPreview;
    bool m_embeddedMediaPreviews = false;
    std::optional<QString> m_lastError;

    QString m_notice;
    QString m_corruptCopyPath;
};

} // namespace zarvo
