/*
 * Keeps, behind one mutex, the last record written per draft path for the life of the process, so
 * that a later read of the file can be compared with it.
 */
#include "drafts/DeliveryRecordLedger.h"

namespace zarvo {

DeliveryRecordLedger &DeliveryRecordLedger::shared()
{
    static DeliveryRecordLedger ledger;
    return ledger;
}

void DeliveryRecordLedger::remember(
    const QString &draftPath, const QString &payloadDigest, const DraftDeliveryProgress &record)
{
    std::lock_guard guard(m_mutex);
    // Replaces the entry of an earlier version too, so matchesWritten() then answers none for that
    // version's digest.
    m_written.insert(draftPath, Written { payloadDigest, record });
}

std::optional<bool> DeliveryRecordLedger::matchesWritten(const QString &draftPath,
    const QString &payloadDigest, const std::optional<DraftDeliveryProgress> &inFile) const
{
    std::lock_guard guard(m_mutex);
    const auto found = m_written.constFind(draftPath);
    if (found == m_written.constEnd() || found->payloadDigest != payloadDigest)
        return std::nullopt;
    // A file without a record gives false here, not none: a record was written for this version
    // and is gone.
    return inFile && *inFile == found->record;
}

std::optional<QString> DeliveryRecordLedger::versionLastSent(const QString &draftPath) const
{
    std::lock_guard guard(m_mutex);
    const auto found = m_written.constFind(draftPath);
    if (found == m_written.constEnd())
        return std::nullopt;
    return found->payloadDigest;
}

} // namespace zarvo
