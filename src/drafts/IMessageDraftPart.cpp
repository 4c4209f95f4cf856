/*
 * Builds the two kinds of draft part, leaving the fields of the other kind at their defaults so
 * that equal parts compare equal, and derives the name that records and user texts use.
 */
#include "drafts/IMessageDraftPart.h"

namespace zarvo {

IMessageDraftPart IMessageDraftPart::forAttachment(int index, const DraftAttachment &attachment)
{
    IMessageDraftPart part;
    part.kind = Kind::Attachment;
    part.index = index;
    part.attachment = attachment;
    return part;
}

IMessageDraftPart IMessageDraftPart::forBody(const QString &body)
{
    IMessageDraftPart part;
    part.kind = Kind::Body;
    part.body = body;
    return part;
}

QString IMessageDraftPart::name() const
{
    return kind == Kind::Body ? QStringLiteral("body")
                              : QStringLiteral("attachment:") + QString::number(index);
}

} // namespace zarvo
