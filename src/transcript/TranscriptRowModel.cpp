/*
 * Serves a flat list of rows to a Qt view and brings it to a new list through row-level signals.
 * update() works in steps that build on each other: it matches ids at both ends, removes rows
 * whose ids are no longer wanted, walks the middle from top to bottom moving or inserting until
 * each id is in place, and last compares contents position by position. Each structural change to
 * m_rows happens between its begin and end calls, as Qt requires for the view to keep count.
 */
#include "transcript/TranscriptRowModel.h"

#include <QSet>
#include <algorithm>

namespace zarvo {

int TranscriptRowModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children, so a valid parent, which is one of the rows, reports 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TranscriptRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TranscriptRow &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case KindRole:
        return row.kind;
    case BodyRole:
        return row.body;
    case FromMeRole:
        return row.fromMe;
    case SenderNameRole:
        return row.senderName;
    case SeparatorRole:
        return row.separator;
    case TimeRole:
        return row.time;
    case StateRole:
        return row.state;
    case StatusTextRole:
        return row.statusText;
    case DraftIDRole:
        return row.draftID;
    case TopPaddingRole:
        return row.topPadding;
    case ReactionsRole:
        return row.reactions;
    case SeparatorDateRole:
        return row.separatorDate;
    case ShowSenderRole:
        return row.showSender;
    case MessageRole:
        return row.message;
    case ReceiptRole:
        return row.receipt;
    default:
        return {};
    }
}

QHash<int, QByteArray> TranscriptRowModel::roleNames() const
{
    return { { IdRole, "rowID" }, { KindRole, "kind" }, { BodyRole, "body" }, { FromMeRole, "fromMe" },
        { SenderNameRole, "senderName" }, { SeparatorRole, "separator" }, { TimeRole, "time" },
        { StateRole, "state" }, { StatusTextRole, "statusText" }, { DraftIDRole, "draftID" },
        { TopPaddingRole, "topPadding" }, { ReactionsRole, "reactions" },
        { SeparatorDateRole, "separatorDate" }, { ShowSenderRole, "showSender" }, { MessageRole, "message" },
        { ReceiptRole, "receipt" } };
}

int TranscriptRowModel::indexOf(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

void TranscriptRowModel::update(const QList<TranscriptRow> &head, const QList<TranscriptRow> &tail)
{
    const qsizetype headCount = head.size();
    // Reads head and tail as one list without joining them: with 5 rows in head, row(5) is the
    // first of tail.
    const auto row = [&](qsizetype i) -> const TranscriptRow & {
        return i < headCount ? head.at(i) : tail.at(i - headCount);
    };
    // The rows whose ids stay in place at the start and at the end are left where they are; only
    // the stretch between changes its rows (an older page: one insertion at the top).
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = headCount + tail.size();
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_rows.at(prefix).id == row(prefix).id)
        ++prefix;
    const qsizetype room = std::min(oldCount, newCount) - prefix;
    qsizetype suffix = 0;
    while (suffix < room && m_rows.at(oldCount - 1 - suffix).id == row(newCount - 1 - suffix).id)
        ++suffix;
    const qsizetype newEnd = newCount - suffix;

    // Only ids of the middle stretch count here; the matched runs at both ends are not touched
    // until the content pass.
    QSet<QString> wanted;
    for (qsizetype i = prefix; i < newEnd; ++i)
        wanted.insert(row(i).id);
    // Rows that go, a run at a time from the bottom of the stretch.
    QSet<QString> kept;
    // Going from the bottom up, a removal shifts only rows already visited, so the indexes still
    // to come stay right.
    for (qsizetype i = oldCount - suffix - 1; i >= prefix;) {
        if (wanted.contains(m_rows.at(i).id)) {
            kept.insert(m_rows.at(i).id);
            --i;
            continue;
        }
        qsizetype first = i;
        while (first > prefix && !wanted.contains(m_rows.at(first - 1).id))
            --first;
        beginRemoveRows({}, int(first), int(i));
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    // Kept rows move into their place; new ones arrive a run at a time.
    for (qsizetype i = prefix; i < newEnd; ++i) {
        const QString &id = row(i).id;
        if (i < m_rows.size() && m_rows.at(i).id == id)
            continue;
        // Positions before i are settled, so a kept row that is not at i must be further down, and
        // the search needs no end check as long as ids are unique. For [A, B, C] becoming [C, A,
        // D]: B was removed, C moves from 1 to 0, A already fits, and D is inserted at 2.
        if (kept.contains(id)) {
            qsizetype found = i + 1;
            while (m_rows.at(found).id != id)
                ++found;
            // Rows only move upwards here, so the destination Qt expects and the index given to
            // move() are the same number.
            beginMoveRows({}, int(found), int(found), {}, int(i));
            m_rows.move(found, i);
            endMoveRows();
            continue;
        }
        // The run of new rows stops before the next kept id, which has to be moved rather than
        // inserted.
        qsizetype last = i;
        while (last + 1 < newEnd && !kept.contains(row(last + 1).id))
            ++last;
        beginInsertRows({}, int(i), int(last));
        m_rows.insert(i, last - i + 1, TranscriptRow {});
        // Filled before endInsertRows(), because the view may read the new rows as soon as that
        // signal goes out.
        for (qsizetype k = i; k <= last; ++k)
            m_rows[k] = row(k);
        endInsertRows();
        i = last;
    }
    // Every row now has its id in its place: rows whose content changed say so.
    for (qsizetype i = 0; i < newCount; ++i) {
        if (m_rows.at(i) == row(i))
            continue;
        m_rows[i] = row(i);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

} // namespace zarvo
