#pragma once

#include "labs/dontghost/DontGhostKind.h"
#include "labs/dontghost/DontGhostMessage.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace zarvo {

// The on-device judgement of one transcript (oldest first, at most 32 messages) at a given
// time: whether the thread is a candidate and of which kind, whether it is a real two-way
// relationship, whether it is automated or transactional, whether a message only reacts or
// closes, which cues the other person's last message carries, and how strongly a reply or a
// follow-up is indicated. Pure and deterministic; safe on any thread.
namespace DontGhostHeuristics {

struct CandidateSelection {
    DontGhostKind kind = DontGhostKind::OwedReply;
    QDateTime lastInboundAt;
    QDateTime lastMessageAt;

    bool operator==(const CandidateSelection &) const = default;
};

struct DontGhostScore {
    QString reason;
    bool shouldSurface = false;
    double confidence = 0;

    bool operator==(const DontGhostScore &) const = default;
};

struct ContentCues {
    double boost = 0;
    std::optional<QString> dominant;
};

inline constexpr qint64 kOwedMinAgeSeconds = 86400;
inline constexpr qint64 kOwedMaxAgeSeconds = 94608000;
inline constexpr qint64 kFollowUpMinAgeSeconds = 345600;
inline constexpr qint64 kFollowUpMaxAgeSeconds = 31536000;

inline constexpr const char *kUnansweredReason = "Latest message is from them and hasn't been answered.";
inline constexpr const char *kWhatsAppUnansweredReason
    = "Latest WhatsApp message is from them and hasn't been answered.";

// An owed reply when the other person wrote last, one day to three years ago; a follow-up when
// the user wrote last, four to 365 days ago, after at least one message of theirs.
[[nodiscard]] std::optional<CandidateSelection> selectCandidate(
    const QList<DontGhostMessage> &messages, const QDateTime &now);

// A reaction line or an empty text: one of the listed prefixes, the "<emoji> to “…”" form, or
// any line the tapback fallback writes for a reaction without text (removals included).
[[nodiscard]] bool isLightweightReaction(const QString &text);
[[nodiscard]] QList<DontGhostMessage> substantiveMessages(const QList<DontGhostMessage> &messages);
// A saved contact always passes; anyone else needs at least five substantive messages, two of
// them each way.
[[nodiscard]] bool passesRelationshipGate(bool isSavedContact, const QList<DontGhostMessage> &messages);

// `lowered` must be lower case already.
[[nodiscard]] bool hasAutomationInstruction(const QString &lowered);
[[nodiscard]] QString normalizedTemplate(const QString &text);
[[nodiscard]] bool looksLikeAutomatedInbound(const QList<DontGhostMessage> &messages);
[[nodiscard]] bool looksLikeTransactionalThread(const QList<DontGhostMessage> &messages);

[[nodiscard]] bool onlyNonLetters(const QString &text);
[[nodiscard]] bool isPureCloser(const QString &text);
[[nodiscard]] ContentCues contentCues(const QString &text);
[[nodiscard]] QString owedReason(const std::optional<QString> &cue);
[[nodiscard]] DontGhostScore scoreOwedReply(const QList<DontGhostMessage> &messages, const QDateTime &now);
[[nodiscard]] double averageGap(const QList<DontGhostMessage> &messages);
[[nodiscard]] DontGhostScore scoreFollowUp(
    const QList<DontGhostMessage> &messages, bool isSavedContact, const QDateTime &now);

// The phrase sets of the closer test (lower case).
[[nodiscard]] const QSet<QString> &closerPhrases();
[[nodiscard]] const QSet<QString> &closerWords();
[[nodiscard]] const QSet<QString> &laughterTokens();

} // namespace DontGhostHeuristics
} // namespace zarvo
