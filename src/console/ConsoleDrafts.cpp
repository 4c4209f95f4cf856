#include "console/ConsoleDrafts.h"

#include "drafts/DraftStore.h"

namespace zarvo {

ConsoleDrafts::~ConsoleDrafts() = default;

DraftStoreConsoleDrafts::DraftStoreConsoleDrafts(
    DraftStore &store, const ApprovalVerifier &approvals, QObject *parent)
    : ConsoleDrafts(parent)
    , m_store(store)
    , m_approvals(approvals)
{
    connect(&m_store, &DraftStore::draftsChanged, this, &ConsoleDrafts::draftsChanged);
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
    return draft.isScheduleAuthenticallyApproved(m_approvals);
}

bool DraftStoreConsoleDrafts::markSent(const QString &id, const QDateTime &sentAt, const QString &service)
{
    return bool(m_store.markSent(id, sentAt, service));
}

bool DraftStoreConsoleDrafts::returnToDraft(const QString &id)
{
    return bool(m_store.updateScheduling(id, FieldChange<QString>(std::optional<QString>()),
        FieldChange<QString>(std::optional<QString>()), FieldChange<bool>(std::optional<bool>(false)),
        std::nullopt));
}

bool DraftStoreConsoleDrafts::discard(const QString &id)
{
    return bool(m_store.discard(id));
}

} // namespace zarvo
