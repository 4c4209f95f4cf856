/*
 * Finds the user's newest message and words its receipt by platform, reading the clock only in the
 * shorter overload so that the main one gives repeatable results.
 */
#include "conversations/TranscriptReceiptPolicy.h"

#include "conversations/TranscriptStableID.h"
#include "core/LocaleTime.h"

namespace zarvo::TranscriptReceiptPolicy {

std::optional<Receipt> receipt(
    const QList<ContextMessage> &messages, Platform platform, const QDateTime &now, const QLocale &locale)
{
    // Searches from the back, so the list must be ordered oldest first. Incoming messages after
    // the user's last one are passed over.
    const auto last = std::find_if(
        messages.crbegin(), messages.crend(), [](const ContextMessage &m) { return m.from_me; });
    if (last == messages.crend())
        return std::nullopt;
    const QString id = transcriptStableID(*last);
    if (platform == Platform::WhatsApp)
        return Receipt { id, BubbleReceipt::whatsappTicks() };
    // Checked before delivery, since a message can carry both dates and the read time wins.
    if (last->readAt) {
        const QDateTime read = last->readAt->toLocalTime();
        const QString time = LocaleTime::shortTime(locale, read.time());
        // Both sides are converted to local time first; otherwise the day could differ around
        // midnight.
        const bool today = read.date() == now.toLocalTime().date();
        const QString when
            = today ? time : LocaleTime::shortDate(locale, read.date()) + QLatin1Char(' ') + time;
        return Receipt { id, BubbleReceipt::textLine(QStringLiteral("Read ") + when) };
    }
    if (last->deliveredAt)
        return Receipt { id, BubbleReceipt::textLine(QStringLiteral("Delivered")) };
    return std::nullopt;
}

std::optional<Receipt> receipt(const QList<ContextMessage> &messages, Platform platform)
{
    return receipt(messages, platform, QDateTime::currentDateTime());
}

} // namespace zarvo::TranscriptReceiptPolicy
