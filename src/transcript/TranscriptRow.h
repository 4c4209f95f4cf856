#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace zarvo {

// One drawn row of a transcript: a message, a staged draft or an optimistic bubble.
struct TranscriptRow {
    QString id;
    QString kind; // "message", "draft", "draftNotice" (a draft that left, its word) or "optimistic"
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

} // namespace zarvo
