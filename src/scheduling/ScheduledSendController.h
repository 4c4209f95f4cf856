#pragma once

#include "core/Scheduler.h"
#include "drafts/SendResult.h"
#include "models/ApprovalVerifier.h"
#include "models/Draft.h"
#include "models/ScheduleStatusSource.h"
#include "scheduling/ScheduleHoldReason.h"
#include "scheduling/ScheduledSentMarkers.h"
#include "scheduling/SystemResumeWatcher.h"
#include "shell/AppCollaborators.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

namespace zarvo {

class DesktopNotifier;
class DraftStore;
class SettingsStore;

struct ScheduledSendOptions {
    // Where the ids of the drafts this controller sent are kept.
    QString markersPath = ScheduledSentMarkers::defaultPath();
    // Whether start() listens for the computer waking from sleep (through logind).
    bool watchSystemResume = true;
};

// Sends scheduled drafts when they come due: only drafts whose schedule the user approved in
// this application, and, unless the user asked for one to go out now, never more than 36 hours
// late and never inside the quiet hours. A pass runs once at start (once the store has loaded), every minute,
// when the computer wakes, when the next scheduled time comes, and soon after the drafts change
// if one of them may go out now, so a draft goes out at its time rather than up to a minute late. A draft that may not go out is held: its schedule_hold_reason is written and
// the user is told once per reason. A successful send is remembered in the marker file, so the
// same draft is never sent twice by this controller, not even after a restart.
//
// Sends go through the injected send function (the send pipeline); their results come back on
// the main thread. Three failed automatic sends of one draft in a run hold it as "send_failed"
// and notify once; the draft is still tried at later passes. Errors of the draft store are
// swallowed: the next pass sees the draft again.
//
// It is also what the views ask about a schedule: whether the user approved it, and every
// reason that holds it back, worked out as a pass would and never read from the file.
//
// Main thread only.
class ScheduledSendController : public QObject, public StartableController, public ScheduleStatusSource {
    Q_OBJECT
public:
    using SendFunction = std::function<QFuture<SendResult>(const Draft &)>;

    static constexpr qint64 kCheckIntervalMs = 60 * 1000;
    static constexpr int kMaxFailuresBeforeHold = 3;

    // Reads the marker file. Every reference must outlive the controller.
    ScheduledSendController(DraftStore &store, SettingsStore &settings, const ApprovalVerifier &approvals,
        DesktopNotifier &notifier, Scheduler &scheduler, SendFunction send,
        ScheduledSendOptions options = ScheduledSendOptions(), QObject *parent = nullptr);
    ~ScheduledSendController() override;

    // Asks for permission to notify, starts listening for wake-ups, starts the minute timer and
    // runs a pass at once. Later calls do nothing.
    void start() override;

    // One pass over the store's drafts as of `now`.
    void checkDue(const QDateTime &now);

    [[nodiscard]] const QSet<QString> &inFlight() const { return m_inFlight; }
    [[nodiscard]] const QSet<QString> &sentMarkers() const { return m_sentMarkers; }
    [[nodiscard]] int failureCount(const QString &draftId) const { return m_failureCounts.value(draftId); }
    [[nodiscard]] SystemResumeWatcher &resumeWatcher() { return m_resume; }

    [[nodiscard]] bool scheduleApproved(const Draft &draft) const override;
    // "send_failed" only for a draft whose automatic sends failed three times in this run.
    [[nodiscard]] QStringList holdReasons(
        const Draft &draft, bool approved, const QDateTime &now) const override;

    // The notification texts, for the Schedule pane's help and for tests.
    [[nodiscard]] static QString holdBody(const Draft &draft, ScheduleHoldReason reason);
    [[nodiscard]] static QString sentBody(const Draft &draft);

signals:
    // A send started by a pass came back (after the draft store was updated).
    void sendFinished(const QString &draftId, bool ok);

private:
    void fire(const Draft &draft);
    void finishSend(const Draft &draft, const SendResult &result);
    void hold(const Draft &draft, ScheduleHoldReason reason);
    void recordSent(const QString &draftId);
    void notifyHold(const Draft &draft, ScheduleHoldReason reason);
    void notifySent(const Draft &draft);
    void post(const QString &title, const QString &body, const QString &id);
    // Sets the timer of the next pass that the drafts call for: at once when one may go out now
    // (and has not failed in this run), else when the earliest later send time comes.
    void armNextPass();

    DraftStore &m_store;
    SettingsStore &m_settings;
    const ApprovalVerifier &m_approvals;
    DesktopNotifier &m_notifier;
    Scheduler &m_scheduler;
    SendFunction m_send;
    ScheduledSendOptions m_options;
    SystemResumeWatcher m_resume;
    TimerId m_timer;
    TimerId m_nextPass;
    bool m_started = false;
    QSet<QString> m_inFlight;
    QHash<QString, int> m_failureCounts;
    QSet<QString> m_sentMarkers;
    QSet<QString> m_quickPassDone;
};

} // namespace zarvo
