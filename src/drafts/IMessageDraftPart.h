#pragma once

#include "models/DraftAttachment.h"

#include <QString>

namespace zarvo {

// One part of an iMessage draft still to be sent: an attachment at its zero-based position in
// the draft's list, or the draft's text, untrimmed.
struct IMessageDraftPart {
    enum class Kind { Attachment, Body };

    Kind kind = Kind::Body;
    int index = 0; // attachments only
    DraftAttachment attachment; // attachments only
    QString body; // the body only

    static IMessageDraftPart forAttachment(int index, const DraftAttachment &attachment);
    static IMessageDraftPart forBody(const QString &body);

    // "body", or "attachment:" and the index, as the delivery record and user texts name it.
    [[nodiscard]] QString name() const;

    bool operator==(const IMessageDraftPart &) const = default;
};

} // namespace zarvo
