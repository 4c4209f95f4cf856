#pragma once

#include "conversations/MessageConversation.h"
#include "core/Scheduler.h"
#include "platform/DesktopNotifier.h"
#include "scheduling/MessageNotificationSources.h"
#include "shell/AppCollaborators.h"
#include "viewstate/ConversationDataLoaders.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

class MessagesViewState;
class SettingsStore;
class WorkPersonalStore;

struct MessageNotificationOptions {
    // Whether the application is in front; none asks the GUI application for its state.
    std::function<bool()> applicationActive;
    // Whether start() follows the GUI application's state changes by itself.
    bool followApplicationState = true;
    // Runs the blocking reads; none hands them to the application's pool.
    BackgroundRunner runner;
};

// Posts one notification per conversation for messages that other people just sent, while the
// application is in the background, worded by the user's preview style. Clicking one opens that
// conversation.
//
// It reads the same conversation list as the Messages pane (its look-back, and its Work/Personal
// side while the filter is on) and remembers, per conversation, the newest message date already
// accounted for. A baseline is taken at start and every time the application comes to the front;
// it only moves those marks forward and never notifies. Every 20 s, and when the application
// goes to the background, a poll looks at the first 80 displayed conversations: for each whose
// last message is newer than its mark, the mark moves on and, if the conversation is visible,
// its newest 8 messages are read; the ones from others, newer than the old mark and at most 300 s
// old, make one notification. Polls do nothing while the application is in front, while the
// setting is off or while notifications are not authorised. Nothing is kept across launches.
//
// On this desktop, authorised means the notification service answers and denied that none does;
// there is no per-application permission and no settings page to open.
//
// Main thread only; the reads run through the runner and come back to the main thread.
class MessageNotificationController : public QObject, public StartableController {
    Q_OBJECT
    // "notDetermined", "denied", "authorized" or "provisional".
    Q_PROPERTY(QString authorizationStatus READ authorizationStatusText NOTIFY authorizationStatusChanged)

public:
    static constexpr qint64 kPollIntervalMs = 20 * 1000;
    static constexpr int kDisplayedConversationLimit = 80;
    static constexpr int kBaselinePreloadCount = 8;
    static constexpr int kMessagesPerConversation = 8;
    static constexpr qint64 kMaxMessageAgeMs = 300 * 1000;
    static constexpr const char *kConversationIdKey = "conversation_id";

    // Every reference must outlive the controller.
    MessageNotificationController(SettingsStore &settings, MessagesViewState &messagesViewState,
        WorkPersonalStore &workPersonal, DesktopNotifier &notifier, Scheduler &scheduler,
        MessageNotificationSources sources,
        std::function<void(const QString &conversationId)> onOpenConversation,
        MessageNotificationOptions options = MessageNotificationOptions(), QObject *parent = nullptr);
    ~MessageNotificationController() override;

    // Takes the clicks of notifications, refreshes the authorization, takes the baseline, starts
    // the poll timer and follows the application's state. A later call refreshes, takes a new baseline
    // and restarts the timer.
    void start() override;

    [[nodiscard]] NotificationAuthorization authorizationStatus() const { return m_authorization; }
    [[nodiscard]] QString authorizationStatusText() const { return toString(m_authorization); }
    // Asks the desktop again (there is no permission prompt here); the answer is published.
    Q_INVOKABLE void requestAuthorization();
    Q_INVOKABLE void refreshAuthorizationStatus();
    // There is no notification settings page to open on this desktop: does nothing.
    Q_INVOKABLE void openSystemNotificationSettings();

    void establishBaseline();
    void pollIfNeeded();
    // The application came to the front / went to the background.
    void applicationDidBecomeActive();
    void applicationDidResignActive();

    [[nodiscard]] const QHash<QString, QDateTime> &lastSeenByConversation() const { return m_lastSeen; }
    [[nodiscard]] bool isPolling() const { return m_isPolling; }

    // A conversation passes the Messages pane's Work/Personal filter.
    [[nodiscard]] bool isVisible(const RecentComposeThread &thread) const;

signals:
    void authorizationStatusChanged();
    void baselineFinished();
    void pollFinished();

private:
    using ListHandler = std::function<void(QList<MessageConversation>)>;

    [[nodiscard]] bool applicationIsActive() const;
    [[nodiscard]] bool notificationsEnabled() const;
    void setAuthorization(NotificationAuthorization status);
    void loadDisplayedConversations(ListHandler handler);
    void pollFrom(QList<MessageConversation> conversations, qsizetype index);
    void examinePage(const MessageConversation &conversation, const std::optional<QDateTime> &previous,
        const QList<ContextMessage> &page);
    void deliverNotification(const RecentComposeThread &thread, const QList<ContextMessage> &messages);
    void runInBackground(std::function<void()> job);
    void handleActivation(const QVariantMap &userInfo);

    SettingsStore &m_settings;
    MessagesViewState &m_viewState;
    WorkPersonalStore &m_workPersonal;
    DesktopNotifier &m_notifier;
    Scheduler &m_scheduler;
    MessageNotificationSources m_sources;
    std::function<void(const QString &)> m_onOpenConversation;
    MessageNotificationOptions m_options;

    NotificationAuthorization m_authorization = NotificationAuthorization::NotDetermined;
    TimerId m_timer;
    bool m_started = false;
    bool m_wasActive = false;
    QHash<QString, QDateTime> m_lastSeen;
    bool m_isPolling = false;
};

} // namespace zarvo
