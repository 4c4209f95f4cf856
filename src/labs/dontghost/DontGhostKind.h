#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Which kind of nudge a thread is: the other person wrote last and the user owes a reply, or
// the user wrote last (or both went quiet) and a check-in would be natural.
enum class DontGhostKind { OwedReply, FollowUp };

// "owedReply" or "followUp": what the cache file stores.
QString toString(DontGhostKind kind);
// Exactly one of the two raw values; anything else is none.
std::optional<DontGhostKind> dontGhostKindFromString(const QString &raw);
// "owed_reply" or "follow_up": the word of the model's request.
QString promptWord(DontGhostKind kind);

} // namespace zarvo
