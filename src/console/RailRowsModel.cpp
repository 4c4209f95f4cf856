#include "console/RailRowsModel.h"

#include <QSet>

namespace zarvo {

int RailRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RailRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || role != ModelDataRole)
        return {};
    return m_entries.at(index.row()).row;
}

QHash<int, QByteArray> RailRowsModel::roleNames() const
{
    return { { ModelDataRole, QByteArrayLiteral("modelData") } };
}

QVariantList RailRowsModel::rows() const
{
    QVariantList out;
    for (const Entry &entry : m_entries)
        out.append(entry.row);
    return out;
}

QList<RailRowsModel::Entry> RailRowsModel::keyed(const QVariantList &rows)
{
    QList<Entry> out;
    QString previous;
    for (const QVariant &value : rows) {
        const QVariantMap row = value.toMap();
        QString key = row.value(QStringLiteral("type")).toString() == QLatin1String("separator")
            ? QStringLiteral("separator after ") + previous
            : row.value(QStringLiteral("item")).toString();
        previous = key;
        out.append({ key, row });
    }
    return out;
}

qsizetype RailRowsModel::indexOfKey(const QString &key, qsizetype from) const
{
    for (qsizetype i = from; i < m_entries.size(); ++i)
        if (m_entries.at(i).key == key)
            return i;
    return -1;
}

void RailRowsModel::setRows(const QVariantList &rows)
{
    const QList<Entry> target = keyed(rows);
    QSet<QString> wanted;
    for (const Entry &entry : target)
        wanted.insert(entry.key);
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        if (wanted.contains(m_entries.at(i).key))
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_entries.removeAt(i);
        endRemoveRows();
    }
    for (qsizetype i = 0; i < target.size(); ++i) {
        const Entry &want = target.at(i);
        const qsizetype at = indexOfKey(want.key, i);
        if (at < 0) {
            beginInsertRows({}, int(i), int(i));
            m_entries.insert(i, want);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, int(at), int(at), {}, int(i));
            m_entries.move(at, i);
            endMoveRows();
        }
        if (m_entries.at(i).row != want.row) {
            m_entries[i].row = want.row;
            emit dataChanged(index(int(i)), index(int(i)), { ModelDataRole });
        }
    }
}

} // namespace zarvo
