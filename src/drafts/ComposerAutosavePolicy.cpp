#include "drafts/ComposerAutosavePolicy.h"

namespace zarvo {

ComposerAutosavePolicy::Action ComposerAutosavePolicy::action(
    const QString &body, const std::optional<Draft> &existing)
{
    const QString text = body.trimmed();
    if (text.isEmpty())
        return existing ? Action::discard(existing->id) : Action::none();
    if (!existing)
        return Action::create(text);
    if (existing->body == text)
        return Action::none();
    return Action::update(existing->id, text);
}

} // namespace zarvo
