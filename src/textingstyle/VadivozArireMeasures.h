#pragma once

#include "textingstyle/VadivozArireProfile.h"
#include "textingstyle/VoiceMessage.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace zarvo::VadivozArireBuilder {

struct PunctuationCounts {
    int period = 0;
    int exclaim = 0;
    int question = 0;
    int none = 0;
    bool operator==(const PunctuationCounts &) const = default;
};

enum class WordEdge { Opening, Closing };

inline constexpr int kShortMessageCharacters = 20;
inline constexpr int kAbbreviationsKept = 12;
inline constexpr int kEdgeWordsKept = 8;
inline constexpr int kEmojiKept = 8;
inline constexpr double kBurstGapSeconds = 120;
inline constexpr int kBurstDefinitionMinutes = 2;
inline constexpr int kSmallSample = 100;

// Half away from zero (2.5 gives 3).
[[nodiscard]] double roundHalfAway(double value);
// count / n kept to two decimals; 0 for an empty slice.
[[nodiscard]] double share(qsizetype count, qsizetype n);
// Linear interpolation between closest ranks over values sorted ascending; 0 when empty.
[[nodiscard]] double percentile(const QList<int> &sorted, double p);
[[nodiscard]] int roundedPercentile(const QList<int> &sorted, double p);

[[nodiscard]] bool startsLowercase(const QString &text);
[[nodiscard]] bool isAllLowercaseWhereRelevant(const QString &text);
[[nodiscard]] PunctuationCounts punctuationCounts(const QStringList &texts);
[[nodiscard]] VadivozArireProfile::EmojiStats emojiStats(const QStringList &texts);
[[nodiscard]] QStringList wordTokens(const QString &text);
[[nodiscard]] QHash<QString, int> countAbbreviations(const QStringList &texts);
[[nodiscard]] QHash<QString, int> countSafeEdgeWords(const QStringList &texts, WordEdge edge);
// Highest count first, equal counts by token in scalar order of the normalised texts.
[[nodiscard]] QList<VadivozArireProfile::TokenCount> topCounts(const QHash<QString, int> &counts, int limit);
// On messages sorted oldest first: the sizes of the runs of one conversation whose gaps stay
// within two minutes, ascending; a single 1 for no messages.
[[nodiscard]] QList<int> burstSizes(const QList<VoiceMessage> &sortedOldestFirst);
// Each person once (by canonical handle), written as first seen.
[[nodiscard]] QStringList uniqueParticipantHandles(const QList<VoiceMessage> &messages);

// The fingerprint of one slice of messages, built at `now` (UTC).
[[nodiscard]] VadivozArireProfile buildProfile(const QList<VoiceMessage> &messages, const QString &profileID,
    const QString &displayName, const QString &scope, const QDateTime &now);
[[nodiscard]] VadivozArireProfile buildProfile(
    const QList<VoiceMessage> &messages, const QString &profileID, const QString &displayName, const QString &scope);

// The profile file's time form: UTC, no fractional seconds, "Z".
[[nodiscard]] QString isoSeconds(const QDateTime &when);
[[nodiscard]] QString isoSeconds(double secondsSince1970);

} // namespace zarvo::VadivozArireBuilder
