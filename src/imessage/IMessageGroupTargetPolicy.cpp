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
    if (handles.size() != 2)
        return IMessageGroupTargetError { Kind::WrongParticipantCount };
    const std::optional<QString> first = ContactAvatarStore::canonicalKey(handles.at(0));
    const std::optional<QString> second = ContactAvatarStore::canonicalKey(handles.at(1));
    if (!first || !second)
        return IMessageGroupTargetError { Kind::InvalidParticipant };
    if (*first == *second)
        return IMessageGroupTargetError { Kind::DuplicateParticipants };
    return std::nullopt;
}

} // namespace zarvo
