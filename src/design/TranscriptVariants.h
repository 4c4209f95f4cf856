#pragma once

#include "messages/VideoLink.h"
#include "models/ContextMessage.h"
#include "models/MessageAttachmentRef.h"
#include "models/MessageReaction.h"

#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace zarvo {

// The transcript records in the form the QML widgets take them: maps whose keys are the records'
// own field names ("from_me", "sender_name", "body", "sent_at", "reactions", "attachments";
// "kind", "emoji"; "path", "mimeType", "name", "byteCount", "whatsappThreadJID",
// "whatsappMessageID"). Absent optionals are left out; reading back accepts any map and ignores
// values of the wrong type.
namespace TranscriptVariants {

[[nodiscard]] QVariantMap toVariant(const ContextMessage &message);
[[nodiscard]] QVariantMap toVariant(const MessageReaction &reaction);
[[nodiscard]] QVariantMap toVariant(const MessageAttachmentRef &attachment);
// Also carries the derived "id", "embedURL" and "thumbnailURL" (empty when none).
[[nodiscard]] QVariantMap toVariant(const VideoLink &link);

[[nodiscard]] ContextMessage messageFromVariant(const QVariant &value);
[[nodiscard]] QList<MessageReaction> reactionsFromVariant(const QVariant &value);
[[nodiscard]] MessageAttachmentRef attachmentFromVariant(const QVariant &value);
[[nodiscard]] std::optional<VideoLink> videoLinkFromVariant(const QVariant &value);

} // namespace TranscriptVariants
} // namespace zarvo
