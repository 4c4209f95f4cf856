/*
 * Builds the display values of a sent message's bubble from a draft and a given time. Both time
 * texts take their date from one helper, so a missing or unparsable timestamp affects them
 * together: one falls back to a bare word, the other to an empty string. The map for the view is
 * put together from the same functions callers can use singly.
 */
#include "review/ConfirmedMessageBubbleFace.h"

#include "design/Formatters.h"

namespace zarvo::ConfirmedMessageBubbleFace {

namespace {

std::optional<QDateTime> sentDate(const Draft &draft)
{
    return draft.sent_at ? Draft::parseISO(*draft.sent_at) : std::nullopt;
}

} // namespace

QString sentLabel(const Draft &draft, const Formatters &formatters, const QDateTime &now)
{
    const auto date = sentDate(draft);
    return date ? QStringLiteral("Sent ") + formatters.relative(*date, now) : QStringLiteral("Sent");
}

QString absoluteSent(const Draft &draft, const Formatters &formatters, const QDateTime &now)
{
    const auto date = sentDate(draft);
    return date ? formatters.dayAndTime(*date, now) : QString();
}

QString accessibleName(const Draft &draft)
{
    return QStringLiteral("Sent message. ") + draft.body;
}

bool isWhatsApp(const Draft &draft)
{
    return draft.platform == Platform::WhatsApp;
}

QVariantMap toVariant(const Draft &draft, const Formatters &formatters, const QDateTime &now)
{
    // Both time texts get the same moment, so they cannot disagree about the day around midnight.
    return {
        { QStringLiteral("id"), draft.id },
        { QStringLiteral("body"), draft.body },
        { QStringLiteral("sentLabel"), sentLabel(draft, formatters, now) },
        { QStringLiteral("absoluteSent"), absoluteSent(draft, formatters, now) },
        { QStringLiteral("accessibleName"), accessibleName(draft) },
        { QStringLiteral("whatsApp"), isWhatsApp(draft) },
    };
}

} // namespace zarvo::ConfirmedMessageBubbleFace
