#pragma once

#include "aiclient/VadivozArireLLMError.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// Reading the vendors' replies. Two forms exist: the texting style's (strict about which blocks
// carry text, parts joined by a line feed, error texts naming the status) and the plain form of
// the other AI features (every text joined with nothing between, the vendor's own message as
// the error text). Pure; bodies are parsed with an 8 MiB and depth cap.
namespace LLMReply {

inline constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;

// The body as a JSON object; none when it is not JSON, not an object or over the caps.
[[nodiscard]] std::optional<nlohmann::json> parseObject(const QByteArray &body);

// Texting style, Anthropic: the "text" of every "content" block whose "type" is "text", joined
// by "\n"; invalidResponse when there is none.
[[nodiscard]] LLMResult<QString> anthropicText(const QByteArray &body);
// Texting style, OpenAI: a non-empty "output_text", else every string "text" of every "output"
// item's "content", joined by "\n"; invalidResponse when there is none.
[[nodiscard]] LLMResult<QString> openAIText(const QByteArray &body);
// Texting style, a non-2xx reply: "<vendor>: HTTP <status>[: <type>][: <message>]" from the
// reply's "error" object, else "<vendor> returned HTTP <status>.".
[[nodiscard]] QString errorMessage(const QByteArray &body, const QString &providerName, int statusCode);

// The other features, Anthropic: the "text" of every "content" element, whatever its type,
// joined with nothing between; invalidResponse without a "content" array.
[[nodiscard]] LLMResult<QString> plainAnthropicText(const QByteArray &body);
// The other features, OpenAI: "output_text" when it is a string (even empty), else every
// "text" of every "output" item's "content", joined with nothing between; invalidResponse
// without an "output" array.
[[nodiscard]] LLMResult<QString> plainOpenAIText(const QByteArray &body);
// The other features, any reply that is not a 2xx: the reply's "error"."message", else
// "Claude request failed." or "ChatGPT request failed.".
[[nodiscard]] QString plainErrorMessage(const QByteArray &body, bool anthropic);

} // namespace LLMReply
} // namespace zarvo
