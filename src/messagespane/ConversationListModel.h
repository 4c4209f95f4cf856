#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace zarvo {

// The rows of the conversation column as views draw them. A new list is applied row by row by
// conversation id (moves, inserts, removals and changed rows), never by a reset, so a view keeps
// its scroll position and the state of rows that stay. Main thread.
class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCountValue NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, RowRole };

    using QAbstractListModel::QAbstractListModel;

    // Each row is a map with at least the text "id".
    void apply(const QList<QVariantMap> &rows);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int rowCountValue() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<QVariantMap> &rows() const { return m_rows; }
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    [[nodiscard]] qsizetype indexOf(const QString &id, qsizetype from) const;
    QList<QVariantMap> m_rows;
    // The rows' ids, in the rows' order.
    QStringList m_ids;
};

} // namespace zarvo
