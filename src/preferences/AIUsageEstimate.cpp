/*
 * Estimates what one run of an AI lab costs in US dollars and words it as a price range. A model
 * id is matched to a family price, the price is applied to fixed token counts for the lab or the
 * report depth, and the sum is formatted. A model without a price travels through as an empty
 * optional and ends as "varies by model". The same sums tell whether the lab's default model would
 * save money. Nothing is stored between calls.
 */
#include "preferences/AIUsageEstimate.h"

#include "preferences/LabModelPreferences.h"

#include <algorithm>
#include <cmath>

namespace zarvo::AIUsageEstimate {

namespace {

struct FamilyPrice {
    const char *fragment;
    Pricing price;
};

constexpr FamilyPrice kAnthropicPrices[] = {
    { "haiku", { 0.80, 4.00 } },
    { "sonnet", { 3.00, 15.00 } },
    { "opus", { 15.00, 75.00 } },
};

// "mini" has to stand before "gpt-5": "gpt-5-mini" contains both, and the first row found sets the
// price, here 0.25 and 2.00 instead of 5.00 and 30.00.
constexpr FamilyPrice kOpenAIPrices[] = {
    { "mini", { 0.25, 2.00 } },
    { "pro", { 30.00, 180.00 } },
    { "gpt-5", { 5.00, 30.00 } },
};

double cost(const TokenEstimate &tokens, const Pricing &price)
{
    return double(tokens.inputTokens) / 1'000'000.0 * price.inputPerMillion
        + double(tokens.outputTokens) / 1'000'000.0 * price.outputPerMillion;
}

// An estimate of 0.54 gives 0.378 and 0.729, shown as "$0.38-$0.73".
QString range(std::optional<double> estimate)
{
    if (!estimate)
        return QStringLiteral("varies by model");
    if (*estimate < 0.01)
        return QStringLiteral("<$0.01");
    const double low = std::max(0.7 * *estimate, 0.01);
    const double high = std::max(low, 1.35 * *estimate);
    return QString::asprintf("$%.2f-$%.2f", low, high);
}

} // namespace

std::optional<Pricing> pricing(VadivozArireProvider provider, const QString &modelID)
{
    const QString lowered = modelID.toLower();
    const auto find = [&](const auto &table) -> std::optional<Pricing> {
        for (const FamilyPrice &row : table) {
            if (lowered.contains(QLatin1String(row.fragment)))
                return row.price;
        }
        return std::nullopt;
    };
    return provider == VadivozArireProvider::Anthropic ? find(kAnthropicPrices) : find(kOpenAIPrices);
}

TokenEstimate tokens(AILab lab)
{
    switch (lab) {
    case AILab::TextingStyle:
        return { 120000, 12000 };
    case AILab::DontGhost:
        return { 80000, 6000 };
    case AILab::Eq:
        return { 90000, 3000 };
    case AILab::WorkPersonal:
        return { 50000, 4000 };
    case AILab::DeepRead:
        return { 9000, 1200 };
    }
    return { 0, 0 };
}

// The input size depends on the chosen depth, so eqLabel takes its counts from here, while label
// uses the single Eq figure from tokens().
TokenEstimate eqTokens(EQContextDepth depth)
{
    switch (depth) {
    case EQContextDepth::Recent:
        return { 35000, 3000 };
    case EQContextDepth::PastYear:
        return { 80000, 3000 };
    case EQContextDepth::ThreadArc:
        return { 95000, 3000 };
    }
    return { 0, 3000 };
}

QString unit(AILab lab)
{
    switch (lab) {
    case AILab::TextingStyle:
        return QStringLiteral("per regeneration");
    case AILab::DontGhost:
        return QStringLiteral("per scan");
    case AILab::Eq:
        return QStringLiteral("per report");
    case AILab::WorkPersonal:
        return QStringLiteral("per classification run");
    case AILab::DeepRead:
        return QStringLiteral("per read");
    }
    return {};
}

std::optional<double> estimatedCost(AILab lab, VadivozArireProvider provider, const QString &modelID)
{
    const std::optional<Pricing> price = pricing(provider, modelID);
    if (!price)
        return std::nullopt;
    // TextingStyle on a sonnet model: 0.12 x 3.00 + 0.012 x 15.00 = 0.54 USD.
    return cost(tokens(lab), *price);
}

QString label(AILab lab, VadivozArireProvider provider, const QString &modelID)
{
    return QStringLiteral("Est. ") + range(estimatedCost(lab, provider, modelID)) + QLatin1Char(' ')
        + unit(lab);
}

QString eqLabel(VadivozArireProvider provider, const QString &modelID, EQContextDepth depth)
{
    const std::optional<Pricing> price = pricing(provider, modelID);
    return QStringLiteral("Estimated cost: ")
        + range(price ? std::optional<double>(cost(eqTokens(depth), *price)) : std::nullopt);
}

std::optional<CheaperAlternative> cheaperAlternative(
    AILab lab, VadivozArireProvider provider, const QString &currentModelID)
{
    const QString candidate = LabModelPreferences::defaultModelID(lab, provider);
    if (candidate.compare(currentModelID, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const std::optional<double> current = estimatedCost(lab, provider, currentModelID);
    const std::optional<double> cheaper = estimatedCost(lab, provider, candidate);
    // A current cost of zero has to leave here, as it is the divisor of the percentage below.
    if (!current || !cheaper || !(*current > 0) || !(*current > *cheaper))
        return std::nullopt;
    // From 0.54 down to 0.144 the saving is 73.3 percent, given as 73. A saving below half a
    // percent rounds to 0 and is not offered.
    const long pct = std::lround((*current - *cheaper) / *current * 100.0);
    if (pct <= 0)
        return std::nullopt;
    return CheaperAlternative { candidate, int(pct) };
}

} // namespace zarvo::AIUsageEstimate
