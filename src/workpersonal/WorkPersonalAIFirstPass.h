#pragma once

#include "conversations/RecentComposeThread.h"
#include "models/ContextMessage.h"
#include "workpersonal/WorkPersonalLabel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// The pure pieces of the AI first pass: which conversations may be sent, what is sent of each
// person, the prompt, and how the model's decisions split into applied labels and suggestions.
namespace WorkPersonalAIFirstPass {

// One label proposed by the model for one person key.
struct PersonDecision {
    QString personKey;
    WorkPersonalLabel label = WorkPersonalLabel::Unknown;
    double confidence = 0; // 0 when the reply gave none
    std::optional<QString> reason;

    bool operator==(const PersonDecision &) const = default;
};

struct Partition {
    QList<PersonDecision> apply;
    QList<PersonDecision> suggest;
};

inline constexpr double kApplyThreshold = 0.8;
inline constexpr int kRecentInbound = 3;
inline constexpr int kExcerptCharacters = 280;

// A WhatsApp conversation whose trimmed handle ends with the group-server suffix (exact case).
[[nodiscard]] bool isWhatsAppGroup(const RecentComposeThread &thread);
// Neither a Messages group nor a WhatsApp group.
[[nodiscard]] bool isOneToOne(const RecentComposeThread &thread);

// "email" with an at-sign; else "shortcode" with one to six number characters; else "phone".
[[nodiscard]] QString handleKind(const QString &handle);

// The bodies of the last three messages not sent by the user, each cut to its first 280
// characters (whole characters); messages without a body are dropped, not replaced.
[[nodiscard]] QStringList recentInbound(const QList<ContextMessage> &messages);

// {"key", "name", "handle_kind", "recent_inbound"} of one conversation.
[[nodiscard]] nlohmann::json personObject(
    const QString &personKey, const RecentComposeThread &thread, const QList<ContextMessage> &messages);

// The fixed instruction, each line ended by a line break, the last one "Input:".
[[nodiscard]] QString instructionText();
// The instruction followed by {"people", "work_description"} as compact JSON with sorted keys
// and forward slashes escaped; "{}" when that cannot be written.
[[nodiscard]] QString prompt(const nlohmann::json &people, const QString &workDescription);

// Order kept; unknown dropped; confidence of at least 0.8 applied, the rest suggested.
[[nodiscard]] Partition partition(const QList<PersonDecision> &decisions);

} // namespace WorkPersonalAIFirstPass
} // namespace zarvo
