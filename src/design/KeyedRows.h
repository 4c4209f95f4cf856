#pragma once

#include "design/KeyedRowsModel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// A list of maps for a Repeater or ListView that keeps its delegates: each new `rows` list is
// taken row by row by the value under `keyName`, so a row whose fields changed (it became the
// selected one, say) is changed in place and its delegate can animate the change, while rows
// that came or went are inserted or removed on their own. Each row is the delegate's
// `modelData`.
//
//   Repeater { model: KeyedRows { rows: screen.presetRows; keyName: "id" } }
class KeyedRows : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rowList WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(QString keyName READ keyName WRITE setKeyName NOTIFY keyNameChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using KeyedRowsModel::KeyedRowsModel;

    enum Role { ModelDataRole = Qt::UserRole + 1 };

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QVariantList rowList() const;
    // A row without a key (the field missing or empty), or with a key seen before in the list,
    // is left out.
    void setRows(const QVariantList &rows);
    [[nodiscard]] const QString &keyName() const { return m_keyName; }
    // Another key takes the rows anew.
    void setKeyName(const QString &name);
    [[nodiscard]] int count() const { return rowCount(); }

signals:
    void rowsChanged();
    void keyNameChanged();
    void countChanged();

private:
    void apply(bool anew);

    QVariantList m_given;
    QString m_keyName = QStringLiteral("id");
};

} // namespace zarvo
