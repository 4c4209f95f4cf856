#pragma once

#include "models/ContextMessage.h"
#include "transcript/TranscriptRow.h"

#include <QList>

namespace zarvo {

// The message rows of a transcript, kept between builds. A row depends only on its message, the
// message before it and whether the conversation is a group, so a build reuses every row whose
// message and predecessor are unchanged at the start or the end of the list and builds only the
// others: an older page builds its own rows and the one row below it, a new message its own.
// The kept rows stay where they are in memory (nothing is copied), so a page over thousands of
// rows costs what its own rows cost.
class TranscriptMessageRows {
public:
    // The rows of `messages` in their order.
    [[nodiscard]] const QList<TranscriptRow> &rows(const QList<ContextMessage> &messages, bool group);

    // Puts the receipt line `receipt` under the row `rowID` (empty: under none); the row that
    // had one before loses it. Rows built afresh carry none, so this follows every rows().
    void setReceipt(const QString &rowID, const QVariantMap &receipt);

    // The row of `message` after `previous` (null: it opens the transcript), built afresh.
    [[nodiscard]] static TranscriptRow build(const ContextMessage &message, const ContextMessage *previous, bool group);

    // How many rows the last call to rows() built afresh.
    [[nodiscard]] qsizetype lastBuilt() const { return m_lastBuilt; }

private:
    QList<ContextMessage> m_messages; // what m_rows were built from
    QList<TranscriptRow> m_rows;
    QString m_receiptID; // the row that carries the receipt line
    bool m_group = false;
    qsizetype m_lastBuilt = 0;
};

} // namespace zarvo
