#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace zarvo {

// A list model of rows with a key each that takes a new list row by row: rows whose key is gone
// are removed, new ones inserted, the others moved into place and changed in place, never by a
// reset, so a view keeps its delegates, its scroll position and the state of the rows that stay.
// Main thread.
class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] const QList<QVariantMap> &rows() const { return m_rows; }

protected:
    // `keys` holds one distinct key per row of `rows`.
    void applyKeyed(const QList<QVariantMap> &rows, const QStringList &keys);
    // Takes a new list as a whole, for a list of other things: the view builds its delegates anew.
    void resetKeyed(const QList<QVariantMap> &rows, const QStringList &keys);

private:
    QList<QVariantMap> m_rows;
    QStringList m_keys;
};

} // namespace zarvo
