/*
 * Feeds conversation rows to views. apply() pairs each row with its id and leaves the row-by-row
 * update to applyKeyed() of the base class; data() and get() then read from the stored rows.
 */
#include "messagespane/ConversationListModel.h"

namespace zarvo {

namespace {

QString rowID(const QVariantMap &row)
{
    return row.value(QStringLiteral("id")).toString();
}

} // namespace

void ConversationListModel::apply(const QList<QVariantMap> &rows)
{
    QStringList ids;
    ids.reserve(rows.size());
    for (const QVariantMap &row : rows)
        ids.append(rowID(row));
    apply(rows, ids);
}

void ConversationListModel::apply(const QList<QVariantMap> &rows, const QStringList &ids)
{
    // Ids and rows are matched by position, so both lists need the same length and order.
    Q_ASSERT(rows.size() == ids.size());
    // Taken before applyKeyed() changes the rows. A pure reorder or edit leaves the count equal
    // and sends no countChanged.
    const qsizetype before = this->rows().size();
    applyKeyed(rows, ids);
    if (before != this->rows().size())
        emit countChanged();
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size())
        return {};
    const QVariantMap &row = rows()[index.row()];
    if (role == IdRole)
        return row.value(QStringLiteral("id"));
    if (role == RowRole)
        return row;
    // The list view draws its headings from this role ("PRIORITY", "RECENT", "ACTIVE").
    if (role == SectionRole)
        return row.value(QStringLiteral("section"));
    return {};
}

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    return { { IdRole, "conversationId" }, { RowRole, "row" }, { SectionRole, "section" } };
}

QVariantMap ConversationListModel::get(int row) const
{
    // A row outside the list, including -1, gives an empty map.
    return row >= 0 && row < rows().size() ? rows()[row] : QVariantMap();
}

} // namespace zarvo
