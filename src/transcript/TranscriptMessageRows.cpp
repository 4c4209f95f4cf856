#include "transcript/TranscriptMessageRows.h"

#include "conversations/SenderLabelPolicy.h"
#include "conversations/TranscriptStableID.h"
#include "design/ContextBubblePolicy.h"
#include "design/TranscriptSeparatorPolicy.h"
#include "design/TranscriptVariants.h"
#include "models/Draft.h"

#include <QLocale>
#include <algorithm>

namespace zarvo {

TranscriptRow TranscriptMessageRows::build(const ContextMessage &message, const ContextMessage *previous, bool group)
{
    TranscriptRow row;
    row.id = transcriptStableID(message);
    row.kind = QStringLiteral("message");
    row.body = ContextBubblePolicy::bodyText(message);
    row.fromMe = message.from_me;
    row.message = TranscriptVariants::toVariant(message);
    row.showSender
        = SenderLabelPolicy::shouldShowSender(group, message, previous ? std::optional(*previous) : std::nullopt);
    if (row.showSender)
        row.senderName = message.sender_name.value_or(message.sender_handle.value_or(QString()));
    const std::optional<QDateTime> date = message.sent_at ? Draft::parseISO(*message.sent_at) : std::nullopt;
    const bool separator = date && TranscriptSeparatorPolicy::shouldInsertSeparator(previous, message);
    const QLocale locale;
    if (separator) {
        row.separator = locale.toString(date->toLocalTime(), QLocale::ShortFormat);
        row.separatorDate = *date;
    }
    if (date)
        row.time = locale.toString(date->toLocalTime().time(), QLocale::ShortFormat);
    if (!previous || separator)
        row.topPadding = 0;
    else
        row.topPadding = TranscriptSeparatorPolicy::isFollowOn(previous, message, 60) ? 2 : 10;
    for (const auto &reaction : message.reactions)
        row.reactions.append(reaction.emoji.value_or(QString()));
    return row;
}

const QList<TranscriptRow> &TranscriptMessageRows::rows(const QList<ContextMessage> &messages, bool group)
{
    if (group != m_group) {
        m_messages.clear();
        m_rows.clear();
        m_group = group;
    }
    const qsizetype oldCount = m_messages.size();
    const qsizetype newCount = messages.size();
    // The unchanged run at the start, then the unchanged run at the end of what is left.
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && messages.at(prefix) == m_messages.at(prefix))
        ++prefix;
    const qsizetype room = std::min(oldCount, newCount) - prefix;
    qsizetype suffix = 0;
    while (suffix < room && messages.at(newCount - 1 - suffix) == m_messages.at(oldCount - 1 - suffix))
        ++suffix;

    QList<TranscriptRow> rows;
    rows.reserve(newCount);
    qsizetype built = 0;
    const auto fresh = [&](qsizetype i) {
        rows.append(build(messages.at(i), i > 0 ? &messages.at(i - 1) : nullptr, group));
        ++built;
    };
    // A row of the start keeps its predecessor, which is in the start too.
    for (qsizetype i = 0; i < prefix; ++i)
        rows.append(m_rows.at(i));
    for (qsizetype i = prefix; i < newCount - suffix; ++i)
        fresh(i);
    // A row of the end keeps its predecessor unless it is the first of the end and the message
    // before it changed.
    for (qsizetype t = 0; t < suffix; ++t) {
        const qsizetype now = newCount - suffix + t;
        const qsizetype before = oldCount - suffix + t;
        const bool samePrevious = t > 0 || (now == 0 && before == 0)
            || (now > 0 && before > 0 && messages.at(now - 1) == m_messages.at(before - 1));
        if (samePrevious)
            rows.append(m_rows.at(before));
        else
            fresh(now);
    }
    m_messages = messages;
    m_rows = std::move(rows);
    m_lastBuilt = built;
    return m_rows;
}

} // namespace zarvo
