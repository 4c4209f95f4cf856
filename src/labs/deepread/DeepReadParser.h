#pragma once

#include "labs/deepread/DeepReadError.h"
#include "labs/deepread/DeepReadInsights.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// Reads the model's reply into the four insights. Prose or code fences around the object are
// tolerated: only the span from the first "{" to the last "}" is parsed. Pure.
namespace DeepReadParser {

// The insights, stamped with `modelID` and `generatedAt`; invalidResponse when there is no
// object or a part is missing.
[[nodiscard]] DeepReadResult<DeepReadInsights> parse(
    const QString &reply, const QString &modelID, const QDateTime &generatedAt);

// The JSON object spanning the first "{" to the last "}"; none otherwise.
[[nodiscard]] std::optional<nlohmann::json> jsonObject(const QString &reply);
// A string trimmed of white space and line breaks; none when not a string or blank.
[[nodiscard]] std::optional<QString> cleanString(const nlohmann::json *value);
// A finite number from a JSON number or a string in C strtod syntax; none for booleans and
// everything else.
[[nodiscard]] std::optional<double> number(const nlohmann::json *value);

} // namespace DeepReadParser
} // namespace zarvo
