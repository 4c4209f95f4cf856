#pragma once

#include "aiclient/LLMVendorHosts.h"
#include "preferences/LabModelPreferences.h"
#include "workpersonal/WorkPersonalAIFirstPass.h"
#include "workpersonal/WorkPersonalClassifierError.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <variant>

namespace zarvo {

class AIUsageRecording;

// The AI first pass's own client of the shared language-model request: one request with the
// user's key (4000 output tokens, 120 s, no retry) and the strict reading of its reply.
namespace WorkPersonalClassifier {

using Decisions = std::variant<QList<WorkPersonalAIFirstPass::PersonDecision>, WorkPersonalClassifierError>;
using Reply = std::variant<QString, WorkPersonalClassifierError>;

// The reply text of one request. Blocks the calling thread (a worker, never the main thread).
// Usage of an answered reply goes to the recorder, priced, on the main thread.
[[nodiscard]] Reply request(const QString &prompt, const LabModelSelection &selection,
    AIUsageRecording *recorder, const std::optional<QUuid> &runID, const LLMVendorHosts &hosts);

// Trimmed; from the first "{" to the last "}" when both are there in that order, else the
// trimmed text unchanged.
[[nodiscard]] QString extractJSONObject(const QString &text);

// The decisions of the reply, in reply order: items with a string key and a label that is
// exactly one of the seven raw values; a missing confidence is 0, a missing reason none.
[[nodiscard]] Decisions parsePeople(const QString &text);

} // namespace WorkPersonalClassifier
} // namespace zarvo
