#pragma once

#include "aiclient/VadivozArireLLMError.h"
#include "textingstyle/VadivozArireProfile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

struct VadivozArireLLMClient;

// What the language model is sent to turn profiles into style guides: the requests' grouping,
// the prompt and the privacy-scrubbed entry of each profile. No message text is ever part of
// it; names go out only as pseudonyms unless identity hints are on, and then only labels that
// do not look like handles.
namespace VadivozArireGuideGeneration {

inline constexpr int kMaxProfilesSent = 18;

struct Chunk {
    QList<VadivozArireProfile> payload;
    QStringList targets;
    bool operator==(const Chunk &) const = default;
};

// The base profile alone first (target "base"), then the others in groups of `chunkSize`,
// each sent with the base as reference. Only the first 18 profiles count.
[[nodiscard]] QList<Chunk> generationChunks(const QList<VadivozArireProfile> &profiles, int chunkSize);

[[nodiscard]] QString scrubbedDisplayName(const VadivozArireProfile &profile, int index);
[[nodiscard]] std::optional<QString> identityHint(const VadivozArireProfile &profile);
[[nodiscard]] nlohmann::json profilePayload(const VadivozArireProfile &profile, int index, bool includeIdentityHints);
[[nodiscard]] QString prompt(
    const QList<VadivozArireProfile> &payload, const QStringList &targetProfileIDs, bool includeIdentityHints);

// Sends one prompt and gives the reply text; the client's form picks the vendor and limit.
using PromptSender = std::function<LLMResult<QString>(const QString &prompt)>;
// (chunk number from 1, chunk count), called before each request.
using Progress = std::function<void(int chunk, int count)>;

// The guides of every chunk, one request at a time, never retried: the first failed request
// or unusable reply ends the run (noGuides for a reply without guides, and for no chunks).
[[nodiscard]] LLMResult<QHash<QString, QString>> generateGuides(const QList<VadivozArireProfile> &profiles,
    int chunkSize, bool includeIdentityHints, const PromptSender &send, const Progress &progress);

// The sender of a generation request through `client`: 5000 output tokens with Anthropic,
// 3500 with OpenAI.
[[nodiscard]] PromptSender generationSender(const VadivozArireLLMClient &client);

} // namespace VadivozArireGuideGeneration
} // namespace zarvo
