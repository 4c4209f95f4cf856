/*
 * Builds the text keys that match listed chats with drafts; lowering the handle makes two
 * spellings that differ in letter case one key.
 */
#include "conversations/MessageConversation.h"

namespace zarvo {

QString MessageConversation::messageKey(const RecentComposeThread &thread)
{
    const QString tail = thread.threadID ? QString::number(*thread.threadID) : thread.handle.toLower();
    return toString(thread.platform) + QLatin1Char('|') + tail;
}

QString MessageConversation::handleKey(const RecentComposeThread &thread)
{
    return toString(thread.platform) + QLatin1Char('|') + thread.handle.toLower();
}

} // namespace zarvo
