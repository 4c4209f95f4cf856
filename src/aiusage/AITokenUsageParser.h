#pragma once

#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// The token counts a vendor reports under "usage" in its reply: "input_tokens" or else
// "prompt_tokens", "output_tokens" or else "completion_tokens"; each count on its own. Pure.
namespace AITokenUsageParser {

struct Tokens {
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;

    bool operator==(const Tokens &) const = default;
};

[[nodiscard]] Tokens tokens(const nlohmann::json &responseRoot);

// A JSON number as a signed 64-bit count: integers as they are, finite doubles in range
// truncated toward zero; anything else (text, boolean, null, NaN, out of range) is none.
[[nodiscard]] std::optional<qint64> intValue(const nlohmann::json *value);

} // namespace AITokenUsageParser
} // namespace zarvo
