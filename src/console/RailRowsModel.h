#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QVariantMap>

namespace zarvo {

// The icon rail's rows as a list model keyed by row: `setRows` moves, inserts, removes and
// changes rows in place, so a changed count is a data change of its one row and the rail's
// delegates stay where they are. Each row is a map with "type" ("row" or "separator") and, for a
// row, its "item"; the map is the row's `modelData` role. A separator's key is the row before it.
class RailRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    enum Role { ModelDataRole = Qt::UserRole + 1 };

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    void setRows(const QVariantList &rows);
    [[nodiscard]] QVariantList rows() const;

private:
    struct Entry {
        QString key;
        QVariantMap row;
    };
    [[nodiscard]] static QList<Entry> keyed(const QVariantList &rows);
    [[nodiscard]] qsizetype indexOfKey(const QString &key, qsizetype from) const;

    QList<Entry> m_entries;
};

} // namespace zarvo
