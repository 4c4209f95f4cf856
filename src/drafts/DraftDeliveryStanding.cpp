/*
 * Turns a draft, its delivery record and the trust placed in that record into one standing:
 * whether the draft may be sent, and what the user is told. of() rules cases out in a fixed order:
 * drafts the record doesn't matter for, a missing record, one that can't fit the draft, one that
 * isn't believed, and only then what an own record says. Cases that must not be sent carry a
 * refusal; a partly sent draft carries only a notice.
 */
#include "drafts/DraftDeliveryStanding.h"

#include "drafts/IMessageDeliveryPlan.h"
#include "drafts/IMessageDraftPart.h"

#include <QStringList>
#include <algorithm>

namespace zarvo {

namespace {

qint64 attachmentsOf(const Draft &draft)
{
    return draft.attachments ? draft.attachments->size() : 0;
}

// A record that counts more attachments than the draft has (or fewer than none), or that names
// an unclear part without a name, was not written by a send of this draft.
bool recordFits(const Draft &draft, const DraftDeliveryProgress &record)
{
    // The count may equal the number of attachments: with two attachments 0, 1 and 2 fit, 3 and -1
    // do not.
    if (record.completed_attachment_count < 0 || record.completed_attachment_count > attachmentsOf(draft))
        return false;
    return !record.ambiguous_part || !record.ambiguous_part->trimmed().isEmpty();
}

QString listedNames(const QStringList &names)
{
    return names.isEmpty() ? QStringLiteral("nothing") : names.join(QStringLiteral(", "));
}

// "Already sent: attachment:0. Unclear: attachment:1. Not sent: body."
QString accountWithUnclear(const Draft &draft, const DraftDeliveryProgress &record, const QString &unclear)
{
    const qint64 total = attachmentsOf(draft);
    // The count says how many attachments went out from the front of the list. With three
    // attachments, a count of 1 and the second one unclear, the first is listed as sent and the
    // third as not sent.
    const qint64 delivered = std::clamp<qint64>(record.completed_attachment_count, 0, total);
    QStringList sent;
    QStringList notSent;
    for (qint64 i = 0; i < total; ++i) {
        const QString name = IMessageDraftPart::forAttachment(int(i), draft.attachments->at(i)).name();
        // The unclear part is kept out of both lists, as it has a sentence of its own.
        if (name != unclear)
            (i < delivered ? sent : notSent).append(name);
    }
    const QString body = IMessageDraftPart::forBody(draft.body).name();
    if (record.body_sent)
        sent.append(body);
    else if (!draft.body.trimmed().isEmpty() && body != unclear)
        notSent.append(body);
    return QStringLiteral("Already sent: ") + listedNames(sent) + QStringLiteral(". Unclear: ") + unclear
        + QStringLiteral(". Not sent: ") + listedNames(notSent) + QLatin1Char('.');
}

DraftDeliveryStanding unconfirmed(const DraftDeliveryProgress &record)
{
    DraftDeliveryStanding standing;
    standing.kind = DraftDeliveryStanding::Kind::Unconfirmed;
    standing.unclearPart = record.ambiguous_part;
    // The refusal names the unclear part when the record has one, while the notice stays general,
    // because the record's account is not believed and should not be repeated to the user.
    standing.refusal = record.ambiguous_part ? IMessageDeliveryPlan::cannotSafelyRetry(*record.ambiguous_part)
                                             : QString::fromLatin1(DraftDeliveryStanding::kNotOurs);
    standing.notice = QString::fromLatin1(DraftDeliveryStanding::kNotOurs);
    standing.statusLabel = QStringLiteral("Can't be sent");
    return standing;
}

} // namespace

DraftDeliveryStanding DraftDeliveryStanding::of(const Draft &draft, DeliveryRecordTrust trust)
{
    DraftDeliveryStanding standing;
    // A sent draft is done with, whatever its record says; the send road refuses it as sent.
    if (draft.effectivePlatform() == Platform::WhatsApp || (draft.sent_at && !draft.sent_at->isEmpty()))
        return standing;
    if (!draft.delivery_progress) {
        // A record this run wrote for this version is gone: what it counted would go out again.
        if (trust == DeliveryRecordTrust::Contradicted)
            return unconfirmed(DraftDeliveryProgress {});
        return standing;
    }
    const DraftDeliveryProgress &record = *draft.delivery_progress;
    // Tested before trust, so a record that can't belong to the draft is refused as such even when
    // it is Own. The account further down can then count on a number within range.
    if (!recordFits(draft, record)) {
        standing.kind = DraftDeliveryStanding::Kind::DoesNotFit;
        standing.refusal = QString::fromLatin1(kDoesNotFit);
        standing.notice = standing.refusal.value();
        standing.statusLabel = QStringLiteral("Can't be sent");
        return standing;
    }
    // Only Own leaves the switch; the other two return, so everything after it may take the record
    // at its word.
    switch (trust) {
    case DeliveryRecordTrust::Contradicted:
        return unconfirmed(record);
    case DeliveryRecordTrust::Foreign:
        // Someone else's record that claims nothing says nothing: the draft is as if it had none.
        if (!record.ambiguous_part && !IMessageDeliveryPlan::anyDelivered(record))
            return standing;
        return unconfirmed(record);
    case DeliveryRecordTrust::Own:
        break;
    }
    // Comes before the test for delivered parts: a record with both a count and an unclear part
    // must be refused, not resumed.
    if (record.ambiguous_part) {
        const QString &part = *record.ambiguous_part;
        standing.kind = DraftDeliveryStanding::Kind::Unclear;
        standing.unclearPart = part;
        standing.refusal = IMessageDeliveryPlan::cannotSafelyRetry(part);
        standing.notice = QStringLiteral("Zarvo stopped while sending this draft and can't tell whether ")
            + part + QStringLiteral(" was delivered. ") + accountWithUnclear(draft, record, part)
            + QStringLiteral(" Check the conversation, then discard this draft and restage only what is "
                             "missing.");
        standing.statusLabel = QStringLiteral("Delivery unclear");
        return standing;
    }
    if (IMessageDeliveryPlan::anyDelivered(record)) {
        // No refusal is set here, so the send stays open. When no part is pending the notice says
        // that sending only records the draft as sent.
        standing.kind = DraftDeliveryStanding::Kind::PartlySent;
        standing.notice = IMessageDeliveryPlan::pendingParts(draft).empty()
            ? QStringLiteral("Every part of this draft was sent before. Sending it only records it as sent.")
            : QStringLiteral("Part of this draft was sent before. ")
                + IMessageDeliveryPlan::deliveryAccount(draft, record)
                + QStringLiteral(" Sending it sends only what was not sent.");
        standing.statusLabel = QStringLiteral("Partly sent");
    }
    // An own record with nothing delivered and nothing unclear ends here with the same standing as
    // a draft without a record.
    return standing;
}

} // namespace zarvo
