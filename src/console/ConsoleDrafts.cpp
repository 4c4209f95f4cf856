/*
 * Gives the console its drafts by wrapping the shared draft store: reads and changes go straight
 * to the store, and its signals are passed on as one. Questions about a schedule go to the
 * schedule source when one was given, and otherwise to the approval verifier and the base class's
 * simple rule. Nothing is cached here, so each answer reflects the store at the time of the call.
 */
#include "console/ConsoleDrafts.h"

#include "drafts/DraftStore.h"
#include "models/ScheduleStatusSource.h"

namespace zarvo {

ConsoleDrafts::~ConsoleDrafts() = default;

QStringList ConsoleDrafts::holdReasons(const Draft &draft, bool approved, const QDateTime &) const
{
    if (approved || !draft.scheduled_send_at || draft.sent_at)
        return {};
    return { QStringLiteral("needs_approval") };
}

DraftStoreConsoleDrafts::DraftStoreConsoleDrafts(DraftStore &store, const ApprovalVerifier &approvals,
    const ScheduleStatusSource *schedule, QObject *parent)
    : ConsoleDrafts(parent)
    , m_store(store)
    , m_approvals(approvals)
    , m_schedule(schedule)
{
    connect(&m_store, &DraftStore::draftsChanged, this, &ConsoleDrafts::draftsChanged);
    // Listeners have one signal to watch, so a change of loaded() must reach them through it too.
    connect(&m_store, &DraftStore::loadedChanged, this, &ConsoleDrafts::draftsChanged);
}

bool DraftStoreConsoleDrafts::loaded() const
{
    return m_store.loaded();
}

DraftList DraftStoreConsoleDrafts::drafts() const
{
    return m_store.drafts();
}

bool DraftStoreConsoleDrafts::scheduleApproved(const Draft &draft) const
{
    return m_schedule ? m_schedule->scheduleApproved(draft)
                      : draft.isScheduleAuthenticallyApproved(m_approvals);
}

QStringList DraftStoreConsoleDrafts::holdReasons(
    const Draft &draft, bool approved, const QDateTime &now) const
{
    return m_schedule ? m_schedule->holdReasons(draft, approved, now)
                      : ConsoleDrafts::holdReasons(draft, approved, now);
}

bool DraftStoreConsoleDrafts::markSent(const QString &id, const QDateTime &sentAt, const QString &service)
{
    return bool(m_store.markSent(id, sentAt, service));
}

bool DraftStoreConsoleDrafts::returnToDraft(const QString &id)
{
    // An empty optional inside a FieldChange clears that field; the bare nullopt at the end leaves
    // the approval flag untouched.
    return bool(m_store.updateScheduling(id, FieldChange<QString>(std::optional<QString>()),
        FieldChange<QString>(std::optional<QString>()), FieldChange<bool>(std::optional<bool>(false)),
        std::nullopt));
}

bool DraftStoreConsoleDrafts::discard(const QString &id)
{
    return bool(m_store.discard(id, true));
}

} // namespace zarvo
