/*
 * Turns changes in the conversation list into desktop notifications through a chain of
 * asynchronous steps. A list read runs in the background and returns filtered rows to the main
 * thread, where a baseline merges their dates into the per-conversation marks and a poll compares
 * against them. The poll walks the rows one at a time, suspending for each page read and resuming
 * at the next index, so at most one page is being read per poll. Marks are touched on the main
 * thread only, and a baseline that lands during a poll affects the rows still to come.
 */
#include "scheduling/MessageNotificationController.h"

#include "core/IsoDate.h"
#include "core/PoolJob.h"
#include "preferences/SettingsStore.h"
#include "priorities/MessageNotificationPolicy.h"
#include "viewstate/MessagesViewState.h"
#include "workpersonal/WorkPersonalStore.h"
#include "workpersonal/WorkPersonalVisibility.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>

namespace zarvo {

MessageNotificationController::MessageNotificationController(SettingsStore &settings,
    MessagesViewState &messagesViewState, WorkPersonalStore &workPersonal, DesktopNotifier &notifier,
    Scheduler &scheduler, MessageNotificationSources sources,
    std::function<void(const QString &conversationId)> onOpenConversation, MessageNotificationOptions options,
    QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_viewState(messagesViewState)
    , m_workPersonal(workPersonal)
    , m_notifier(notifier)
    , m_scheduler(scheduler)
    , m_sources(std::move(sources))
    , m_onOpenConversation(std::move(onOpenConversation))
    , m_options(std::move(options))
{
}

// The scheduler outlives the controller, so the repeating timer is withdrawn here. Reads still in
// progress are not waited for: their results find the QPointer null and are dropped.
MessageNotificationController::~MessageNotificationController()
{
    if (m_timer.isValid())
        m_scheduler.cancel(m_timer);
}

void MessageNotificationController::start()
{
    const bool firstStart = !m_started;
    m_started = true;
    // Connected once only, since a second start() would otherwise make one click open the
    // conversation twice.
    if (firstStart) {
        connect(&m_notifier, &DesktopNotifier::activated, this,
            [this](const QString &, const QString &, const QVariantMap &userInfo) {
                handleActivation(userInfo);
            });
        connect(&m_notifier, &DesktopNotifier::authorizationChanged, this,
            [this](NotificationAuthorization status) { setAuthorization(status); });
    }
    refreshAuthorizationStatus();
    establishBaseline();
    // Without the cancel, a repeated start() would leave two timers polling side by side.
    if (m_timer.isValid())
        m_scheduler.cancel(m_timer);
    m_timer = m_scheduler.scheduleRepeating(kPollIntervalMs, this, [this] { pollIfNeeded(); });

    // An injected applicationActive takes the place of the GUI state, so its owner reports the
    // transitions by calling the two application methods.
    if (firstStart && m_options.followApplicationState && qGuiApp && !m_options.applicationActive) {
        // Seeded with the present state, so that a first signal repeating it is not taken for a
        // transition.
        m_wasActive = applicationIsActive();
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            const bool active = state == Qt::ApplicationActive;
            // Only crossings of the active boundary count: Active to Inactive to Hidden gives one
            // resign, not two.
            if (active == m_wasActive)
                return;
            m_wasActive = active;
            if (active)
                applicationDidBecomeActive();
            else
                applicationDidResignActive();
        });
    }
}

void MessageNotificationController::requestAuthorization()
{
    m_notifier.requestAuthorization();
    setAuthorization(m_notifier.authorizationStatus());
}

void MessageNotificationController::refreshAuthorizationStatus()
{
    m_notifier.refreshAuthorization();
    setAuthorization(m_notifier.authorizationStatus());
}

void MessageNotificationController::openSystemNotificationSettings() { }

// Reached both from the notifier's signal and from the direct reads after a request or refresh;
// the comparison keeps the same answer from being published twice.
void MessageNotificationController::setAuthorization(NotificationAuthorization status)
{
    if (status == m_authorization)
        return;
    m_authorization = status;
    emit authorizationStatusChanged();
}

void MessageNotificationController::applicationDidBecomeActive()
{
    establishBaseline();
}

void MessageNotificationController::applicationDidResignActive()
{
    pollIfNeeded();
}

bool MessageNotificationController::applicationIsActive() const
{
    if (m_options.applicationActive)
        return m_options.applicationActive();
    // Without a GUI application this is false, so polls are not held back by it.
    return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool MessageNotificationController::notificationsEnabled() const
{
    return m_settings.newMessageNotificationsEnabled();
}

bool MessageNotificationController::isVisible(const RecentComposeThread &thread) const
{
    const WorkPersonalFilter filter = m_viewState.workPersonalFilter();
    // The filter has a say only while the Work/Personal feature is on and one side is chosen;
    // otherwise the person's label is not looked up.
    if (!m_workPersonal.enabled() || filter == WorkPersonalFilter::All)
        return true;
    return WorkPersonalVisibility::strictFilter(m_workPersonal.personLabel(thread), filter);
}

void MessageNotificationController::runInBackground(std::function<void()> job)
{
    if (m_options.runner) {
        m_options.runner(BackgroundPriority::Default, std::move(job));
        return;
    }
    PoolJob::start(std::move(job));
}

// Reads the rows on a worker and hands the visible ones to the handler on the main thread. The
// handler runs only while the controller exists, which is why callers may capture a plain this.
void MessageNotificationController::loadDisplayedConversations(ListHandler handler)
{
    // Settings are read here on the main thread and copied into the job, so the worker does not
    // touch the stores.
    const MessageLookback lookback = m_viewState.lookback();
    const bool includeWhatsApp = m_settings.whatsappEnabled();
    QPointer<MessageNotificationController> self(this);
    auto load = m_sources.loadConversations;
    runInBackground([self, load, lookback, includeWhatsApp, handler = std::move(handler)]() mutable {
        QList<MessageConversation> rows;
        // With no loader the handler still gets an empty list, so a poll reaches its end and
        // clears m_isPolling.
        if (load)
            rows = load(lookback, includeWhatsApp);
        PoolJob::toMainThread([self, rows = std::move(rows), handler = std::move(handler)]() mutable {
            if (!self)
                return;
            QList<MessageConversation> shown;
            for (MessageConversation &row : rows) {
                // The limit counts visible rows, not rows read: if 30 of the first 100 are hidden,
                // all 70 others are shown and the search goes on for 10 more.
                if (shown.size() >= kDisplayedConversationLimit)
                    break;
                if (self->isVisible(row.recent))
                    shown.append(std::move(row));
            }
            handler(std::move(shown));
        });
    });
}

void MessageNotificationController::establishBaseline()
{
    loadDisplayedConversations([this](QList<MessageConversation> conversations) {
        for (const MessageConversation &conversation : conversations) {
            const RecentComposeThread &thread = conversation.recent;
            if (!thread.lastMessageDate)
                continue;
            // A mark never moves back: with 10:05 stored, a list that still says 10:03 changes
            // nothing.
            auto it = m_lastSeen.find(thread.id);
            if (it == m_lastSeen.end())
                m_lastSeen.insert(thread.id, *thread.lastMessageDate);
            else if (*thread.lastMessageDate > *it)
                *it = *thread.lastMessageDate;
        }
        m_viewState.preload(conversations.mid(0, kBaselinePreloadCount));
        emit baselineFinished();
    });
}

void MessageNotificationController::pollIfNeeded()
{
    // A tick that arrives while a slow poll is still running is dropped, not queued.
    if (m_isPolling || applicationIsActive() || !notificationsEnabled())
        return;
    if (m_authorization != NotificationAuthorization::Authorized
        && m_authorization != NotificationAuthorization::Provisional)
        return;
    m_isPolling = true;
    loadDisplayedConversations(
        [this](QList<MessageConversation> conversations) { pollFrom(std::move(conversations), 0); });
}

void MessageNotificationController::pollFrom(QList<MessageConversation> conversations, qsizetype index)
{
    for (; index < conversations.size(); ++index) {
        const RecentComposeThread &thread = conversations.at(index).recent;
        if (!thread.lastMessageDate)
            continue;
        std::optional<QDateTime> previous;
        if (auto it = m_lastSeen.constFind(thread.id); it != m_lastSeen.constEnd())
            previous = *it;
        // An equal date counts as already seen. A conversation without a mark goes on, with
        // previous left empty.
        if (previous && *thread.lastMessageDate <= *previous)
            continue;
        // Moved first, so this activity is examined once whatever the page holds.
        m_lastSeen.insert(thread.id, *thread.lastMessageDate);
        // The filter may have changed since the list was read.
        if (!isVisible(thread))
            continue;

        // The old mark travels with the job because the stored one has already moved, and
        // examinePage needs the old one to tell new messages from earlier ones.
        QPointer<MessageNotificationController> self(this);
        auto load = m_sources.loadLatestMessages;
        runInBackground([self, load, conversations = std::move(conversations), index, previous]() mutable {
            std::optional<QList<ContextMessage>> page;
            if (load)
                page = load(conversations.at(index).recent, kMessagesPerConversation);
            PoolJob::toMainThread([self, conversations = std::move(conversations), index, previous,
                                      page = std::move(page)]() mutable {
                if (!self)
                    return;
                // A page that could not be read notifies nothing.
                self->examinePage(conversations.at(index), previous, page.value_or(QList<ContextMessage>()));
                self->pollFrom(std::move(conversations), index + 1);
            });
        });
        // The poll is suspended, not finished: m_isPolling stays set until the continuation has
        // walked the remaining rows.
        return;
    }
    m_isPolling = false;
    emit pollFinished();
}

void MessageNotificationController::examinePage(const MessageConversation &conversation,
    const std::optional<QDateTime> &previous, const QList<ContextMessage> &page)
{
    const QDateTime now = m_scheduler.now();
    QList<ContextMessage> fresh;
    // The mark has already moved, so messages passed over here are not taken up again by a later
    // poll unless newer activity arrives.
    for (const ContextMessage &message : page) {
        // The application may have come to the front, or the setting been switched off, while
        // the page was read.
        if (applicationIsActive() || !notificationsEnabled())
            break;
        if (message.from_me || !message.sent_at)
            continue;
        const std::optional<QDateTime> sent = IsoDate::parse(*message.sent_at);
        if (!sent)
            continue;
        if (previous && *sent <= *previous)
            continue;
        // An age of exactly 300 000 ms still passes and 300 001 does not. For a conversation
        // without a mark this is the only limit on age.
        if (sent->msecsTo(now) > kMaxMessageAgeMs)
            continue;
        fresh.append(message);
    }
    if (fresh.isEmpty())
        return;
    // The whole page is stored, not just the fresh messages. The last argument is true for a short
    // page, say 5 messages, and false for a full one of 8.
    m_viewState.storeMessages(page, conversation, page.size() < kMessagesPerConversation);
    deliverNotification(conversation.recent, fresh);
}

void MessageNotificationController::deliverNotification(
    const RecentComposeThread &thread, const QList<ContextMessage> &messages)
{
    const NotificationPreview preview = MessageNotificationPolicy::preview(
        m_settings.newMessageNotificationPreviewStyle(), thread.title, thread.platform, messages);
    NotificationRequest request;
    // A fresh identifier each time, so that no delivery replaces an earlier one.
    request.id = QStringLiteral("message-") + thread.id + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    request.title = preview.title;
    request.body = preview.body;
    request.sound = true;
    // The id comes back in the activation's userInfo, where handleActivation reads it under the
    // same key.
    request.userInfo.insert(QString::fromLatin1(kConversationIdKey), thread.id);
    (void)m_notifier.post(request);
}

void MessageNotificationController::handleActivation(const QVariantMap &userInfo)
{
    const QVariant id = userInfo.value(QString::fromLatin1(kConversationIdKey));
    // A missing key yields an invalid variant, which fails the type test and is ignored like any
    // value that is not a string.
    if (id.typeId() != QMetaType::QString || !m_onOpenConversation)
        return;
    m_onOpenConversation(id.toString());
}

} // namespace zarvo
