/*
 * Turns a batch of threads into one prompt, sends it, and joins the model's verdicts back onto the
 * suggestions that were passed in. The prompt is a fixed instruction text followed by a JSON
 * array, and the thread id written into that array is the key by which the reply is matched. A
 * failed request or an unreadable reply ends the call with an error. Otherwise a suggestion
 * survives only if a verdict for its id says so, and the survivors are copies carrying the model's
 * reason and confidence.
 */
#include "labs/dontghost/DontGhostLLMClient.h"

#include "aiclient/LLMFeatureProfile.h"
#include "aiclient/LLMRequestClient.h"
#include "aiclient/LLMUsageReporting.h"
#include "aiusage/AIUsageReporter.h"
#include "labs/dontghost/DontGhostDateText.h"
#include "labs/dontghost/DontGhostLLMResponseParser.h"

#include <QHash>

namespace zarvo {

namespace {

// Hands every answered request to the usage ledger, priced, on the main thread.
class UsageForwarder final : public LLMUsageReporting {
public:
    explicit UsageForwarder(AIUsageRecording *recorder)
        : m_recorder(recorder)
    {
    }
    // The status is fixed to Ok because it describes the request, not the verdicts: this runs
    // during the send, before classifyBatch has tried to parse the reply.
    void reportAnswered(AILab lab, VadivozArireProvider provider, const QString &modelID,
        const nlohmann::json &responseRoot, const std::optional<QUuid> &runID) override
    {
        AIUsageReporter::report(m_recorder, lab, provider, modelID, responseRoot, runID, AIUsageStatus::Ok);
    }

private:
    // Borrowed, not owned. classifyBatch attaches the forwarder only when it has a recorder, so
    // this is not null when a report arrives.
    AIUsageRecording *m_recorder;
};

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Timeouts and transport failures share one error kind, and an empty message is replaced so that
// the error still carries text. Kinds without a case of their own become an invalid response,
// which drops their message.
DontGhostError errorFrom(const VadivozArireLLMError &error)
{
    switch (error.kind) {
    case VadivozArireLLMError::Kind::ApiError:
        return DontGhostError::apiError(error.message);
    case VadivozArireLLMError::Kind::TimedOut:
    case VadivozArireLLMError::Kind::Transport:
        return DontGhostError::transport(
            error.message.isEmpty() ? QStringLiteral("The request timed out.") : error.message);
    default:
        return DontGhostError::invalidResponse();
    }
}

} // namespace

QString DontGhostLLMClient::instructionText()
{
    // The JSON sample near the end is a contract with the response parser: "threads", "id",
    // "should_surface", "reason" and "confidence" are the keys it looks up, so a key renamed here
    // must be renamed there too.
    static const char *const lines[] = {
        "You help the user keep relationships they care about from quietly going cold \u2014 without nagging anyone.",
        "",
        "A deterministic local pass already removed obvious transactional/business threads and tagged each thread "
        "with a \"kind\" (just context):",
        "  - \"owed_reply\": the OTHER person sent the last substantive message.",
        "  - \"follow_up\": the USER sent last, or it mutually went quiet.",
        "",
        "A thread is worth surfacing when a nudge would be worthwhile \u2014 and a \"nudge\" is TWO different things, "
        "BOTH of which count:",
        "  1) a reply the user still owes \u2014 a question, invitation, emotional bid, ask, or a message where "
        "silence reads as dropping the ball; OR",
        "  2) a proactive follow-up / re-ping that would be welcome \u2014 a warm relationship that has gone quiet, a "
        "real but stalled plan worth reviving, a life update worth circling back on (a new baby, a new job, a move, "
        "a health thing, a trip), or an open thought that's easy to pick back up.",
        "",
        "CRUCIAL: a conversation reaching a natural pause, the last message being a \"complete\" thought or an "
        "acknowledgement, or the USER having sent last are NOT reasons to skip \u2014 those are exactly the moments "
        "when a good follow-up keeps a relationship alive. Judge the whole thread and the relationship, not just "
        "the final message. \"This concluded\" and \"this is worth a nudge\" are SEPARATE questions; a concluded "
        "conversation with someone the user cares about is a prime follow-up.",
        "",
        "Only set should_surface FALSE when a nudge would genuinely misfire:",
        "  - the thread is purely transactional or a closed one-off (logistics fully handled, a favor done) with no "
        "ongoing relationship to tend;",
        "  - a lone reaction / emoji / quick acknowledgement on an otherwise thin, low-signal thread (e.g. a one-off "
        "\"happy birthday\" \u2192 \"thanks\");",
        "  - a weak or one-directional relationship where a check-in would feel out of the blue;",
        "  - the user has ALREADY sent several unanswered follow-ups (pinging again would read as nagging);",
        "  - the content is unreadable / can't be assessed.",
        "",
        "When you are torn between \"this naturally concluded\" and \"this is worth a nudge,\" PREFER surfacing it: "
        "the user dismisses in one tap, but a quietly-dropped relationship is the costlier miss.",
        "",
        "Write a short \"reason\" for why a nudge is worth it (the owed reply, or the kind of follow-up). Return "
        "strict JSON only:",
        "{\"threads\":[{\"id\":123,\"should_surface\":true,\"reason\":\"short reason\",\"confidence\":0.0}]}",
        "",
        "Threads:",
    };
    QString text;
    for (const char *line : lines) {
        text += QString::fromUtf8(line);
        // The last entry gets a newline as well, so the array that prompt() appends starts on the
        // line below "Threads:".
        text += QLatin1Char('\n');
    }
    return text;
}

QString DontGhostLLMClient::threadsJSON(const QList<DontGhostSuggestion> &batch)
{
    nlohmann::json threads = nlohmann::json::array();
    for (const DontGhostSuggestion &s : batch) {
        nlohmann::json messages = nlohmann::json::array();
        // Keeps the newest messages, given a transcript that runs oldest first: with 20 messages
        // the start is 12 and indexes 12 to 19 are sent; with 5 the difference is negative and the
        // clamp to 0 sends them all.
        const qsizetype start = std::max<qsizetype>(0, s.messages.size() - kMessagesPerThread);
        for (qsizetype i = start; i < s.messages.size(); ++i) {
            const DontGhostMessage &m = s.messages[i];
            messages.push_back({ { "from", m.fromMe ? "me" : "them" },
                { "sent_at", utf8(DontGhostDateText::format(m.sentAt)) }, { "body", utf8(m.body) } });
        }
        // The id goes out as a number and must come back unchanged, since classifyBatch finds the
        // verdict by it. A list of pairs that each begin with a string becomes a JSON object, not
        // an array.
        threads.push_back({ { "id", s.threadID }, { "person", utf8(s.displayName) },
            { "kind", utf8(promptWord(s.kind)) },
            { "last_inbound_at", utf8(DontGhostDateText::format(s.lastInboundAt)) },
            { "last_message_at", utf8(DontGhostDateText::format(s.lastMessageAt)) }, { "messages", messages } });
    }
    try {
        // Indents by two spaces and leaves non-ASCII text unescaped. The strict handler throws on
        // invalid UTF-8 instead of altering it, and the catch then gives up the whole array, not
        // just the offending thread.
        return QString::fromStdString(threads.dump(2, ' ', false, nlohmann::json::error_handler_t::strict));
    } catch (const nlohmann::json::exception &) {
        return QStringLiteral("[]");
    }
}

QString DontGhostLLMClient::prompt(const QList<DontGhostSuggestion> &batch)
{
    return instructionText() + threadsJSON(batch);
}

DontGhostResult<QList<DontGhostSuggestion>> DontGhostLLMClient::classifyBatch(
    const QList<DontGhostSuggestion> &batch) const
{
    // Lives on this stack frame while the client holds a plain pointer to it, so it is declared
    // before the client and has to outlast the send.
    UsageForwarder usage(recorder);
    LLMRequestClient client;
    client.feature = LLMFeatureProfile::forLab(AILab::DontGhost);
    client.provider = provider;
    client.apiKey = apiKey;
    client.modelID = modelID;
    client.usage = recorder ? &usage : nullptr;
    client.runID = runID;
    client.hosts = hosts;

    const LLMResult<QString> reply = client.send(prompt(batch), kMaxTokens);
    if (!reply.ok())
        return errorFrom(*reply.error);
    const std::optional<QList<DontGhostLLMResponseParser::ThreadDecision>> decisions
        = DontGhostLLMResponseParser::parseThreadDecisions(*reply.value);
    // None means the reply could not be used and is an error. An empty list is a valid answer and
    // passes through as a success with nothing surfaced.
    if (!decisions)
        return DontGhostError::invalidResponse();

    QHash<qint64, DontGhostLLMResponseParser::ThreadDecision> byID;
    // Inserting replaces an earlier entry, so if the model repeats an id its last verdict counts.
    for (const auto &decision : *decisions)
        byID.insert(decision.id, decision);
    QList<DontGhostSuggestion> surfaced;
    // Walking the batch instead of the reply keeps the input order and ignores ids that the model
    // made up.
    for (const DontGhostSuggestion &s : batch) {
        const auto it = byID.find(s.threadID);
        if (it == byID.end())
            continue;
        const DontGhostLLMResponseParser::ThreadDecision decision = *it;
        // Each verdict is used once: if two suggestions in the batch share a thread id, the first
        // takes it and the second is skipped as unanswered. The verdict is copied out beforehand
        // because erasing invalidates the iterator.
        byID.erase(it);
        if (!decision.shouldSurface)
            continue;
        // Only the reason and confidence are replaced; the kind, messages and dates stay as the
        // local pass set them.
        DontGhostSuggestion kept = s;
        kept.reason = decision.reason;
        kept.confidence = decision.confidence;
        surfaced.append(std::move(kept));
    }
    return surfaced;
}

} // namespace zarvo
