/*
 * Turns messages into drawn rows and keeps the rows together with the messages they came from, so
 * the next call can compare the two lists and rebuild just the stretch that differs. build() makes
 * one row from a message and its predecessor; rows() finds the equal runs at both ends, replaces
 * what lies between, and then records the new list as the basis of the next comparison.
 * setReceipt() edits the kept rows in place, so it works on whatever rows() last left.
 */
#include "transcript/TranscriptMessageRows.h"

#include "conversations/SenderLabelPolicy.h"
#include "conversations/TranscriptStableID.h"
#include "core/LocaleTime.h"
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
    // Without a date the row gets neither a separator nor a time.
    const std::optional<QDateTime> date = message.sent_at ? Draft::parseISO(*message.sent_at) : std::nullopt;
    const bool separator = date && TranscriptSeparatorPolicy::shouldInsertSeparator(previous, message);
    const QLocale locale;
    if (separator) {
        row.separator = LocaleTime::shortDateTime(locale, date->toLocalTime());
        row.separatorDate = *date;
    }
    if (date)
        row.time = LocaleTime::shortTime(locale, date->toLocalTime().time());
    // The first row and a row under a date line get no padding; otherwise a follow-on message sits
    // 2 below its predecessor and an unrelated one 10.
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
    // The group flag enters into every row through the sender label, so a change of it makes the
    // whole kept list useless.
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
    // The end run may use only what the start run left. Old [A, A] against new [A] gives prefix 1
    // and room 0; without the cap the single new message would count in both runs and freshCount
    // would be -1.
    const qsizetype room = std::min(oldCount, newCount) - prefix;
    qsizetype suffix = 0;
    while (suffix < room && messages.at(newCount - 1 - suffix) == m_messages.at(oldCount - 1 - suffix))
        ++suffix;

    // The stretch between gives way to rows built afresh; the rows around it stay in place.
    const qsizetype freshCount = newCount - suffix - prefix;
    const auto fresh = [&](qsizetype i) { return build(messages.at(i), i > 0 ? &messages.at(i - 1) : nullptr, group); };
    // With 50 old messages and 30 older ones put before them, prefix is 0 and suffix 50: nothing
    // is removed, 30 blank rows go in at the top and are then filled.
    m_rows.remove(prefix, oldCount - suffix - prefix);
    m_rows.insert(prefix, freshCount, TranscriptRow {});
    for (qsizetype i = prefix; i < prefix + freshCount; ++i)
        m_rows[i] = fresh(i);
    qsizetype built = freshCount;
    // A row of the end keeps its predecessor unless it is the first of the end and the message
    // before it changed.
    if (suffix > 0) {
        // In that example now is 30 and before is 0, so row 30, once the first, is rebuilt with
        // its new predecessor and the count comes to 31.
        const qsizetype now = newCount - suffix;
        const qsizetype before = oldCount - suffix;
        const bool samePrevious = (now == 0 && before == 0)
            || (now > 0 && before > 0 && messages.at(now - 1) == m_messages.at(before - 1));
        if (!samePrevious) {
            m_rows[now] = fresh(now);
            ++built;
        }
    }
    // Replaced only here, because the predecessor check above still reads the old messages.
    m_messages = messages;
    m_lastBuilt = built;
    return m_rows;
}

void TranscriptMessageRows::setReceipt(const QString &rowID, const QVariantMap &receipt)
{
    // The receipt sits under the last message of mine, nearly always among the last rows.
    const auto find = [this](const QString &id) {
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
            if (m_rows.at(i).id == id)
                return i;
        return qsizetype(-1);
    };
    // The old row may have gone or been rebuilt without a receipt; both cases fall through.
    // Reading with at() and writing only on a difference avoids a needless detach of a shared
    // list.
    if (!m_receiptID.isEmpty() && m_receiptID != rowID)
        if (const qsizetype at = find(m_receiptID); at >= 0 && !m_rows.at(at).receipt.isEmpty())
            m_rows[at].receipt.clear();
    m_receiptID = rowID;
    if (rowID.isEmpty())
        return;
    if (const qsizetype at = find(rowID); at >= 0 && m_rows.at(at).receipt != receipt)
        m_rows[at].receipt = receipt;
}

} // namespace zarvo
