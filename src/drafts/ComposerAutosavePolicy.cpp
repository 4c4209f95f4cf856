/*
 * Decides what a composer's text means for its autosave draft, and finds that draft. Nothing is
 * changed here: action() only describes the step, which the caller has to carry out. The draft
 * found by findDraft() fits as its existing argument.
 */
#include "drafts/ComposerAutosavePolicy.h"

#include "imessage/IMessageDirectChatResolver.h"
#include "services/ContactAvatarStore.h"

namespace zarvo {

ComposerAutosavePolicy::Action ComposerAutosavePolicy::action(
    const QString &body, const std::optional<Draft> &existing)
{
    const QString text = body.trimmed();
    if (text.isEmpty())
        return existing ? Action::discard(existing->id) : Action::none();
    if (!existing)
        return Action::create(text);
    // Only the new text is trimmed: typing "hi " over a stored "hi" does nothing, while a stored
    // "hi " is updated to "hi".
    if (existing->body == text)
        return Action::none();
    return Action::update(existing->id, text);
}

namespace {

QString handleKey(const QString &handle)
{
    return ContactAvatarStore::canonicalKey(handle).value_or(handle.toLower());
}

} // namespace

std::optional<Draft> ComposerAutosavePolicy::findDraft(
    const DraftList &drafts, Platform platform, const QString &handle)
{
    const QString key = handleKey(handle);
    const bool keyed = ContactAvatarStore::canonicalKey(handle).has_value();
    for (const Draft &draft : drafts) {
        if (draft.source != QLatin1String(kSource) || draft.sent_at || draft.effectivePlatform() != platform
            || handleKey(draft.to_handle) != key)
            continue;
        // Equal keys alone do not prove the same person, so keyed handles are also compared as
        // written.
        if (keyed && !IMessageDirectChatResolver::isSameRecipient(handle, draft.to_handle))
            continue;
        return draft;
    }
    return std::nullopt;
}

} // namespace zarvo
