/*
 * Extracts the answer text or an error text from a vendor's JSON reply. Each public reader parses
 * the body afresh through parseObject and then walks it with small lookup helpers that give a null
 * pointer for a missing or wrongly typed member, so odd JSON ends in a failure or a fallback text
 * instead of an exception. The pointers lead into the parsed document, which each reader keeps in
 * a local until its result is built.
 */
#include "aiclient/LLMReply.h"

#include "core/JsonReader.h"

#include <QStringList>

namespace zarvo::LLMReply {

namespace {

// The value must already be known to be a string, since get throws on other types; callers obtain
// it from stringMember or check it first.
QString text(const nlohmann::json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// The result points into the object and is valid only while that object lives unchanged. A value
// that is not an object gives null, so callers can pass array elements without testing them.
const nlohmann::json *member(const nlohmann::json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const nlohmann::json *stringMember(const nlohmann::json &object, const char *key)
{
    const nlohmann::json *value = member(object, key);
    return value && value->is_string() ? value : nullptr;
}

const nlohmann::json *arrayMember(const nlohmann::json &object, const char *key)
{
    const nlohmann::json *value = member(object, key);
    return value && value->is_array() ? value : nullptr;
}

// Every string "text" of every "output" item's "content" array, in order.
QStringList outputTexts(const nlohmann::json &output)
{
    QStringList parts;
    for (const nlohmann::json &item : output) {
        const nlohmann::json *content = arrayMember(item, "content");
        // Output items without a content array are skipped rather than failing the whole reply.
        if (!content)
            continue;
        for (const nlohmann::json &part : *content) {
            if (const nlohmann::json *t = stringMember(part, "text"))
                parts.append(text(*t));
        }
    }
    return parts;
}

} // namespace

// The size cap is the one LLMRequestClient sets for the download, so a body that arrived whole is
// not refused here for its size.
std::optional<nlohmann::json> parseObject(const QByteArray &body)
{
    JsonCaps caps;
    caps.maxBytes = kMaxBodyBytes;
    caps.requireObject = true;
    JsonReadResult parsed = JsonReader::parse(body, caps);
    if (!parsed)
        return std::nullopt;
    // Moves the document out, sparing a deep copy of a reply that may be megabytes long.
    return std::move(*parsed.value);
}

LLMResult<QString> anthropicText(const QByteArray &body)
{
    const std::optional<nlohmann::json> root = parseObject(body);
    const nlohmann::json *content = root ? arrayMember(*root, "content") : nullptr;
    if (!content)
        return LLMResult<QString>::failure(VadivozArireLLMError::invalidResponse());
    QStringList parts;
    // Tracks whether a text block was seen, not whether it held anything: a single block with an
    // empty text succeeds with an empty string, while an array without text blocks fails.
    bool any = false;
    for (const nlohmann::json &block : *content) {
        const nlohmann::json *type = stringMember(block, "type");
        const nlohmann::json *t = stringMember(block, "text");
        // Both conditions count: a block of another type is left out even if it has a "text". Two
        // text blocks "A" and "B" around such a block give "A\nB".
        if (type && type->get<std::string>() == "text" && t) {
            parts.append(text(*t));
            any = true;
        }
    }
    if (!any)
        return LLMResult<QString>::failure(VadivozArireLLMError::invalidResponse());
    return LLMResult<QString>::success(parts.join(QLatin1Char('\n')));
}

LLMResult<QString> openAIText(const QByteArray &body)
{
    const std::optional<nlohmann::json> root = parseObject(body);
    if (!root)
        return LLMResult<QString>::failure(VadivozArireLLMError::invalidResponse());
    // An empty "output_text" does not end the search; the "output" items may still hold the text.
    if (const nlohmann::json *outputText = stringMember(*root, "output_text");
        outputText && !outputText->get_ref<const std::string &>().empty())
        return LLMResult<QString>::success(text(*outputText));
    const nlohmann::json *output = arrayMember(*root, "output");
    const QStringList parts = output ? outputTexts(*output) : QStringList();
    if (parts.isEmpty())
        return LLMResult<QString>::failure(VadivozArireLLMError::invalidResponse());
    return LLMResult<QString>::success(parts.join(QLatin1Char('\n')));
}

// With an error of type "rate_limit_error" and message "Slow down", Claude and 429 give "Claude:
// HTTP 429: rate_limit_error: Slow down". A missing type or message just drops its piece.
QString errorMessage(const QByteArray &body, const QString &providerName, int statusCode)
{
    const std::optional<nlohmann::json> root = parseObject(body);
    const nlohmann::json *error = root ? member(*root, "error") : nullptr;
    if (!error || !error->is_object())
        return QStringLiteral("%1 returned HTTP %2.").arg(providerName).arg(statusCode);
    QStringList pieces { providerName, QStringLiteral("HTTP %1").arg(statusCode) };
    if (const nlohmann::json *type = stringMember(*error, "type"))
        pieces.append(text(*type));
    if (const nlohmann::json *message = stringMember(*error, "message"))
        pieces.append(text(*message));
    return pieces.join(QStringLiteral(": "));
}

// Unlike anthropicText, an empty content array or one without texts succeeds with an empty string,
// so callers must be ready for an empty answer.
LLMResult<QString> plainAnthropicText(const QByteArray &body)
{
    const std::optional<nlohmann::json> root = parseObject(body);
    const nlohmann::json *content = root ? arrayMember(*root, "content") : nullptr;
    if (!content)
        return LLMResult<QString>::failure(VadivozArireLLMError::invalidResponse());
    QString joined;
    for (const nlohmann::json &block : *content) {
        if (const nlohmann::json *t = stringMember(block, "text"))
            joined += text(*t);
    }
    return LLMResult<QString>::success(joined);
}

LLMResult<QString> plainOpenAIText(const QByteArray &body)
{
    const std::optional<nlohmann::json> root = parseObject(body);
    if (!root)
        return LLMResult<QString>::failure(VadivozArireLLMError::invalidResponse());
    // Being a string is enough here, so an empty "output_text" is returned as the answer and
    // "output" is not looked at.
    if (const nlohmann::json *outputText = stringMember(*root, "output_text"))
        return LLMResult<QString>::success(text(*outputText));
    const nlohmann::json *output = arrayMember(*root, "output");
    if (!output)
        return LLMResult<QString>::failure(VadivozArireLLMError::invalidResponse());
    // An "output" array without any text gives an empty success, where openAIText would fail.
    return LLMResult<QString>::success(outputTexts(*output).join(QString()));
}

QString plainErrorMessage(const QByteArray &body, bool anthropic)
{
    const std::optional<nlohmann::json> root = parseObject(body);
    const nlohmann::json *error = root ? member(*root, "error") : nullptr;
    // If "error" is itself a string or has no string "message", the lookup gives null and the
    // fixed sentence below is used.
    if (error) {
        if (const nlohmann::json *message = stringMember(*error, "message"))
            return text(*message);
    }
    return anthropic ? QStringLiteral("Claude request failed.") : QStringLiteral("ChatGPT request failed.");
}

} // namespace zarvo::LLMReply
