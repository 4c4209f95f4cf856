/*
 * Filters a list of maps by key and hands it to the keyed base model, showing each row under a
 * single role. The list is also kept as given, so a new key name can filter it again, including
 * rows the old key had left out.
 */
#include "design/KeyedRows.h"

#include <QSet>

namespace zarvo {

QVariant KeyedRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size() || role != ModelDataRole)
        return {};
    return rows().at(index.row());
}

QHash<int, QByteArray> KeyedRows::roleNames() const
{
    return { { ModelDataRole, QByteArrayLiteral("modelData") } };
}

QVariantList KeyedRows::rowList() const
{
    QVariantList out;
    out.reserve(rows().size());
    for (const QVariantMap &row : rows())
        out.append(row);
    return out;
}

void KeyedRows::setRows(const QVariantList &rows)
{
    m_given = rows;
    apply(false);
    emit rowsChanged();
}

void KeyedRows::setKeyName(const QString &name)
{
    if (name == m_keyName)
        return;
    m_keyName = name;
    apply(true);
    emit keyNameChanged();
}

void KeyedRows::apply(bool anew)
{
    const int before = rowCount();
    QList<QVariantMap> rows;
    QStringList keys;
    QSet<QString> seen;
    rows.reserve(m_given.size());
    keys.reserve(m_given.size());
    for (const QVariant &given : std::as_const(m_given)) {
        QVariantMap row = given.toMap();
        const QString key = row.value(m_keyName).toString();
        // The base model needs distinct, matching keys, so the first row with a key wins: keys a,
        // b, a give two rows.
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        rows.append(std::move(row));
        keys.append(key);
    }
    if (anew)
        resetKeyed(rows, keys);
    else
        applyKeyed(rows, keys);
    // Told last, once the model already holds the new rows.
    if (rowCount() != before)
        emit countChanged();
}

} // namespace zarvo
