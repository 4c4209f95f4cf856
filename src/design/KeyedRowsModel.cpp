/*
 * Brings the held rows in line with a new list through the smallest signals that fit: changes in
 * place when the keys are the same, otherwise removals first, then one pass that inserts, moves
 * and updates. Rows and keys are parallel lists and must change together between the begin and end
 * calls.
 */
#include "design/KeyedRowsModel.h"

#include <QSet>

namespace zarvo {

int KeyedRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

void KeyedRowsModel::applyKeyed(const QList<QVariantMap> &rows, const QStringList &keys)
{
    Q_ASSERT(rows.size() == keys.size());
    // The same rows in the same order (a list derived again without a change of membership):
    // only changed rows are told.
    if (keys == m_keys) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (m_rows.at(i) != rows.at(i)) {
                m_rows[i] = rows.at(i);
                const QModelIndex changed = index(int(i));
                emit dataChanged(changed, changed);
            }
        }
        return;
    }
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    // Runs backwards so that a removal does not shift rows still to be checked.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (wanted.contains(m_keys.at(i)))
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_rows.removeAt(i);
        m_keys.removeAt(i);
        endRemoveRows();
    }
    // The rows that stay, so a new row is told from a moved one without a search of the list.
    const QSet<QString> staying(m_keys.cbegin(), m_keys.cend());
    // Rows before `target` already match the new list. From A, B, C to C, A, D: B is gone by now,
    // C moves from 1 to 0, A is in place and D is inserted at 2.
    for (qsizetype target = 0; target < rows.size(); ++target) {
        const QString &key = keys.at(target);
        qsizetype at = -1;
        if (target < m_keys.size() && m_keys.at(target) == key)
            at = target;
        else if (staying.contains(key))
            at = m_keys.indexOf(key, target);
        if (at < 0) {
            beginInsertRows({}, int(target), int(target));
            m_rows.insert(target, rows.at(target));
            m_keys.insert(target, keys.at(target));
            endInsertRows();
            continue;
        }
        if (at != target) {
            // `at` is always beyond `target`, so the row moves up and `target` is right both for
            // Qt's destination and for the list move.
            beginMoveRows({}, int(at), int(at), {}, int(target));
            m_rows.move(at, target);
            m_keys.move(at, target);
            endMoveRows();
        }
        if (m_rows.at(target) != rows.at(target)) {
            m_rows[target] = rows.at(target);
            const QModelIndex changed = index(int(target));
            emit dataChanged(changed, changed);
        }
    }
}

void KeyedRowsModel::resetKeyed(const QList<QVariantMap> &rows, const QStringList &keys)
{
    Q_ASSERT(rows.size() == keys.size());
    beginResetModel();
    m_rows = rows;
    m_keys = keys;
    endResetModel();
}

} // namespace zarvo
