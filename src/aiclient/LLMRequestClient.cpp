/*
 * Builds one vendor request, runs it, and turns its outcome into the reply text or an error. The
 * steps in send run strictly in order: check the host, fill in headers and body, block on the
 * exchange, sort out failures, report usage, read the text. The feature profile decides the limits
 * and which pair of LLMReply readers applies, while the provider decides the path, the key header
 * and the body's shape.
 */
#include "aiclient/LLMRequestClient.h"

#include "aiclient/LLMHttpExchange.h"
#include "aiclient/LLMReply.h"
#include "aiclient/LLMUsageReporting.h"

namespace zarvo {

namespace {

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

QByteArray LLMRequestClient::anthropicRequestBody(
    const QString &modelID, int maxTokens, const QString &systemText, const QString &prompt)
{
    // In these nested braces a list of pairs that each start with a string becomes a JSON object;
    // json::array states outright that "messages" is an array, though it has one element.
    const nlohmann::json body = {
        { "model", utf8(modelID) },
        { "max_tokens", maxTokens },
        { "system", utf8(systemText) },
        { "messages", nlohmann::json::array({ { { "role", "user" }, { "content", utf8(prompt) } } }) },
    };
    // -1 gives compact output and false leaves non-ASCII characters as UTF-8. The replace handler
    // puts U+FFFD in place of invalid UTF-8, where the default handler would throw.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QByteArray LLMRequestClient::openAIRequestBody(const QString &modelID, const QString &systemText,
    const QString &prompt, std::optional<int> maxOutputTokens)
{
    nlohmann::json body = {
        { "model", utf8(modelID) },
        { "input",
            nlohmann::json::array({
                { { "role", "developer" }, { "content", utf8(systemText) } },
                { { "role", "user" }, { "content", utf8(prompt) } },
            }) },
    };
    // Without a limit the member is left out altogether, not sent as null or 0.
    if (maxOutputTokens)
        body["max_output_tokens"] = *maxOutputTokens;
    return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

LLMResult<QString> LLMRequestClient::send(const QString &prompt, std::optional<int> maxTokens) const
{
    const bool anthropic = provider == VadivozArireProvider::Anthropic;
    // Resolved before the key is put into any header, so a refused base address ends the call with
    // nothing sent.
    const std::optional<QUrl> url = hosts.endpoint(
        provider, anthropic ? QStringLiteral("/v1/messages") : QStringLiteral("/v1/responses"));
    if (!url)
        return LLMResult<QString>::failure(
            VadivozArireLLMError::transport(QStringLiteral("The model host must be an HTTPS address.")));

    LLMHttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.idleTimeoutMs = feature.requestTimeoutMs;
    request.totalTimeoutMs = feature.totalTimeoutMs;
    // Download and parser share this cap, so a body the exchange returns also fits parseObject.
    request.maxBodyBytes = LLMReply::kMaxBodyBytes;
    request.addHeader("Content-Type", "application/json");
    if (anthropic) {
        request.addHeader("x-api-key", apiKey.toUtf8());
        request.addHeader("anthropic-version", "2023-06-01");
        // This body always carries a limit, even for a feature whose OpenAI limit is optional: the
        // caller's own or else the profile's default.
        request.body = anthropicRequestBody(
            modelID, maxTokens.value_or(feature.defaultMaxTokens), feature.systemText, prompt);
    } else {
        request.addHeader("Authorization", "Bearer " + apiKey.toUtf8());
        // A limit of 800 from the caller is sent as 800. Without one, DontGhost falls back to its
        // 2500, and TextingStyle, whose flag is set, sends none.
        const std::optional<int> limit = maxTokens
            ? maxTokens
            : (feature.openAILimitOptional ? std::nullopt : std::optional(feature.defaultMaxTokens));
        request.body = openAIRequestBody(modelID, feature.systemText, prompt, limit);
    }

    const LLMHttpOutcome outcome = LLMHttpExchange::run(request);
    switch (outcome.kind) {
    case LLMHttpOutcome::Kind::TimedOut:
        return LLMResult<QString>::failure(VadivozArireLLMError::timedOut(outcome.error));
    // The oversized body was dropped, so there is nothing to read; it counts as an unusable reply,
    // not as a transport failure.
    case LLMHttpOutcome::Kind::TooLarge:
        return LLMResult<QString>::failure(VadivozArireLLMError::invalidResponse());
    case LLMHttpOutcome::Kind::Failed:
        // No reply at all (no connection, a refused or broken one): the system's own words say
        // why, for every feature; the vendor's fallback texts are for replies that say nothing.
        return LLMResult<QString>::failure(VadivozArireLLMError::transport(outcome.error));
    case LLMHttpOutcome::Kind::Replied:
        break;
    }

    // Takes in every status outside 200 to 299, redirects included, since the exchange does not
    // follow them.
    if (!outcome.success()) {
        const QString text = feature.strictReplies
            ? LLMReply::errorMessage(
                outcome.body, anthropic ? QStringLiteral("Claude") : QStringLiteral("OpenAI"), outcome.status)
            : LLMReply::plainErrorMessage(outcome.body, anthropic);
        return LLMResult<QString>::failure(VadivozArireLLMError::apiError(text));
    }

    // Comes before the text is read so that an answered call is reported even if its text then
    // proves unusable. A body that is no JSON object is not reported, and the readers below fail
    // on it too.
    if (usage) {
        if (const std::optional<nlohmann::json> root = LLMReply::parseObject(outcome.body)) {
            // The plain Anthropic form counts a reply only when it carries its "content" array.
            const auto content = root->find("content");
            // With strict replies, or from OpenAI, any JSON object counts; only a plain Anthropic
            // reply must have the array, which is also what plainAnthropicText requires to
            // succeed.
            const bool counted
                = feature.strictReplies || !anthropic || (content != root->end() && content->is_array());
            if (counted)
                usage->reportAnswered(feature.lab, provider, modelID, *root, runID);
        }
    }

    if (feature.strictReplies)
        return anthropic ? LLMReply::anthropicText(outcome.body) : LLMReply::openAIText(outcome.body);
    return anthropic ? LLMReply::plainAnthropicText(outcome.body) : LLMReply::plainOpenAIText(outcome.body);
}

} // namespace zarvo
