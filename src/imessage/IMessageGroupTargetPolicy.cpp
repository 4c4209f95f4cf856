/*
 * Checks the two handles of a group text and builds the draft target from them. makeTarget() runs
 * validateTwoParticipantTarget() first and asks the resolver only about a pair that passed, so an
 * error returns without any chat lookup.
 */
#include "imessage/IMessageGroupTargetPolicy.h"

#include "services/ContactAvatarStore.h"

namespace zarvo {

std::optional<IMessageGroupTargetError> IMessageGroupTargetPolicy::validateTwoParticipantTarget(
    const QStringList &participantHandles)
{
    using Kind = IMessageGroupTargetError::Kind;
    QStringList handles;
    for (const QString &handle : participantHandles) {
        const QString trimmed = handle.trimmed();
        if (!trimmed.isEmpty())
            handles.append(trimmed);
    }
    // Counted after blanks are dropped: a sitter handle of two spaces trims to nothing, leaves one
    // handle and gives WrongParticipantCount, not InvalidParticipant.
    if (handles.size() != 2)
        return IMessageGroupTargetError { Kind::WrongParticipantCount };
    const std::optional<QString> first = ContactAvatarStore::canonicalKey(handles.at(0));
    const std::optional<QString> second = ContactAvatarStore::canonicalKey(handles.at(1));
    // Must come before the comparison below, which dereferences both keys.
    if (!first || !second)
        return IMessageGroupTargetError { Kind::InvalidParticipant };
    // Keys are compared, not the text, so two spellings of one contact's number count as
    // duplicates.
    if (*first == *second)
        return IMessageGroupTargetError { Kind::DuplicateParticipants };
    return std::nullopt;
}

std::variant<IMessageGroupDraftTarget, IMessageGroupTargetError> IMessageGroupTargetPolicy::makeTarget(
    const BabysitterProfile &sitter, const BabysitterContactSnapshot &partner,
    const IMessageGroupResolving &resolver)
{
    // A chosen handle of blanks still counts as chosen, and then fails validation.
    const QString sitterHandle
        = (sitter.preferredHandle && !sitter.preferredHandle->isEmpty() ? *sitter.preferredHandle
                                                                        : sitter.contact.bestHandle)
              .trimmed();
    const QStringList pair { sitterHandle, partner.bestHandle.trimmed() };
    if (const auto error = validateTwoParticipantTarget(pair))
        return *error;
    IMessageGroupDraftTarget target;
    // Finding no group is not an error: chat_guid keeps its default and the target is still
    // returned with its handles and names.
    if (const auto group = resolver.resolveExactGroup(pair))
        target.chat_guid = group->chatGUID;
    target.participant_handles = pair;
    target.participant_names = { sitter.contact.name, partner.name };
    return target;
}

} // namespace zarvo
