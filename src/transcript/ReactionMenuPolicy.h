#pragma once

#include "models/ContextMessage.h"
#include "models/Platform.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace zarvo {

// One entry of a message's reaction menu.
struct ReactionMenuItem {
    QString id;
    QString title;
    QString emoji; // shown as the icon when set
    QString icon; // a symbol name otherwise
    bool enabled = false;
    bool separator = false;

    bool operator==(const ReactionMenuItem &) const = default;
    [[nodiscard]] QVariantMap toVariant() const;
};

// The reaction menu of a transcript message. Pure functions.
namespace ReactionMenuPolicy {

inline constexpr const char *kIMessageUnavailable = "Messages reactions are unavailable here.";

// "Heart", "Thumbs up", ... for the known emoji (exact text); "React with <emoji>" otherwise.
[[nodiscard]] QString reactionTitle(const QString &emoji);
[[nodiscard]] QStringList whatsAppEmoji();
[[nodiscard]] QStringList iMessageEmoji();

// WhatsApp: the eight emoji, a separator and "Remove Reaction", enabled only when the message
// has a WhatsApp id. iMessage: the six tapbacks and "Custom Emoji..." with the tapback flag on
// (enabled for readable text in one-to-one chats); without it, "Add Reaction..." until the
// explanation was seen, then the disabled "Native iMessage reactions unavailable".
[[nodiscard]] QList<ReactionMenuItem> items(const ContextMessage &message, const QString &stableID,
    Platform platform, bool isGroupConversation, bool tapbacksOn, bool explained);

} // namespace ReactionMenuPolicy
} // namespace zarvo
