/*
 * Works out which parts of a draft still have to go out and derives each next state of its
 * delivery record, doing no I/O of its own. A record begins with startingProgress, then passes for
 * each pending part through marked and on to delivered or cleared; progressJson gives the stored
 * form. Progress is taken by value and returned changed, so the caller's copy moves on only when
 * it assigns the result. The text functions rebuild part names from the same draft and record, so
 * that messages and record agree.
 */
#include "drafts/IMessageDeliveryPlan.h"

#include <QStringList>
#include <algorithm>

namespace zarvo::IMessageDeliveryPlan {

namespace {

// A draft without a list counts as 0, which is what lets the loops below use
// draft.attachments->at(i) without a check of their own.
qint64 attachmentCount(const Draft &draft)
{
    return draft.attachments ? draft.attachments->size() : 0;
}

qint64 recordedCount(const Draft &draft)
{
    return draft.delivery_progress ? std::max<qint64>(draft.delivery_progress->completed_attachment_count, 0)
                                   : 0;
}

} // namespace

std::vector<IMessageDraftPart> pendingParts(const Draft &draft)
{
    std::vector<IMessageDraftPart> parts;
    const qint64 total = attachmentCount(draft);
    // Delivered attachments form a prefix of the list, so the count is also the first index to
    // send. With 3 attachments, a count of 1 queues indexes 1 and 2, and a count of 5 is cut to 3
    // and queues none.
    for (qint64 i = std::min(recordedCount(draft), total); i < total; ++i)
        parts.push_back(IMessageDraftPart::forAttachment(int(i), draft.attachments->at(i)));
    const bool bodySent = draft.delivery_progress && draft.delivery_progress->body_sent;
    if (!bodySent && !draft.body.trimmed().isEmpty())
        parts.push_back(IMessageDraftPart::forBody(draft.body));
    return parts;
}

DraftDeliveryProgress startingProgress(const Draft &draft)
{
    DraftDeliveryProgress progress;
    progress.completed_attachment_count = std::min(recordedCount(draft), attachmentCount(draft));
    progress.body_sent = draft.delivery_progress && draft.delivery_progress->body_sent;
    // A name left from an interrupted send is not carried over, so a caller that must refuse such
    // a draft has to look at the draft's own record.
    progress.ambiguous_part.reset();
    return progress;
}

DraftDeliveryProgress marked(DraftDeliveryProgress progress, const IMessageDraftPart &part)
{
    progress.record_tag.reset();
    progress.ambiguous_part = part.name();
    return progress;
}

DraftDeliveryProgress delivered(DraftDeliveryProgress progress, const IMessageDraftPart &part)
{
    // The count is set from the index, not incremented, so applying the same part twice changes
    // nothing. Index 2 gives 3, which claims 0 to 2 as done; parts must therefore go out in list
    // order.
    if (part.kind == IMessageDraftPart::Kind::Attachment)
        progress.completed_attachment_count = part.index + 1;
    else
        progress.body_sent = true;
    progress.ambiguous_part.reset();
    progress.record_tag.reset();
    return progress;
}

// The count and the body flag stay as they were, so the part remains pending.
DraftDeliveryProgress cleared(DraftDeliveryProgress progress)
{
    progress.ambiguous_part.reset();
    progress.record_tag.reset();
    return progress;
}

nlohmann::ordered_json progressJson(const DraftDeliveryProgress &progress)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["completed_attachment_count"] = std::max<qint64>(progress.completed_attachment_count, 0);
    out["body_sent"] = progress.body_sent;
    out["ambiguous_part"]
        = progress.ambiguous_part ? nlohmann::ordered_json(progress.ambiguous_part->toStdString()) : nullptr;
    // Unlike ambiguous_part, which is written even when null, this key is left out when unset.
    if (progress.record_tag)
        out["record_tag"] = progress.record_tag->toStdString();
    return out;
}

bool anyDelivered(const DraftDeliveryProgress &progress)
{
    return progress.completed_attachment_count > 0 || progress.body_sent;
}

QString deliveryAccount(const Draft &draft, const DraftDeliveryProgress &progress)
{
    const qint64 total = attachmentCount(draft);
    const qint64 delivered = std::clamp<qint64>(progress.completed_attachment_count, 0, total);
    QStringList sent;
    QStringList notSent;
    for (qint64 i = 0; i < total; ++i)
        (i < delivered ? sent : notSent)
            .append(IMessageDraftPart::forAttachment(int(i), draft.attachments->at(i)).name());
    // A blank body that was not sent appears in neither list, since pendingParts never queues it.
    if (progress.body_sent)
        sent.append(IMessageDraftPart::forBody(draft.body).name());
    else if (!draft.body.trimmed().isEmpty())
        notSent.append(IMessageDraftPart::forBody(draft.body).name());
    const auto listed = [](const QStringList &names) {
        return names.isEmpty() ? QStringLiteral("nothing") : names.join(QStringLiteral(", "));
    };
    return QStringLiteral("Already sent: ") + listed(sent) + QStringLiteral(". Not sent: ") + listed(notSent)
        + QLatin1Char('.');
}

QString markNotWritten(const Draft &draft, const DraftDeliveryProgress &progress)
{
    if (!anyDelivered(progress))
        return QString::fromLatin1(kMarkNotWritten);
    return QStringLiteral(
               "Zarvo could not record duplicate-send protection, so it stopped before sending the "
               "rest. ")
        + deliveryAccount(draft, progress)
        + QStringLiteral(
            " Check the conversation, then discard this draft and restage only what is missing.");
}

QString changedWhileSending(const Draft &draft, const DraftDeliveryProgress &progress)
{
    return QStringLiteral(
               "This draft changed while Zarvo was sending it, so Zarvo stopped before sending the "
               "rest. ")
        + deliveryAccount(draft, progress)
        + QStringLiteral(" Check the conversation, then review the updated draft before sending it.");
}

QString cannotSafelyRetry(const IMessageDraftPart &part)
{
    return cannotSafelyRetry(part.name());
}

// SendErrorCopy::user finds this warning by its opening words and keeps it while rewriting the
// text before it. If the wording here and there drifted apart, a keyword match could replace the
// whole text, warning included.
QString cannotSafelyRetry(const QString &partName)
{
    return QStringLiteral("Zarvo cannot safely retry ") + partName
        + QStringLiteral(
            " because its delivery status is unclear. Check the conversation, then discard this draft "
            "and restage only what is missing.");
}

QString partFailed(const IMessageDraftPart &part, const std::optional<QString> &error)
{
    const QString first = error ? *error : QStringLiteral("The send failed.");
    return first + QLatin1Char(' ') + cannotSafelyRetry(part);
}

} // namespace zarvo::IMessageDeliveryPlan
