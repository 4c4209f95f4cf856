/*
 * Works out the texts and the look of a transcript bubble from a message, without drawing or
 * keeping state. bodyText() is the base for both the bubble test and the spoken label, so the two
 * agree on what counts as text. The spoken label combines the sender, that body, the reactions and
 * the same timestamp() text, while videoLinks() reads the raw body instead.
 */
#include "design/ContextBubblePolicy.h"

#include "core/LocaleTime.h"
#include "design/ReactionBadgePolicy.h"
#include "design/TranscriptSeparatorPolicy.h"
#include "messages/VideoLinkDetector.h"

#include <QStringList>

namespace zarvo {

QString toString(ContextBubblePolicy::Style style)
{
    switch (style) {
    case ContextBubblePolicy::Style::OutgoingIMessage:
        return QStringLiteral("outgoingIMessage");
    case ContextBubblePolicy::Style::OutgoingWhatsApp:
        return QStringLiteral("outgoingWhatsApp");
    case ContextBubblePolicy::Style::IncomingIMessage:
        return QStringLiteral("incomingIMessage");
    case ContextBubblePolicy::Style::IncomingWhatsApp:
        break;
    }
    return QStringLiteral("incomingWhatsApp");
}

ContextBubblePolicy::Style ContextBubblePolicy::style(bool fromMe, Platform platform)
{
    if (fromMe)
        return platform == Platform::WhatsApp ? Style::OutgoingWhatsApp : Style::OutgoingIMessage;
    return platform == Platform::WhatsApp ? Style::IncomingWhatsApp : Style::IncomingIMessage;
}

QString ContextBubblePolicy::senderLabel(const ContextMessage &message)
{
    // What counts is that a name is present, not that it has characters; the handle is used only
    // when no name is set.
    if (message.sender_name)
        return *message.sender_name;
    if (message.sender_handle)
        return *message.sender_handle;
    return QStringLiteral("Unknown");
}

bool ContextBubblePolicy::showsSenderLabel(const ContextMessage &message, bool showSender)
{
    return showSender && !message.from_me;
}

QString ContextBubblePolicy::bodyText(const ContextMessage &message)
{
    constexpr QChar kAttachmentPlaceholder(0xFFFC);
    QString body = message.body.value_or(QString());
    // A body without placeholders is returned untouched, outer spaces included. With one, the gap
    // it leaves is trimmed: a placeholder followed by " look" gives "look", and a placeholder
    // alone gives an empty text.
    if (!body.contains(kAttachmentPlaceholder))
        return body;
    body.remove(kAttachmentPlaceholder);
    return body.trimmed();
}

bool ContextBubblePolicy::hasTextBubble(const ContextMessage &message)
{
    // A body of only spaces or line breaks is still a message someone sent: its bubble is drawn
    // (blank), so it does not look missing. Only no text at all, or nothing but attachment
    // placeholders, draws none.
    return !bodyText(message).isEmpty();
}

std::vector<VideoLink> ContextBubblePolicy::videoLinks(const ContextMessage &message)
{
    if (!message.body)
        return {};
    const QString lowered = message.body->toLower();
    // "youtu" covers both youtube.com and youtu.be. This is only a cheap filter; the detector gets
    // the original text, because the ids in YouTube links are case-sensitive.
    if (!lowered.contains(QLatin1String("youtu")) && !lowered.contains(QLatin1String("vimeo")))
        return {};
    return VideoLinkDetector::detect(*message.body);
}

QString ContextBubblePolicy::timestamp(
    const QDateTime &date, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    // Both times are moved to the same zone first, since "today" means the calendar day there, not
    // the last 24 hours. A message from 23:50 read at 00:10 already shows its date, and across New
    // Year also its year.
    const QDateTime local = date.toTimeZone(zone);
    const QDateTime localNow = now.toTimeZone(zone);
    if (local.date() == localNow.date())
        return LocaleTime::shortTime(locale, local.time());
    if (local.date().year() == localNow.date().year())
        return locale.toString(local, QStringLiteral("MMM d, h:mm AP"));
    return locale.toString(local, QStringLiteral("MMM d, yyyy, h:mm AP"));
}

QString ContextBubblePolicy::accessibilityLabel(
    const ContextMessage &message, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    QStringList parts;
    parts.append(message.from_me ? QStringLiteral("You") : senderLabel(message));
    const QString body = bodyText(message);
    // A message of attachments alone has no body left and is read as "empty message".
    parts.append(!body.isEmpty() ? body : QStringLiteral("empty message"));
    if (!message.reactions.isEmpty())
        parts.append(ReactionBadgePolicy::accessibilityLabel(message.reactions));
    // A message without a usable date simply has no time at the end.
    if (const auto date = TranscriptSeparatorPolicy::messageDate(message))
        parts.append(timestamp(*date, now, zone, locale));
    return parts.join(QStringLiteral(", "));
}

bool ContextBubblePolicy::timeLineHasTicks(bool fromMe, Platform platform)
{
    return fromMe && platform == Platform::WhatsApp;
}

} // namespace zarvo
