#pragma once

#include "aiclient/LLMVendorHosts.h"
#include "aiclient/VadivozArireLLMError.h"
#include "preferences/VadivozArireModelOption.h"
#include "preferences/VadivozArireProvider.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace zarvo {

// The models each vendor offers: a short built-in list, and the live list fetched with the
// user's key (GET /v1/models), filtered to text models, named and ordered best first. Keeps
// nothing; every fetch is independent. The fetches block the calling thread (a background
// task) for at most 30 s without data.
namespace VadivozArireModelCatalog {

// The built-in options, the vendor's quality default first.
[[nodiscard]] QList<VadivozArireModelOption> voiceModelOptions(VadivozArireProvider provider);

[[nodiscard]] LLMResult<QList<VadivozArireModelOption>> fetchOpenAI(
    const QString &apiKey, const LLMVendorHosts &hosts = {});
[[nodiscard]] LLMResult<QList<VadivozArireModelOption>> fetchAnthropic(
    const QString &apiKey, const LLMVendorHosts &hosts = {});

// The options of a 2xx model-list body; invalidResponse unless it is an object with a "data"
// array. Elements without a string "id" are skipped.
[[nodiscard]] LLMResult<QList<VadivozArireModelOption>> openAIOptions(const QByteArray &body);
[[nodiscard]] LLMResult<QList<VadivozArireModelOption>> anthropicOptions(const QByteArray &body);

// The first option of each id, sorted stably by quality rank, then by label (locale-aware,
// case-insensitive).
[[nodiscard]] QList<VadivozArireModelOption> sortModelOptions(const QList<VadivozArireModelOption> &options);
// 0 (best) to 5, on the lower-cased id.
[[nodiscard]] int qualityRank(const QString &modelID);
[[nodiscard]] bool isOpenAITextModel(const QString &modelID);
// "gpt-5.4-mini" -> "GPT 5.4 Mini".
[[nodiscard]] QString displayName(const QString &modelID);

} // namespace VadivozArireModelCatalog
} // namespace zarvo
