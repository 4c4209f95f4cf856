/*
 * Ties a delivery record to one draft and one version of its payload by a tag, and judges records
 * read back from a draft file. sealed() and isOwn() build their message with the same
 * canonicalMessage() and purpose, so what one tags the other verifies. trust() asks the ledger of
 * this run first and falls back on isOwn().
 */
#include "drafts/DeliveryRecordAuthenticator.h"

#include "core/CanonicalJoin.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DeliveryRecordLedger.h"

namespace zarvo {

namespace {

QString recordTagPurpose()
{
    return QString::fromLatin1(DeliveryRecordAuthenticator::kPurpose);
}

} // namespace

DeliveryRecordAuthenticator::DeliveryRecordAuthenticator(const ApprovalAuthenticator &approvals)
    : m_approvals(approvals)
{
}

QString DeliveryRecordAuthenticator::canonicalMessage(
    const QString &draftId, const QString &payloadDigest, const DraftDeliveryProgress &record)
{
    // With two attachments counted, the body sent and no unclear part, the last three elements are
    // "2", "1" and "none". The "part:" prefix keeps a part that is itself named "none" apart from
    // the absence of one.
    return QString::fromUtf8(CanonicalJoin::join({ draftId, payloadDigest,
        QString::number(record.completed_attachment_count),
        record.body_sent ? QStringLiteral("1") : QStringLiteral("0"),
        record.ambiguous_part ? QStringLiteral("part:") + *record.ambiguous_part : QStringLiteral("none") }));
}

DraftDeliveryProgress DeliveryRecordAuthenticator::sealed(
    const Draft &draft, DraftDeliveryProgress record) const
{
    record.record_tag = m_approvals.purposeTag(
        recordTagPurpose(), canonicalMessage(draft.id, draft.deliveryPayloadDigest(), record));
    return record;
}

bool DeliveryRecordAuthenticator::isOwn(const Draft &draft) const
{
    if (!draft.delivery_progress || !draft.delivery_progress->record_tag)
        return false;
    const DraftDeliveryProgress &record = *draft.delivery_progress;
    return m_approvals.verifyPurposeTag(recordTagPurpose(), record.record_tag,
        canonicalMessage(draft.id, draft.deliveryPayloadDigest(), record));
}

DeliveryRecordTrust DeliveryRecordAuthenticator::trust(
    const Draft &draft, const QString &path, const DeliveryRecordLedger &writtenThisRun) const
{
    // An answer of false is final: an older record counts as Contradicted even when its tag still
    // verifies.
    if (const auto matches
        = writtenThisRun.matchesWritten(path, draft.deliveryPayloadDigest(), draft.delivery_progress))
        return *matches ? DeliveryRecordTrust::Own : DeliveryRecordTrust::Contradicted;
    if (!draft.delivery_progress)
        return DeliveryRecordTrust::Own;
    return isOwn(draft) ? DeliveryRecordTrust::Own : DeliveryRecordTrust::Foreign;
}

} // namespace zarvo
