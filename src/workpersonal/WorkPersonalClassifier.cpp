/*
 * Sends a prompt to the selected model and turns reply text into label decisions. request() gives
 * back either the raw text or an error; parsePeople() takes such text, cuts out the JSON object
 * and checks it. A wrong overall shape fails the whole reply, while an entry with an unusable key
 * or label is merely left out.
 */
#include "workpersonal/WorkPersonalClassifier.h"

#include "aiclient/LLMFeatureProfile.h"
#include "aiclient/LLMRequestClient.h"
#include "aiclient/LLMUsageReporting.h"
#include "aiusage/AIUsageReporter.h"
#include "core/JsonReader.h"

namespace zarvo::WorkPersonalClassifier {

namespace {

// Hands every answered request to the usage ledger, priced, on the main thread.
class UsageForwarder final : public LLMUsageReporting {
public:
    explicit UsageForwarder(AIUsageRecording *recorder)
        : m_recorder(recorder)
    {
    }
    void reportAnswered(AILab lab, VadivozArireProvider provider, const QString &modelID,
        const nlohmann::json &responseRoot, const std::optional<QUuid> &runID) override
    {
        AIUsageReporter::report(m_recorder, lab, provider, modelID, responseRoot, runID, AIUsageStatus::Ok);
    }

private:
    // Borrowed: this class does not delete it, so the recorder must outlive the request.
    AIUsageRecording *m_recorder;
};

constexpr int kMaxTokens = 4000;

} // namespace

Reply request(const QString &prompt, const LabModelSelection &selection, AIUsageRecording *recorder,
    const std::optional<QUuid> &runID, const LLMVendorHosts &hosts)
{
    // Declared before the client, which holds a pointer to it, so it is destroyed after the
    // client.
    UsageForwarder usage(recorder);
    LLMRequestClient client;
    client.feature = LLMFeatureProfile::forLab(AILab::WorkPersonal);
    client.provider = selection.provider;
    client.apiKey = selection.apiKey;
    client.modelID = selection.modelID;
    // Without a recorder the client gets no reporter at all, so the forwarder never passes on a
    // null one.
    client.usage = recorder ? &usage : nullptr;
    client.runID = runID;
    client.hosts = hosts;

    LLMResult<QString> reply = client.send(prompt, kMaxTokens);
    if (reply.ok())
        return std::move(*reply.value);
    // Reading the error relies on a result that is not ok() carrying one.
    const VadivozArireLLMError &error = *reply.error;
    // API errors keep their own category, while timeouts and transport errors share failed().
    // Other kinds become invalidResponse(), which drops their message.
    switch (error.kind) {
    case VadivozArireLLMError::Kind::ApiError:
        return WorkPersonalClassifierError::api(error.message);
    case VadivozArireLLMError::Kind::TimedOut:
        return WorkPersonalClassifierError::failed(
            error.message.isEmpty() ? QStringLiteral("The request timed out.") : error.message);
    case VadivozArireLLMError::Kind::Transport:
        return WorkPersonalClassifierError::failed(error.message);
    default:
        return WorkPersonalClassifierError::invalidResponse();
    }
}

QString extractJSONObject(const QString &text)
{
    // Models may wrap the JSON in prose or a code fence. The cut runs from the first opening to
    // the last closing brace: in "x{}y" these are 1 and 2, so two characters are kept. Without
    // such a pair the trimmed text is returned and parsing decides.
    const QString trimmed = text.trimmed();
    const qsizetype first = trimmed.indexOf(QLatin1Char('{'));
    const qsizetype last = trimmed.lastIndexOf(QLatin1Char('}'));
    if (first >= 0 && last > first)
        return trimmed.mid(first, last - first + 1);
    return trimmed;
}

Decisions parsePeople(const QString &text)
{
    const JsonReadResult read = JsonReader::parse(extractJSONObject(text).toUtf8());
    if (!read) {
        // Only a syntax error passes on the parser's message; other read errors are reported as an
        // invalid response.
        if (read.error->kind == JsonReadErrorKind::SyntaxError)
            return WorkPersonalClassifierError::failed(read.error->message);
        return WorkPersonalClassifierError::invalidResponse();
    }
    const nlohmann::json &root = *read.value;
    if (!root.is_object())
        return WorkPersonalClassifierError::invalidResponse();
    const auto people = root.find("people");
    if (people == root.end() || !people->is_array())
        return WorkPersonalClassifierError::invalidResponse();
    // Checked in a pass of its own, so one entry that is not an object rejects the reply before
    // decisions are built.
    for (const nlohmann::json &item : *people) {
        if (!item.is_object())
            return WorkPersonalClassifierError::invalidResponse();
    }
    QList<WorkPersonalAIFirstPass::PersonDecision> decisions;
    for (const nlohmann::json &item : *people) {
        const auto key = item.find("key");
        const auto label = item.find("label");
        // From here on a bad entry costs only itself, and the remaining people are still
        // classified.
        if (key == item.end() || !key->is_string() || label == item.end() || !label->is_string())
            continue;
        const std::optional<WorkPersonalLabel> parsed
            = workPersonalLabelFromString(QString::fromStdString(label->get<std::string>()));
        if (!parsed)
            continue;
        WorkPersonalAIFirstPass::PersonDecision decision;
        decision.personKey = QString::fromStdString(key->get<std::string>());
        decision.label = *parsed;
        const auto confidence = item.find("confidence");
        // A missing confidence, or one sent as a string such as "0.9", counts as 0.
        // WorkPersonalAIFirstPass::partition() then suggests the label instead of applying it.
        decision.confidence = confidence != item.end() && confidence->is_number() ? confidence->get<double>() : 0.0;
        const auto reason = item.find("reason");
        if (reason != item.end() && reason->is_string())
            decision.reason = QString::fromStdString(reason->get<std::string>());
        decisions.append(std::move(decision));
    }
    return decisions;
}

} // namespace zarvo::WorkPersonalClassifier
