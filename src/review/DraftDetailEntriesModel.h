#pragma once

#include "design/KeyedRowsModel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The entries of a conversation's review transcript on the Drafts page (context, sent bubbles,
// the divider, waiting drafts), changed by each entry's "key": a draft that is sent leaves the
// waiting rows and arrives among the sent bubbles as one removal and one insertion, so the view
// animates just those two and keeps every other delegate (an open editor, a hold) as it was.
// Each entry is a map (the row's `modelData` role).
//
//   ListView { model: DraftDetailEntriesModel { entries: page.detail.items } }
class DraftDetailEntriesModel : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries WRITE setEntries NOTIFY entriesChanged)

public:
    using KeyedRowsModel::KeyedRowsModel;

    enum Role { ModelDataRole = Qt::UserRole + 1 };

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QVariantList entries() const;
    // Entries without a key, or with a key seen before in the list, are left out.
    void setEntries(const QVariantList &entries);

signals:
    void entriesChanged();
};

} // namespace zarvo
