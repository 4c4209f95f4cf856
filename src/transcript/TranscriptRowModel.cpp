#include "transcript/TranscriptRowModel.h"

#include <QSet>

namespace zarvo {

int TranscriptRowModel::rowCount(const QModelIndex &parent) const
{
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

void TranscriptRowModel::update(const QList<TranscriptRow> &rows)
{
    QSet<QString> wanted;
    for (const TranscriptRow &row : rows)
        wanted.insert(row.id);
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (wanted.contains(m_rows.at(i).id))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    for (int i = 0; i < rows.size(); ++i) {
        const TranscriptRow &target = rows.at(i);
        if (i < m_rows.size() && m_rows.at(i).id == target.id) {
            if (!(m_rows.at(i) == target)) {
                m_rows[i] = target;
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        const int found = indexOf(target.id);
        if (found > i) {
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
            if (!(m_rows.at(i) == target)) {
                m_rows[i] = target;
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        beginInsertRows({}, i, i);
        m_rows.insert(i, target);
        endInsertRows();
    }
}

} // namespace zarvo
