#pragma once

#include "transcript/TranscriptRow.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace zarvo {

// The rows of a transcript for the view. Changes go row by row by id (removed, moved, inserted,
// changed), never as a reset, so the view keeps its position and its delegates.
class TranscriptRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole,
        BodyRole,
        FromMeRole,
        SenderNameRole,
        SeparatorRole,
        TimeRole,
        StateRole,
        StatusTextRole,
        DraftIDRole,
        TopPaddingRole,
        ReactionsRole,
        SeparatorDateRole,
        ShowSenderRole,
        MessageRole,
        ReceiptRole,
    };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<TranscriptRow> &rows() const { return m_rows; }
    // Brings the model to `rows` followed by `tail` (kept apart so that a long list shared with
    // its builder is never copied to add a few rows); ids must be unique.
    void update(const QList<TranscriptRow> &rows, const QList<TranscriptRow> &tail = {});
    Q_INVOKABLE int indexOf(const QString &id) const;

private:
    QList<TranscriptRow> m_rows;
};

} // namespace zarvo
