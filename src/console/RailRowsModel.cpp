/*
 * Turns a list of row maps into keyed rows for a Qt view: setRows derives one key per row for
 * applyKeyed, and data and rowList read the maps back.
 */
#include "console/RailRowsModel.h"

namespace zarvo {

QVariant RailRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size() || role != ModelDataRole)
        return {};
    return rows().at(index.row());
}

QHash<int, QByteArray> RailRowsModel::roleNames() const
{
    return { { ModelDataRole, QByteArrayLiteral("modelData") } };
}

QVariantList RailRowsModel::rowList() const
{
    QVariantList out;
    for (const QVariantMap &row : rows())
        out.append(row);
    return out;
}

void RailRowsModel::setRows(const QVariantList &rows)
{
    QList<QVariantMap> maps;
    QStringList keys;
    QString previous;
    for (const QVariant &value : rows) {
        const QVariantMap row = value.toMap();
        // The key builds on the previous key, so adjacent separators stay distinct: item "a" and
        // two separators give "a", "separator after a", "separator after separator after a".
        previous = row.value(QStringLiteral("type")).toString() == QLatin1String("separator")
            ? QStringLiteral("separator after ") + previous
            : row.value(QStringLiteral("item")).toString();
        maps.append(row);
        keys.append(previous);
    }
    applyKeyed(maps, keys);
}

} // namespace zarvo
