#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// How the cost of a usage event was arrived at. The raw values are stored in ai-usage.json.
enum class AICostBasis {
    Exact, // "exact": both token counts reported and the model has a price
    Estimated, // "estimated": priced from the feature's typical token counts
    UnknownPrice, // "unknown_price": the model has no price, no cost stored
};

QString toString(AICostBasis basis);
std::optional<AICostBasis> aiCostBasisFromString(const QString &raw);

} // namespace zarvo
