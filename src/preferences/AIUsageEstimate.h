#pragma once

#include "preferences/AILab.h"
#include "preferences/EQContextDepth.h"
#include "preferences/VadivozArireProvider.h"

#include <QString>
#include <optional>

namespace zarvo {

// Prices by model family and what one run of each AI lab typically costs. Pure.
namespace AIUsageEstimate {

struct Pricing {
    double inputPerMillion = 0; // USD per million input tokens
    double outputPerMillion = 0; // USD per million output tokens

    bool operator==(const Pricing &) const = default;
};

struct TokenEstimate {
    int inputTokens = 0;
    int outputTokens = 0;
};

struct CheaperAlternative {
    QString modelID;
    int savingsPct = 0;

    bool operator==(const CheaperAlternative &) const = default;
};

// The family price of a model: the id, lower-cased, is tested for each fragment of its vendor
// in order (Anthropic: haiku, sonnet, opus; OpenAI: mini, pro, gpt-5); the first match wins.
[[nodiscard]] std::optional<Pricing> pricing(VadivozArireProvider provider, const QString &modelID);

// The typical tokens of one run of a lab, and the word its cost label ends with.
[[nodiscard]] TokenEstimate tokens(AILab lab);
[[nodiscard]] TokenEstimate eqTokens(EQContextDepth depth);
[[nodiscard]] QString unit(AILab lab);

// USD of one run; none for a model without a price.
[[nodiscard]] std::optional<double> estimatedCost(
    AILab lab, VadivozArireProvider provider, const QString &modelID);

// "Est. $1.89-$3.65 per regeneration", "Est. <$0.01 per read", "Est. varies by model per scan".
[[nodiscard]] QString label(AILab lab, VadivozArireProvider provider, const QString &modelID);
// "Estimated cost: $1.16-$2.23" for one reflection report of the given depth.
[[nodiscard]] QString eqLabel(VadivozArireProvider provider, const QString &modelID, EQContextDepth depth);

// The lab's default model when it is cheaper than the current one, with the saving in whole
// percent; none when the current model is the default (any letter case), either has no price,
// or the default is not cheaper.
[[nodiscard]] std::optional<CheaperAlternative> cheaperAlternative(
    AILab lab, VadivozArireProvider provider, const QString &currentModelID);

} // namespace AIUsageEstimate
} // namespace zarvo
