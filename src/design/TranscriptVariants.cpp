/*
 * Translates transcript records to QVariant maps for QML and back. Writing goes field by field,
 * with putOptional() leaving out absent strings; nested reactions and attachments become lists of
 * maps. Reading first unwraps JavaScript values through asMap() and asList(), then takes each
 * field with a default, so malformed input yields an emptier record and not an error. Video links
 * are the exception: without a known provider and an ID, reading gives none. Keys are spelled out
 * separately in both directions, so a renamed key must change in both.
 */
#include "design/TranscriptVariants.h"

#include <QJSValue>

namespace zarvo::TranscriptVariants {

namespace {

// QML hands JavaScript objects and arrays over as QJSValue inside the variant.
QVariant plain(const QVariant &value)
{
    // The exact type check matters because canConvert() may also accept values that merely convert
    // to QJSValue. After toVariant() a JavaScript object is a QVariantMap and an array a
    // QVariantList, the types tested below.
    if (value.canConvert<QJSValue>() && value.typeId() == qMetaTypeId<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

QVariantMap asMap(const QVariant &value)
{
    const QVariant v = plain(value);
    // Anything but a map gives an empty one, so callers can look up keys without checking first.
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QVariantList asList(const QVariant &value)
{
    const QVariant v = plain(value);
    // The match is exact: a QStringList, for example, also comes out as an empty list.
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

std::optional<QString> optionalString(const QVariantMap &map, const char *key)
{
    const QVariant v = map.value(QLatin1String(key));
    // Missing, null and numeric values all count as absent. An empty string is still a string, so
    // a body of "" stays present while a body of 5 becomes none.
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

void putOptional(QVariantMap &map, const char *key, const std::optional<QString> &value)
{
    if (value)
        map.insert(QLatin1String(key), *value);
}

} // namespace

QVariantMap toVariant(const MessageReaction &reaction)
{
    QVariantMap map;
    // The kind travels as text, which reactionsFromVariant() turns back through
    // reactionKindFromString().
    map.insert(QStringLiteral("kind"), toString(reaction.kind));
    map.insert(QStringLiteral("from_me"), reaction.from_me);
    putOptional(map, "sender_handle", reaction.sender_handle);
    putOptional(map, "sender_name", reaction.sender_name);
    putOptional(map, "sent_at", reaction.sent_at);
    putOptional(map, "emoji", reaction.emoji);
    return map;
}

QVariantMap toVariant(const MessageAttachmentRef &attachment)
{
    QVariantMap map;
    putOptional(map, "path", attachment.path);
    putOptional(map, "mimeType", attachment.mimeType);
    putOptional(map, "name", attachment.name);
    // Written even when it is 0, unlike the optional strings around it.
    map.insert(QStringLiteral("byteCount"), attachment.byteCount);
    putOptional(map, "whatsappThreadJID", attachment.whatsappThreadJID);
    putOptional(map, "whatsappMessageID", attachment.whatsappMessageID);
    return map;
}

QVariantMap toVariant(const ContextMessage &message)
{
    QVariantMap map;
    map.insert(QStringLiteral("from_me"), message.from_me);
    putOptional(map, "sender_handle", message.sender_handle);
    putOptional(map, "sender_name", message.sender_name);
    putOptional(map, "body", message.body);
    putOptional(map, "sent_at", message.sent_at);
    QVariantList reactions;
    for (const MessageReaction &reaction : message.reactions)
        reactions.append(toVariant(reaction));
    // Both lists are inserted even when empty, so QML finds an array under these keys without
    // testing for undefined.
    map.insert(QStringLiteral("reactions"), reactions);
    QVariantList attachments;
    for (const MessageAttachmentRef &attachment : message.attachments)
        attachments.append(toVariant(attachment));
    map.insert(QStringLiteral("attachments"), attachments);
    return map;
}

QVariantMap toVariant(const VideoLink &link)
{
    // Only provider, videoID and watchURL are read back by videoLinkFromVariant(). The other three
    // are derived from the link and serve the views.
    return {
        { QStringLiteral("id"), link.id() },
        { QStringLiteral("provider"), toString(link.provider) },
        { QStringLiteral("videoID"), link.videoID },
        { QStringLiteral("watchURL"), link.watchURL.toString() },
        { QStringLiteral("embedURL"), link.embedURL().value_or(QUrl()).toString() },
        { QStringLiteral("thumbnailURL"), link.thumbnailURL().value_or(QUrl()).toString() },
    };
}

QList<MessageReaction> reactionsFromVariant(const QVariant &value)
{
    QList<MessageReaction> out;
    for (const QVariant &item : asList(value)) {
        // An item that is not a map is not skipped: it gives a reaction with default fields, so
        // the result is as long as the input list.
        const QVariantMap map = asMap(item);
        MessageReaction reaction;
        // An unknown or missing kind becomes Reacted, which keeps the reaction in the list.
        reaction.kind = reactionKindFromString(map.value(QStringLiteral("kind")).toString())
                            .value_or(MessageReaction::Kind::Reacted);
        reaction.from_me = map.value(QStringLiteral("from_me")).toBool();
        reaction.sender_handle = optionalString(map, "sender_handle");
        reaction.sender_name = optionalString(map, "sender_name");
        reaction.sent_at = optionalString(map, "sent_at");
        reaction.emoji = optionalString(map, "emoji");
        out.append(reaction);
    }
    return out;
}

MessageAttachmentRef attachmentFromVariant(const QVariant &value)
{
    const QVariantMap map = asMap(value);
    MessageAttachmentRef attachment;
    attachment.path = optionalString(map, "path");
    attachment.mimeType = optionalString(map, "mimeType");
    attachment.name = optionalString(map, "name");
    // Accepts the integer or floating-point numbers that JavaScript produces. A missing or
    // non-numeric value gives 0.
    attachment.byteCount = map.value(QStringLiteral("byteCount")).toLongLong();
    attachment.whatsappThreadJID = optionalString(map, "whatsappThreadJID");
    attachment.whatsappMessageID = optionalString(map, "whatsappMessageID");
    return attachment;
}

ContextMessage messageFromVariant(const QVariant &value)
{
    const QVariantMap map = asMap(value);
    ContextMessage message;
    message.from_me = map.value(QStringLiteral("from_me")).toBool();
    message.sender_handle = optionalString(map, "sender_handle");
    message.sender_name = optionalString(map, "sender_name");
    message.body = optionalString(map, "body");
    message.sent_at = optionalString(map, "sent_at");
    // The nested value may be wrapped in its own QJSValue, which asList() inside the call unwraps.
    message.reactions = reactionsFromVariant(map.value(QStringLiteral("reactions")));
    for (const QVariant &item : asList(map.value(QStringLiteral("attachments"))))
        message.attachments.append(attachmentFromVariant(item));
    return message;
}

std::optional<VideoLink> videoLinkFromVariant(const QVariant &value)
{
    const QVariantMap map = asMap(value);
    const auto provider = videoProviderFromString(map.value(QStringLiteral("provider")).toString());
    const QString videoID = map.value(QStringLiteral("videoID")).toString();
    // Provider and ID are what identify a video, so a link lacking either is refused. The watch
    // URL is not checked and may end up empty.
    if (!provider || videoID.isEmpty())
        return std::nullopt;
    VideoLink link;
    link.provider = *provider;
    link.videoID = videoID;
    link.watchURL = QUrl(map.value(QStringLiteral("watchURL")).toString());
    return link;
}

} // namespace zarvo::TranscriptVariants
