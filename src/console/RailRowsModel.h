#pragma once

#include "design/KeyedRowsModel.h"

#include <QVariantList>

namespace zarvo {

// The icon rail's rows, changed in place by key: a changed count is a data change of its one
// row and the rail's delegates stay where they are. Each row is a map with "type" ("row" or
// "separator") and, for a row, its "item" (its key); a separator's key is the row before it. The
// map is the row's `modelData` role.
class RailRowsModel : public KeyedRowsModel {
    Q_OBJECT

public:
    using KeyedRowsModel::KeyedRowsModel;

    enum Role { ModelDataRole = Qt::UserRole + 1 };

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void setRows(const QVariantList &rows);
    [[nodiscard]] QVariantList rowList() const;
};

} // namespace zarvo
