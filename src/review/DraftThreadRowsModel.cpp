/*
 * Shows each row map whole under one role, and passes new rows to the keyed base with their "id"
 * values as keys.
 */
#include "review/DraftThreadRowsModel.h"

namespace zarvo {

QVariant DraftThreadRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size() || role != ModelDataRole)
        return {};
    return rows().at(index.row());
}

QHash<int, QByteArray> DraftThreadRowsModel::roleNames() const
{
    return { { ModelDataRole, QByteArrayLiteral("modelData") } };
}

void DraftThreadRowsModel::setRows(const QList<QVariantMap> &rows)
{
    QStringList keys;
    keys.reserve(rows.size());
    // Keys and rows run parallel, so each row adds exactly one key, an empty one if it has no
    // "id".
    for (const QVariantMap &row : rows)
        keys.append(row.value(QStringLiteral("id")).toString());
    applyKeyed(rows, keys);
}

QVariantList DraftThreadRowsModel::rowList() const
{
    QVariantList out;
    out.reserve(rows().size());
    for (const QVariantMap &row : rows())
        out.append(row);
    return out;
}

} // namespace zarvo
