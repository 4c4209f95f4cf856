#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace zarvo {

// One drawn row of a transcript: a message, a staged draft or an optimistic bubble.
struct TranscriptRow {
    QString id;
    QString kind; // "message", "draft" or "optimistic"
    QString body;
    bool fromMe = false;
    QString senderName; // empty when the sender is not shown
    QString separator; // the date line above the row, or empty
    QDateTime separatorDate; // the date of that line; invalid when there is none
    bool showSender = false;
    QVariantMap message; // the message in the bubble views' form; empty for drafts
    QVariantMap receipt; // the receipt line under the bubble; empty for none
    QString time;
    QString state; // optimistic rows: "sending", "sent" or "failed"; drafts: sent_at or "pending"
    QString statusText;
    QString draftID;
    int topPadding = 0;
    QVariantList reactions;

    bool operator==(const TranscriptRow &) const = default;
};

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
    // Brings the model to `rows`; ids must be unique.
    void update(const QList<TranscriptRow> &rows);
    Q_INVOKABLE int indexOf(const QString &id) const;

private:
    QList<TranscriptRow> m_rows;
};

} // namespace zarvo
