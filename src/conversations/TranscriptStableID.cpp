/*
 * Builds a row's identity text from the message's fields in a fixed order, so changing the order
 * changes every identity.
 */
#include "conversations/TranscriptStableID.h"

#include <QStringList>

namespace zarvo {

QString transcriptStableID(const ContextMessage &message)
{
    QStringList reactionIDs;
    reactionIDs.reserve(message.reactions.size());
    for (const MessageReaction &reaction : message.reactions)
        reactionIDs.append(reaction.id());

    // An absent text keeps its place as an empty one, so a name alone can't pass for a handle
    // alone.
    const QStringList parts = {
        message.guid.value_or(QString()),
        message.from_me ? QStringLiteral("me") : QStringLiteral("them"),
        message.sender_handle.value_or(QString()),
        message.sender_name.value_or(QString()),
        message.sent_at.value_or(QString()),
        message.body.value_or(QString()),
        reactionIDs.join(QLatin1Char('|')),
    };
    return parts.join(QChar(0x1F));
}

} // namespace zarvo
