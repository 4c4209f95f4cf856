/*
 * Builds the key that groups drafts into conversations; a reply into chat row 42 on iMessage gives
 * "imessage|42".
 */
#include "conversations/DraftThread.h"

namespace zarvo {

QString DraftThread::threadKey(const Draft &draft)
{
    const QString tail = draft.in_reply_to_thread_id ? QString::number(*draft.in_reply_to_thread_id)
                                                     : draft.to_handle.toLower();
    return toString(draft.effectivePlatform()) + QLatin1Char('|') + tail;
}

} // namespace zarvo
