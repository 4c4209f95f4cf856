#include "review/DraftDetailEntriesModel.h"

#include <QSet>

namespace zarvo {

namespace {

// The drafts among the entries: waiting ones by their id, sent ones by the id in "sent-<id>".
QSet<QString> draftIds(const QList<QVariantMap> &rows)
{
    QSet<QString> ids;
    for (const QVariantMap &row : rows) {
        const QString kind = row.value(QStringLiteral("kind")).toString();
        const QString key = row.value(QStringLiteral("key")).toString();
        if (kind == QLatin1String("pending"))
            ids.insert(key);
        else if (kind == QLatin1String("sent") && key.startsWith(QLatin1String("sent-")))
            ids.insert(key.mid(5));
    }
    return ids;
}

} // namespace

QVariant DraftDetailEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size() || role != ModelDataRole)
        return {};
    return rows().at(index.row());
}

QHash<int, QByteArray> DraftDetailEntriesModel::roleNames() const
{
    return { { ModelDataRole, QByteArrayLiteral("modelData") } };
}

QVariantList DraftDetailEntriesModel::entries() const
{
    QVariantList out;
    out.reserve(rows().size());
    for (const QVariantMap &row : rows())
        out.append(row);
    return out;
}

void DraftDetailEntriesModel::setEntries(const QVariantList &entries)
{
    QList<QVariantMap> rows;
    QStringList keys;
    QSet<QString> seen;
    rows.reserve(entries.size());
    keys.reserve(entries.size());
    for (const QVariant &entry : entries) {
        QVariantMap row = entry.toMap();
        const QString key = row.value(QStringLiteral("key")).toString();
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        rows.append(std::move(row));
        keys.append(key);
    }
    // Another conversation (no draft of the shown one is among the new entries) is a new list:
    // its rows appear without the transitions of drafts coming and going.
    const QSet<QString> shownDrafts = draftIds(this->rows());
    const QSet<QString> newDrafts = draftIds(rows);
    if (this->rows().isEmpty() || !shownDrafts.intersects(newDrafts))
        resetKeyed(rows, keys);
    else
        applyKeyed(rows, keys);
    emit entriesChanged();
}

} // namespace zarvo
