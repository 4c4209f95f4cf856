#pragma once

#include "labs/dontghost/DontGhostKind.h"
#include "labs/dontghost/DontGhostMessage.h"
#include "models/Platform.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// One thread the scan surfaces: one card on the screen. The first seven fields are fixed when
// it is built; kind, reason, confidence, draftText and status may change afterwards.
struct DontGhostSuggestion {
    // The chat row id on iMessage (positive); on WhatsApp the negative of a stable number
    // derived from the thread id (never positive), so the platforms never share a number.
    qint64 threadID = 0;
    Platform platform = Platform::IMessage;
    QString displayName;
    QString handle;
    QDateTime lastInboundAt;
    QDateTime lastMessageAt;
    QList<DontGhostMessage> messages; // oldest first
    DontGhostKind kind = DontGhostKind::OwedReply;
    QString reason;
    double confidence = 0;
    QString draftText;
    std::optional<QString> status;

    bool operator==(const DontGhostSuggestion &) const = default;

    // "imessage:42", "whatsapp:-1234567".
    [[nodiscard]] QString id() const;
    [[nodiscard]] static QString identity(Platform platform, qint64 threadID);
};

// The one order of every suggestion list: the newer last message first; at equal times an
// owed reply before a follow-up; then the smaller thread number. Use with a stable sort.
[[nodiscard]] bool byRecency(const DontGhostSuggestion &a, const DontGhostSuggestion &b);
void sortByRecency(QList<DontGhostSuggestion> &suggestions);

} // namespace zarvo
