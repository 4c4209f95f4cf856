#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QQuickItem>
#include <QString>

namespace zarvo {

// One row of a transcript as its list view's model gives it to the view.
struct ShownRow {
    QString kind; // "message", "draft" or "optimistic"
    QString body;
    bool fromMe = false;
};

// The rows a list view over a transcript model draws, in order; empty when it has no model.
inline QList<ShownRow> shownRows(QQuickItem *listView)
{
    QList<ShownRow> rows;
    auto *model = listView
        ? qobject_cast<QAbstractItemModel *>(listView->property("model").value<QObject *>())
        : nullptr;
    if (!model)
        return rows;
    const QHash<int, QByteArray> names = model->roleNames();
    const int kind = names.key("kind", -1);
    const int body = names.key("body", -1);
    const int fromMe = names.key("fromMe", -1);
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex index = model->index(i, 0);
        rows.append({ model->data(index, kind).toString(), model->data(index, body).toString(),
            model->data(index, fromMe).toBool() });
    }
    return rows;
}

inline int countRows(const QList<ShownRow> &rows, const QString &kind, const QString &body)
{
    int n = 0;
    for (const ShownRow &row : rows)
        n += row.kind == kind && row.body == body ? 1 : 0;
    return n;
}

} // namespace zarvo
