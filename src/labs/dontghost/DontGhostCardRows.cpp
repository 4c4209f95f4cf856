#include "labs/dontghost/DontGhostCardRows.h"

#include <algorithm>

namespace zarvo {

QVariant DontGhostCardRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size() || role != CardIdRole)
        return {};
    return rows().at(index.row()).value(QStringLiteral("id"));
}

QHash<int, QByteArray> DontGhostCardRows::roleNames() const
{
    return { { CardIdRole, QByteArrayLiteral("cardId") } };
}

void DontGhostCardRows::setIds(const QStringList &ids)
{
    if (ids == m_ids)
        return;
    m_ids = ids;
    apply();
    emit idsChanged();
}

void DontGhostCardRows::setLimit(int limit)
{
    limit = std::max(0, limit);
    if (limit == m_limit)
        return;
    m_limit = limit;
    apply();
    emit limitChanged();
}

void DontGhostCardRows::apply()
{
    const int before = rowCount();
    QStringList shown = m_ids.mid(0, m_limit);
    shown.removeDuplicates();
    QList<QVariantMap> rows;
    rows.reserve(shown.size());
    for (const QString &id : shown)
        rows.append({ { QStringLiteral("id"), id } });
    applyKeyed(rows, shown);
    if (rowCount() != before)
        emit countChanged();
}

} // namespace zarvo
