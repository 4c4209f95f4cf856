/*
 * Builds the reaction menu for one message as plain values, with no state kept between calls. A
 * single ordered table supplies both the emoji and their titles; the WhatsApp list is the whole
 * table and the iMessage list is its start. The item builder turns these into rows, followed by a
 * separator and one more action, or returns a single row when iMessage tapbacks are off.
 */
#include "transcript/ReactionMenuPolicy.h"

#include <utility>

namespace zarvo {

// All six keys are written even when a field is empty, so a separator still carries an empty
// title, emoji and icon.
QVariantMap ReactionMenuItem::toVariant() const
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("title"), title },
        { QStringLiteral("emoji"), emoji }, { QStringLiteral("icon"), icon },
        { QStringLiteral("enabled"), enabled }, { QStringLiteral("separator"), separator } };
}

namespace ReactionMenuPolicy {

namespace {

// Order matters: iMessageEmoji() takes the first six rows, so a row inserted before Fire changes
// the iMessage set as well.
const QList<std::pair<QString, QString>> &table()
{
    static const QList<std::pair<QString, QString>> entries {
        { QStringLiteral("\u2764\uFE0F"), QStringLiteral("Heart") },
        { QStringLiteral("\U0001F44D"), QStringLiteral("Thumbs up") },
        { QStringLiteral("\U0001F44E"), QStringLiteral("Thumbs down") },
        { QStringLiteral("\U0001F602"), QStringLiteral("Laugh") },
        { QStringLiteral("\u203C\uFE0F"), QStringLiteral("Emphasize") },
        { QStringLiteral("\u2753"), QStringLiteral("Question") },
        { QStringLiteral("\U0001F525"), QStringLiteral("Fire") },
        { QStringLiteral("\U0001F389"), QStringLiteral("Celebrate") },
    };
    return entries;
}

// The id holds the emoji but not the message, so it repeats from message to message, unlike the
// other ids, which end in the stable ID.
ReactionMenuItem emojiItem(const QString &emoji, bool enabled)
{
    return { QStringLiteral("reaction-") + emoji, reactionTitle(emoji), emoji, {}, enabled, false };
}

ReactionMenuItem separator(const QString &id)
{
    return { id, {}, {}, {}, false, true };
}

} // namespace

QString reactionTitle(const QString &emoji)
{
    for (const auto &[known, title] : table())
        if (known == emoji)
            return title;
    return QStringLiteral("React with ") + emoji;
}

QStringList whatsAppEmoji()
{
    QStringList all;
    for (const auto &entry : table())
        all.append(entry.first);
    return all;
}

QStringList iMessageEmoji()
{
    // Keeps Heart to Question and drops Fire and Celebrate.
    return whatsAppEmoji().mid(0, 6);
}

QList<ReactionMenuItem> items(const ContextMessage &message, const QString &stableID, Platform platform,
    bool isGroupConversation, bool tapbacksOn, bool explained)
{
    QList<ReactionMenuItem> menu;
    if (platform == Platform::WhatsApp) {
        // A missing id and an empty one both leave the rows listed but disabled.
        const bool enabled = message.message_id && !message.message_id->isEmpty();
        for (const QString &emoji : whatsAppEmoji())
            menu.append(emojiItem(emoji, enabled));
        menu.append(separator(QStringLiteral("remove-separator-") + stableID));
        menu.append({ QStringLiteral("remove-") + stableID, QStringLiteral("Remove Reaction"), {},
            QStringLiteral("xmark.circle"), enabled, false });
        return menu;
    }
    if (tapbacksOn) {
        // A message with no body, such as a lone attachment, counts as blank, and so does a body
        // of spaces.
        const bool enabled = !message.body.value_or(QString()).trimmed().isEmpty() && !isGroupConversation;
        for (const QString &emoji : iMessageEmoji())
            menu.append(emojiItem(emoji, enabled));
        menu.append(separator(QStringLiteral("custom-separator-") + stableID));
        menu.append({ QStringLiteral("custom-") + stableID, QStringLiteral("Custom Emoji..."), {},
            QStringLiteral("face.smiling"), enabled, false });
        return menu;
    }
    if (!explained) {
        menu.append({ QStringLiteral("imessage-explain-") + stableID, QStringLiteral("Add Reaction..."), {},
            QStringLiteral("face.smiling"), true, false });
        return menu;
    }
    menu.append({ QStringLiteral("imessage-unavailable-") + stableID,
        QStringLiteral("Native iMessage reactions unavailable"), {}, {}, false, false });
    return menu;
}

} // namespace ReactionMenuPolicy
} // namespace zarvo
