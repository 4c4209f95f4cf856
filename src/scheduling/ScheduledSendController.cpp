#include "scheduling/ScheduledSendController.h"

#include "core/FutureResult.h"
#include "drafts/DraftStore.h"
#include "platform/DesktopNotifier.h"
#include "preferences/SettingsStore.h"
#include "scheduling/ScheduledSendPolicy.h"

namespace zarvo {

namespace {

constexpr const char *kHoldTitle = "Scheduled message held";
constexpr const char *kSentTitle = "Scheduled message sent";

} // namespace

ScheduledSendController::ScheduledSendController(DraftStore &store, SettingsStore &settings,
    const ApprovalVerifier &approvals, DesktopNotifier &notifier, Scheduler &scheduler, SendFunction send,
    ScheduledSendOptions options, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_approvals(approvals)
    , m_notifier(notifier)
    , m_scheduler(scheduler)
    , m_send(std::move(send))
    , m_options(std::move(options))
    , m_sentMarkers(ScheduledSentMarkers::read(m_options.markersPath))
{
    connect(&m_resume, &SystemResumeWatcher::resumed, this, [this] { checkDue(m_scheduler.now()); });
    // The pass at start waits for the store's first load.
    connect(&m_store, &DraftStore::loadedChanged, this, [this] {
        if (m_started)
            checkDue(m_scheduler.now());
    });
    connect(&m_store, &DraftStore::draftsChanged, this, [this] {
        if (m_started)
            armNextPass();
    });
}

ScheduledSendController::~ScheduledSendController()
{
    if (m_timer.isValid())
        m_scheduler.cancel(m_timer);
    if (m_nextPass.isValid())
        m_scheduler.cancel(m_nextPass);
}

void ScheduledSendController::start()
{
    if (m_started)
        return;
    m_started = true;
    m_notifier.requestAuthorization();
    if (m_options.watchSystemResume)
        m_resume.watchLogind();
    m_timer = m_scheduler.scheduleRepeating(kCheckIntervalMs, this, [this] { checkDue(m_scheduler.now()); });
    checkDue(m_scheduler.now());
}

void ScheduledSendController::checkDue(const QDateTime &now)
{
    // An unloaded store's empty list says nothing about the drafts on disk.
    if (!m_store.loaded())
        return;
    const QuietHours quietHours = m_settings.quietHours();
    // A copy: holds and sends reload the store while the pass goes on.
    const DraftList drafts = m_store.drafts();
    for (const Draft &draft : drafts) {
        const ScheduledSendDecision decision = ScheduledSendPolicy::decide(draft, now, quietHours,
            m_approvals, m_inFlight.contains(draft.id), m_sentMarkers.contains(draft.id));
        switch (decision.action) {
        case ScheduledSendDecision::Action::Skip:
            break;
        case ScheduledSendDecision::Action::Hold:
            hold(draft, *decision.reason);
            break;
        case ScheduledSendDecision::Action::Fire:
            // A draft its delivery record stops (a part whose delivery is unclear) would only be
            // refused, pass after pass: it is held at once, and its bubble says why.
            if (m_store.deliveryStanding(draft).blocksSending()) {
                hold(draft, ScheduleHoldReason::SendFailed);
                break;
            }
            m_inFlight.insert(draft.id);
            fire(draft);
            break;
        }
    }
    armNextPass();
}

void ScheduledSendController::armNextPass()
{
    if (m_nextPass.isValid())
        m_scheduler.cancel(m_nextPass);
    m_nextPass = {};
    if (!m_store.loaded())
        return;
    const QDateTime now = m_scheduler.now();
    const QuietHours quietHours = m_settings.quietHours();
    std::optional<qint64> delay;
    QStringList quick;
    for (const Draft &draft : m_store.drafts()) {
        if (draft.sent_at || !draft.scheduled_send_at)
            continue;
        const auto at = Draft::parseISO(*draft.scheduled_send_at);
        if (!at)
            continue;
        qint64 wait = now.msecsTo(*at);
        if (wait <= 0) {
            // Due already: worth a pass only if it would go out, and only once a run for each
            // draft. Whatever that pass leaves (a failed send, a hold) waits for the minute timer,
            // so no change of the drafts brings pass after pass.
            if (m_quickPassDone.contains(draft.id) || m_failureCounts.value(draft.id) > 0)
                continue;
            const ScheduledSendDecision decision = ScheduledSendPolicy::decide(draft, now, quietHours,
                m_approvals, m_inFlight.contains(draft.id), m_sentMarkers.contains(draft.id));
            if (decision.action != ScheduledSendDecision::Action::Fire
                || m_store.deliveryStanding(draft).blocksSending())
                continue;
            quick << draft.id;
            wait = 0;
        }
        delay = std::min(delay.value_or(wait), wait);
    }
    // Beyond the minute timer's reach the minute timer comes first anyway.
    if (!delay || *delay >= kCheckIntervalMs)
        return;
    m_nextPass = m_scheduler.schedule(*delay, this, [this, quick] {
        m_nextPass = {};
        for (const QString &id : quick)
            m_quickPassDone.insert(id);
        checkDue(m_scheduler.now());
    });
}

void ScheduledSendController::fire(const Draft &draft)
{
    if (!m_send) {
        // Reported on the next turn of the event loop, as a real send would be.
        QMetaObject::invokeMethod(
            this,
            [this, draft] {
                finishSend(draft, SendResult::failure(QStringLiteral("Sending is unavailable."), 0));
            },
            Qt::QueuedConnection);
        return;
    }
    whenFinished(this, m_send(draft), SendResult::endedWithoutResult(),
        [this, draft](const SendResult &result) { finishSend(draft, result); });
}

void ScheduledSendController::finishSend(const Draft &draft, const SendResult &result)
{
    const QString &id = draft.id;
    if (result.ok) {
        recordSent(id);
        if (draft.effectivePlatform() == Platform::WhatsApp) {
            // The WhatsApp service marks its own draft file.
            m_store.refresh();
        } else {
            const QString service = result.service.value_or(QStringLiteral("iMessage"));
            if (m_store.markSent(id, m_scheduler.now(), service)) {
                (void)m_store.updateScheduling(
                    id, std::nullopt, std::nullopt, std::optional<bool>(false), std::nullopt);
            } else {
                (void)m_store.markSent(id, m_scheduler.now(), service);
            }
        }
        m_failureCounts.remove(id);
        m_inFlight.remove(id);
        notifySent(draft);
    } else {
        m_inFlight.remove(id);
        const int failures = ++m_failureCounts[id];
        const QString failed = toString(ScheduleHoldReason::SendFailed);
        if (failures >= kMaxFailuresBeforeHold && draft.schedule_hold_reason != failed) {
            (void)m_store.updateScheduling(
                id, std::nullopt, std::optional<QString>(failed), std::nullopt, std::nullopt);
            notifyHold(draft, ScheduleHoldReason::SendFailed);
        }
    }
    emit sendFinished(id, result.ok);
}

bool ScheduledSendController::scheduleApproved(const Draft &draft) const
{
    return draft.isScheduleAuthenticallyApproved(m_approvals);
}

QStringList ScheduledSendController::holdReasons(
    const Draft &draft, bool approved, const QDateTime &now) const
{
    QStringList raw;
    const bool failed = m_failureCounts.value(draft.id) >= kMaxFailuresBeforeHold;
    for (ScheduleHoldReason reason :
        ScheduledSendPolicy::holdReasons(draft, now, m_settings.quietHours(), approved, failed))
        raw << toString(reason);
    return raw;
}

void ScheduledSendController::hold(const Draft &draft, ScheduleHoldReason reason)
{
    const QString raw = toString(reason);
    if (draft.schedule_hold_reason == raw)
        return;
    (void)m_store.updateScheduling(
        draft.id, std::nullopt, std::optional<QString>(raw), std::nullopt, std::nullopt);
    notifyHold(draft, reason);
}

void ScheduledSendController::recordSent(const QString &draftId)
{
    m_sentMarkers.insert(draftId);
    // Markers of drafts that are gone are dropped, but only from a complete listing: after a
    // failed load a folder's drafts may be missing from the list while their files still say
    // unsent, and dropping their markers would let them go out a second time.
    if (m_store.loaded() && !m_store.lastRefreshError()) {
        QSet<QString> existing { draftId };
        for (const Draft &draft : m_store.drafts())
            existing.insert(draft.id);
        m_sentMarkers.intersect(existing);
    }
    // A failed write leaves the in-memory set in force for the rest of the run.
    ScheduledSentMarkers::write(m_options.markersPath, m_sentMarkers, m_scheduler.now());
}

QString ScheduledSendController::holdBody(const Draft &draft, ScheduleHoldReason reason)
{
    return draft.recipientDisplayName() + QStringLiteral(": ") + holdSentence(reason)
        + QStringLiteral(" Open Zarvo to send it now or reschedule.");
}

QString ScheduledSendController::sentBody(const Draft &draft)
{
    return QStringLiteral("Sent to ") + draft.recipientDisplayName() + QLatin1Char('.');
}

void ScheduledSendController::notifyHold(const Draft &draft, ScheduleHoldReason reason)
{
    post(QString::fromLatin1(kHoldTitle), holdBody(draft, reason),
        QStringLiteral("hold-") + draft.id + QLatin1Char('-') + toString(reason));
}

void ScheduledSendController::notifySent(const Draft &draft)
{
    post(QString::fromLatin1(kSentTitle), sentBody(draft), QStringLiteral("sent-") + draft.id);
}

void ScheduledSendController::post(const QString &title, const QString &body, const QString &id)
{
    NotificationRequest request;
    request.id = id;
    request.title = title;
    request.body = body;
    request.sound = false;
    // A refusal by the desktop is dropped: the hold is in the draft file all the same.
    (void)m_notifier.post(request);
}

} // namespace zarvo
