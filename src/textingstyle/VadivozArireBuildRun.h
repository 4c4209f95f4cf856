#pragma once

#include "textingstyle/VadivozArireProfile.h"
#include "textingstyle/VadivozArireResult.h"
#include "textingstyle/VoiceMessage.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <functional>

namespace zarvo::VadivozArireBuilder {

struct BuildResult {
    VadivozArireProfile profile; // the base profile just built
    QList<VadivozArireProfileSummary> specific;
    QList<VadivozArireProfileSummary> types;
    QHash<QString, QString> guides;
    QDateTime writtenAt;
};

inline constexpr int kRowsRead = 10000;
inline constexpr int kShortestUsable = 2;
inline constexpr int kUsableNeeded = 30;
inline constexpr int kConversationNeeds = 30;
inline constexpr int kBucketNeeds = 30;
inline constexpr int kConversationProfiles = 12;
inline constexpr int kCloseContactChats = 8;
inline constexpr int kQuickCheckInMedian = 35;
inline constexpr int kLongerUpdateMedian = 80;

// At least two characters and not a tapback echoed as text.
[[nodiscard]] bool isUsable(const VoiceMessage &message);

// Reads the recent sent messages and writes the base, conversation and people-type
// profiles with their VOICE.md into the voice folder. Nothing is written when the read
// fails or too few messages are usable; a write failure stops the run at that profile.
[[nodiscard]] VadivozArireResult<BuildResult> buildAndWrite();
// The same over already-read messages (the reader's order, newest first), built at `now`.
[[nodiscard]] VadivozArireResult<BuildResult> buildAndWrite(const QList<VoiceMessage> &messages, const QDateTime &now);

[[nodiscard]] VadivozArireResult<QList<VadivozArireProfileSummary>> buildSpecificProfiles(
    const QList<VoiceMessage> &usable, const QDateTime &now);
[[nodiscard]] VadivozArireResult<QList<VadivozArireProfileSummary>> buildTypeProfiles(
    const QList<VoiceMessage> &usable, const QDateTime &now);

// The one line the texting-style screen shows for a failure.
[[nodiscard]] QString userFacingError(const VadivozArireError &error);

} // namespace zarvo::VadivozArireBuilder
