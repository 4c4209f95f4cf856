/*
 * Tells group recipients apart and hashes recipients field by field, each step seeding the next.
 */
#include "conversations/ComposeRecipient.h"

#include "conversations/TranscriptStableID.h"
#include "conversations/WhatsAppHandle.h"

namespace zarvo {

bool ComposeRecipient::isGroupConversation() const
{
    return platform == Platform::WhatsApp && WhatsAppHandle::isGroupId(handle);
}

size_t qHash(const ComposeRecipient &recipient, size_t seed)
{
    using ::qHash;
    size_t h = qHashMulti(seed, recipient.id, recipient.title, recipient.subtitle, recipient.handle);
    // A presence flag goes in ahead of the value, so a missing name and an empty one feed the hash
    // differently.
    h = recipient.name ? qHashMulti(h, true, *recipient.name) : qHash(false, h);
    h = recipient.platform ? qHashMulti(h, true, int(*recipient.platform)) : qHash(false, h);
    h = recipient.threadID ? qHashMulti(h, true, *recipient.threadID) : qHash(false, h);
    if (!recipient.contextMessages)
        return qHash(false, h);
    // The count separates an empty list from an absent one.
    h = qHashMulti(h, true, recipient.contextMessages->size());
    // Chaining the seed makes the order of messages matter.
    for (const ContextMessage &message : *recipient.contextMessages)
        h = qHash(transcriptStableID(message), h);
    return h;
}

} // namespace zarvo
