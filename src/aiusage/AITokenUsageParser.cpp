/*
 * Pulls the token counts out of a reply that has already been parsed as JSON. tokens() finds the
 * usage object and tries two names for each count, while intValue() decides which JSON numbers are
 * usable. A reply of an unexpected shape leads to empty counts, not to an error.
 */
#include "aiusage/AITokenUsageParser.h"

#include <cmath>
#include <limits>

namespace zarvo::AITokenUsageParser {

namespace {

// The pointer refers into the object passed in and is valid only while that object lives
// unchanged.
const nlohmann::json *member(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

std::optional<qint64> intValue(const nlohmann::json *value)
{
    if (!value)
        return std::nullopt;
    // The library's is_number_integer() is also true for unsigned numbers, so the second test
    // leaves only signed ones here.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // -2^63 is representable; 2^63 is not a valid qint64.
        constexpr double kLimit = 9223372036854775808.0;
        // The check must precede the cast, because converting an out-of-range double to an integer
        // is undefined. The upper bound is exclusive, the lower one inclusive.
        if (!std::isfinite(d) || d < -kLimit || d >= kLimit)
            return std::nullopt;
        return qint64(std::trunc(d));
    }
    return std::nullopt;
}

Tokens tokens(const nlohmann::json &responseRoot)
{
    if (!responseRoot.is_object())
        return {};
    const nlohmann::json *usage = member(responseRoot, "usage");
    if (!usage || !usage->is_object())
        return {};
    Tokens result;
    result.inputTokens = intValue(member(*usage, "input_tokens"));
    // The second name is also tried when the first is present but unusable, such as a count sent
    // as text.
    if (!result.inputTokens)
        result.inputTokens = intValue(member(*usage, "prompt_tokens"));
    result.outputTokens = intValue(member(*usage, "output_tokens"));
    if (!result.outputTokens)
        result.outputTokens = intValue(member(*usage, "completion_tokens"));
    return result;
}

} // namespace zarvo::AITokenUsageParser
