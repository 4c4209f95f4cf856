#pragma once

#include "design/KeyedRowsModel.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace zarvo {

// The rows of the conversation column as views draw them. A new list is applied row by row by
// conversation id (moves, inserts, removals and changed rows), never by a reset, so a view keeps
// its scroll position and the state of rows that stay. Main thread.
class ConversationListModel : public KeyedRowsModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCountValue NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, RowRole, SectionRole };

    using KeyedRowsModel::KeyedRowsModel;

    // Each row is a map with at least the text "id".
    void apply(const QList<QVariantMap> &rows);
    // The same, with the rows' ids given (each the row's "id").
    void apply(const QList<QVariantMap> &rows, const QStringList &ids);

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int rowCountValue() const { return int(rows().size()); }
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();
};

} // namespace zarvo
