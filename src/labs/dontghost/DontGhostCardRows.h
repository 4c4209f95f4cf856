#pragma once

#include "design/KeyedRowsModel.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace zarvo {

// The cards a Don't Ghost screen shows: the first `limit` of `ids`, one row per suggestion
// identity (its `cardId` role). A new list changes the rows in place, so the cards that stay
// keep their delegates, and with them the reply being typed: only a card whose suggestion left
// the list (or fell behind the limit) goes, and its composer is kept as it goes.
//
// With `holdsLeaving` on, a card that goes first stays where it stood, marked `leaving`, until
// the view lets it go with `release` (once it has faded out); a suggestion that comes back in
// the meantime keeps its card. `count` counts only the cards that stay.
class DontGhostCardRows : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList ids READ ids WRITE setIds NOTIFY idsChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(bool holdsLeaving READ holdsLeaving WRITE setHoldsLeaving NOTIFY holdsLeavingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using KeyedRowsModel::KeyedRowsModel;

    enum Role { CardIdRole = Qt::UserRole + 1, LeavingRole };

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QStringList &ids() const { return m_ids; }
    void setIds(const QStringList &ids);
    [[nodiscard]] int limit() const { return m_limit; }
    void setLimit(int limit);
    [[nodiscard]] bool holdsLeaving() const { return m_holdsLeaving; }
    // Turned off, the cards that are leaving go at once.
    void setHoldsLeaving(bool holds);
    [[nodiscard]] int count() const { return m_count; }

    // Lets a leaving card go; a card that is not leaving stays.
    Q_INVOKABLE void release(const QString &id);

signals:
    void idsChanged();
    void limitChanged();
    void holdsLeavingChanged();
    void countChanged();

private:
    void apply(const QString &released = {});

    QStringList m_ids;
    int m_limit = 25;
    bool m_holdsLeaving = false;
    int m_count = 0;
};

} // namespace zarvo
