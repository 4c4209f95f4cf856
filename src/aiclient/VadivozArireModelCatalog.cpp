/*
 * Builds the model choices for each vendor, either from fixed lists or from a live request. A live
 * fetch resolves the vendor's endpoint, adds that vendor's headers to a common GET request, runs
 * it, and hands a successful body to the vendor's parser. Both parsers share one walk over the
 * "data" array and differ only in which IDs they keep and how they label them. Their results pass
 * through sortModelOptions(), which drops repeated IDs and orders the rest. No state is kept
 * between calls, and failures come back as LLMResult errors.
 */
#include "aiclient/VadivozArireModelCatalog.h"

#include "aiclient/LLMHttpExchange.h"
#include "aiclient/LLMReply.h"

#include <QCollator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>

namespace zarvo::VadivozArireModelCatalog {

namespace {

constexpr int kListTimeoutMs = 30'000;

using Options = QList<VadivozArireModelOption>;

// The "data" elements of a model-list body, or none when it has no such array.
template <typename MakeOption> LLMResult<Options> options(const QByteArray &body, MakeOption make)
{
    const std::optional<nlohmann::json> root = LLMReply::parseObject(body);
    if (!root)
        return LLMResult<Options>::failure(VadivozArireLLMError::invalidResponse());
    const auto data = root->find("data");
    if (data == root->end() || !data->is_array())
        return LLMResult<Options>::failure(VadivozArireLLMError::invalidResponse());
    Options found;
    for (const nlohmann::json &element : *data) {
        if (!element.is_object())
            continue;
        const auto id = element.find("id");
        if (id == element.end() || !id->is_string())
            continue;
        if (std::optional<VadivozArireModelOption> option
            = make(QString::fromStdString(id->get<std::string>()), element))
            found.append(std::move(*option));
    }
    return LLMResult<Options>::success(sortModelOptions(found));
}

// Runs the request on the calling thread and parses only a successful reply. Timeouts and
// transport failures keep the exchange's error text; an oversized body has none to pass on.
LLMResult<Options> fetch(const LLMHttpRequest &request, LLMResult<Options> (*parse)(const QByteArray &))
{
    const LLMHttpOutcome outcome = LLMHttpExchange::run(request);
    switch (outcome.kind) {
    case LLMHttpOutcome::Kind::TimedOut:
        return LLMResult<Options>::failure(VadivozArireLLMError::timedOut(outcome.error));
    case LLMHttpOutcome::Kind::Failed:
        return LLMResult<Options>::failure(VadivozArireLLMError::transport(outcome.error));
    case LLMHttpOutcome::Kind::TooLarge:
        return LLMResult<Options>::failure(VadivozArireLLMError::invalidResponse());
    case LLMHttpOutcome::Kind::Replied:
        break;
    }
    // An HTTP reply can still carry a failure status. Its body is not a model list, so it is
    // turned away before parse sees it, and its text is not passed on.
    if (!outcome.success())
        return LLMResult<Options>::failure(VadivozArireLLMError::invalidResponse());
    return parse(outcome.body);
}

LLMHttpRequest listRequest(const QUrl &url)
{
    LLMHttpRequest request;
    request.method = "GET";
    request.url = url;
    request.idleTimeoutMs = kListTimeoutMs;
    request.maxBodyBytes = LLMReply::kMaxBodyBytes;
    return request;
}

// Result for an endpoint that could not be formed. Both fetchers return it before building a
// request, so the key is not sent.
LLMResult<Options> refusedHost()
{
    return LLMResult<Options>::failure(
        VadivozArireLLMError::transport(QStringLiteral("The model host must be an HTTPS address.")));
}

} // namespace

// The order is written by hand and bypasses sortModelOptions(), which would move gpt-5.5-pro (rank
// 0) ahead of the default gpt-5.5 (rank 1). Any provider other than Anthropic gets the second
// list.
QList<VadivozArireModelOption> voiceModelOptions(VadivozArireProvider provider)
{
    if (provider == VadivozArireProvider::Anthropic) {
        return {
            { QStringLiteral("claude-opus-4-8"), QStringLiteral("Claude Opus 4.8"),
                QStringLiteral("Quality default") },
            { QStringLiteral("claude-sonnet-4-6"), QStringLiteral("Claude Sonnet 4.6"),
                QStringLiteral("Balanced quality and cost") },
            { QStringLiteral("claude-haiku-4-5"), QStringLiteral("Claude Haiku 4.5"),
                QStringLiteral("Faster, lower cost") },
        };
    }
    return {
        { QStringLiteral("gpt-5.5"), QStringLiteral("GPT-5.5"), QStringLiteral("Quality default") },
        { QStringLiteral("gpt-5.5-pro"), QStringLiteral("GPT-5.5 pro"),
            QStringLiteral("Highest quality, slower") },
        { QStringLiteral("gpt-5.4-mini"), QStringLiteral("GPT-5.4 mini"),
            QStringLiteral("Faster, lower cost") },
    };
}

LLMResult<Options> openAIOptions(const QByteArray &body)
{
    return options(
        body, [](const QString &id, const nlohmann::json &) -> std::optional<VadivozArireModelOption> {
            if (!isOpenAITextModel(id))
                return std::nullopt;
            // The third field holds a short description in the built-in lists; a live entry has
            // none, so it repeats the ID.
            return VadivozArireModelOption { id, displayName(id), id };
        });
}

LLMResult<Options> anthropicOptions(const QByteArray &body)
{
    return options(
        body, [](const QString &id, const nlohmann::json &element) -> std::optional<VadivozArireModelOption> {
            QString label;
            const auto name = element.find("display_name");
            if (name != element.end() && name->is_string())
                label = QString::fromStdString(name->get<std::string>()).trimmed();
            // Covers a missing, non-string or blank display_name. The derived label is rougher:
            // claude-haiku-4-5 becomes "Claude Haiku 4 5".
            if (label.isEmpty())
                label = displayName(id);
            return VadivozArireModelOption { id, label, id };
        });
}

LLMResult<Options> fetchOpenAI(const QString &apiKey, const LLMVendorHosts &hosts)
{
    const std::optional<QUrl> url
        = hosts.endpoint(VadivozArireProvider::OpenAI, QStringLiteral("/v1/models"));
    if (!url)
        return refusedHost();
    LLMHttpRequest request = listRequest(*url);
    request.addHeader("Authorization", "Bearer " + apiKey.toUtf8());
    return fetch(request, &openAIOptions);
}

LLMResult<Options> fetchAnthropic(const QString &apiKey, const LLMVendorHosts &hosts)
{
    // Only one request is made and no further page is followed, so the query asks for a large
    // page.
    const std::optional<QUrl> url = hosts.endpoint(
        VadivozArireProvider::Anthropic, QStringLiteral("/v1/models"), QStringLiteral("limit=1000"));
    if (!url)
        return refusedHost();
    LLMHttpRequest request = listRequest(*url);
    request.addHeader("x-api-key", apiKey.toUtf8());
    request.addHeader("anthropic-version", "2023-06-01");
    return fetch(request, &anthropicOptions);
}

Options sortModelOptions(const Options &input)
{
    Options unique;
    QSet<QString> seen;
    for (const VadivozArireModelOption &option : input) {
        if (!seen.contains(option.id)) {
            seen.insert(option.id);
            unique.append(option);
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Ranks are computed once per option and share their index with unique. The sort therefore
    // moves indices, not options; reordering unique itself would break that pairing.
    QList<int> ranks;
    ranks.reserve(unique.size());
    std::vector<qsizetype> order(unique.size());
    for (qsizetype i = 0; i < unique.size(); ++i) {
        order[i] = i;
        ranks.append(qualityRank(unique[i].id));
    }
    // Lower rank comes first and labels settle ties; options equal in both keep the order they
    // arrived in.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (ranks[a] != ranks[b])
            return ranks[a] < ranks[b];
        return collator.compare(unique[a].label, unique[b].label) < 0;
    });
    Options sorted;
    sorted.reserve(unique.size());
    for (qsizetype i : order)
        sorted.append(unique[i]);
    return sorted;
}

// The first matching test wins, so the order of the tests is part of the ranking. For example,
// gpt-5.4-mini contains "5." and gets 1 before the "mini" test is reached, o3-mini gets 3 from its
// leading o, and claude-haiku-4-5 has no "5." and falls to 4.
int qualityRank(const QString &modelID)
{
    const QString id = modelID.toLower();
    if (id.contains(QLatin1String("opus")) || id.contains(QLatin1String("pro")))
        return 0;
    if (id.contains(QLatin1String("5.")))
        return 1;
    if (id.contains(QLatin1String("sonnet")) || id.contains(QLatin1String("gpt-5")))
        return 2;
    if (id.contains(QLatin1String("gpt-4")) || id.startsWith(QLatin1Char('o')))
        return 3;
    if (id.contains(QLatin1String("haiku")) || id.contains(QLatin1String("mini"))
        || id.contains(QLatin1String("nano")))
        return 4;
    return 5;
}

bool isOpenAITextModel(const QString &modelID)
{
    static constexpr std::array kExcluded { "image", "audio", "realtime", "transcribe", "tts", "embedding",
        "moderation", "whisper", "sora" };
    const QString id = modelID.toLower();
    // Exclusions must run before the prefix tests, because an ID such as gpt-4o-audio-preview also
    // starts with "gpt-" and would otherwise be accepted.
    for (const char *word : kExcluded) {
        if (id.contains(QLatin1String(word)))
            return false;
    }
    if (id.startsWith(QLatin1String("gpt-")) || id.startsWith(QLatin1String("chatgpt-")))
        return true;
    // An o followed by any decimal digit, as the vendor's reasoning models are named.
    static const QRegularExpression reasoning(
        QStringLiteral("^o\\d"), QRegularExpression::UseUnicodePropertiesOption);
    return reasoning.match(id).hasMatch();
}

QString displayName(const QString &modelID)
{
    QString spaced = modelID;
    spaced.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList pieces = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &piece : pieces) {
        if (piece.compare(QLatin1String("gpt"), Qt::CaseInsensitive) == 0)
            piece = QStringLiteral("GPT");
        else
            piece = piece.left(1).toUpper() + piece.mid(1);
    }
    return pieces.join(QLatin1Char(' '));
}

} // namespace zarvo::VadivozArireModelCatalog
