#pragma once

#include "design/KeyedRowsModel.h"

#include <QVariantList>

namespace zarvo {

// The Drafts page's conversation rows, changed in place by thread id: a publication that changes
// one conversation changes its one row, and the list keeps its delegates and its scroll
// position. Each row is a map (the row's `modelData` role) with the thread's "id".
class DraftThreadRowsModel : public KeyedRowsModel {
    Q_OBJECT

public:
    using KeyedRowsModel::KeyedRowsModel;

    enum Role { ModelDataRole = Qt::UserRole + 1 };

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<QVariantMap> &rows);
    [[nodiscard]] QVariantList rowList() const;
};

} // namespace zarvo
