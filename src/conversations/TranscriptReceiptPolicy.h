#pragma once

#include "conversations/BubbleReceipt.h"
#include "models/ContextMessage.h"
#include "models/Platform.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace zarvo {

// Which outgoing message of a transcript carries the receipt line, and what it says. Pure.
namespace TranscriptReceiptPolicy {

struct Receipt {
    // The transcript identity of the message that carries the line.
    QString id;
    BubbleReceipt receipt;

    bool operator==(const Receipt &) const = default;
};

// Only the newest message from the user (in `messages`, oldest first) can carry a receipt:
// WhatsApp ticks; for iMessage "Read " and the read time (the short date before it unless it
// was read today, in local time), else "Delivered" when it was delivered, else nothing.
// Nothing when the user sent no message. `now` decides what "today" is; `locale` formats.
[[nodiscard]] std::optional<Receipt> receipt(const QList<ContextMessage> &messages, Platform platform,
    const QDateTime &now, const QLocale &locale = QLocale());
// The same at the current time.
[[nodiscard]] std::optional<Receipt> receipt(const QList<ContextMessage> &messages, Platform platform);

} // namespace TranscriptReceiptPolicy
} // namespace zarvo
