#include "messagespane/ConversationListModel.h"

#include <QSet>

namespace zarvo {

namespace {

QString rowID(const QVariantMap &row)
{
    return row.value(QStringLiteral("id")).toString();
}

} // namespace

qsizetype ConversationListModel::indexOf(const QString &id, qsizetype from) const
{
    return m_ids.indexOf(id, from);
}

void ConversationListModel::apply(const QList<QVariantMap> &rows)
{
    const int before = int(m_rows.size());
    QStringList ids;
    ids.reserve(rows.size());
    for (const QVariantMap &row : rows)
        ids.append(rowID(row));
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (!wanted.contains(m_ids[i])) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            m_ids.removeAt(i);
            endRemoveRows();
        }
    }
    for (qsizetype target = 0; target < rows.size(); ++target) {
        const QVariantMap &row = rows[target];
        const qsizetype at = indexOf(ids[target], target);
        if (at < 0) {
            beginInsertRows({}, int(target), int(target));
            m_rows.insert(target, row);
            m_ids.insert(target, ids[target]);
            endInsertRows();
            continue;
        }
        if (at != target) {
            beginMoveRows({}, int(at), int(at), {}, int(target));
            m_rows.move(at, target);
            m_ids.move(at, target);
            endMoveRows();
        }
        if (m_rows[target] != row) {
            m_rows[target] = row;
            const QModelIndex changed = index(int(target));
            emit dataChanged(changed, changed);
        }
    }
    if (before != m_rows.size())
        emit countChanged();
}

int ConversationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantMap &row = m_rows[index.row()];
    if (role == IdRole)
        return row.value(QStringLiteral("id"));
    if (role == RowRole)
        return row;
    return {};
}

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    return { { IdRole, "conversationId" }, { RowRole, "row" } };
}

QVariantMap ConversationListModel::get(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row] : QVariantMap();
}

} // namespace zarvo
