/*
 * Turns style profiles into prompts, sends them one after another through a function the caller
 * supplies and merges the guides found in the replies. generateGuides drives it: generationChunks
 * groups the profiles, prompt places a profilePayload entry for each one between two fixed texts,
 * and VadivozArireGuideParsing reads each answer. A profile's position in its chunk travels along
 * as its index and becomes the number in its pseudonym. The functions here keep no state of their
 * own, so everything a request depends on comes in as an argument or from the name resolver.
 */
#include "textingstyle/VadivozArireGuideGeneration.h"

#include "aiclient/VadivozArireLLMClient.h"
#include "conversations/ContactNameResolver.h"
#include "textingstyle/StyleText.h"
#include "textingstyle/VadivozArireGuideParsing.h"

namespace zarvo::VadivozArireGuideGeneration {

namespace {

using json = nlohmann::json;

// The target list is appended directly, so its heading has to stay the last line. The keys
// "guides", "profile_id" and "markdown" are the ones parseGuides looks up; if one is renamed here
// alone, a reply that follows the prompt is rejected.
const QString kOpening = QStringLiteral(
    "Build concise, inspectable texting style guides from privacy-scrubbed aggregate texting fingerprints only.\n"
    "\n"
    "Privacy constraints:\n"
    "- You are not receiving message bodies.\n"
    "- You are not receiving phone numbers, emails, or raw recipient labels.\n"
    "- Profile display names are pseudonyms unless identity hints are enabled, in which case they may be "
    "contact-resolved labels with phone numbers, emails, and raw handles removed.\n"
    "- If identity_hint appears, use it only to infer broad tone context such as likely gender, "
    "group/family/work shape, or relationship formality. Do not quote it outside the guide title.\n"
    "- Do not ask for message bodies.\n"
    "- Do not invent specific events, memories, opinions, or relationships.\n"
    "- Convert the aggregate data into useful drafting judgment: warmth, brevity, punctuation, when to mirror "
    "context, and what to avoid.\n"
    "\n"
    "Return strict JSON only:\n"
    "{\n"
    "  \"guides\": [\n"
    "    {\n"
    "      \"profile_id\": \"base\",\n"
    "      \"markdown\": \"# ...\\n...\"\n"
    "    }\n"
    "  ]\n"
    "}\n"
    "\n"
    "Target profile IDs:\n");

// Starts with a blank line because the dumped target array ends without a newline. The sentence
// about the base is for the chunks that carry it as payload but not as a target.
const QString kClosing = QStringLiteral(
    "\n\n"
    "Return one guide for each target profile ID only. Use any base profile in the payload as reference context, "
    "but do not return an extra base guide unless \"base\" is a target profile ID.\n"
    "\n"
    "Each markdown guide should have:\n"
    "- a one-paragraph voice summary\n"
    "- \"Draft like this\" bullets\n"
    "- \"Avoid\" bullets\n"
    "- \"When context should override this\" bullets\n"
    "- for people-specific and people-type profiles, how this differs from the base voice\n"
    "- a final privacy note saying it was generated from privacy-scrubbed aggregate metadata, not stored message "
    "bodies, phone numbers, or emails\n"
    "\n"
    "Profiles:\n");

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Keeps the order of the list. Starting from json::array() makes an empty list come out as [] and
// not as null.
json tokens(const QList<VadivozArireProfile::TokenCount> &list)
{
    json out = json::array();
    for (const VadivozArireProfile::TokenCount &token : list)
        out.push_back(json { { "token", utf8(token.token) }, { "count", token.count } });
    return out;
}

// dump throws on a string that is not valid UTF-8. The whole value then becomes an empty array, so
// the prompt is still built, but without the content of that section.
QString pretty(const json &value)
{
    try {
        return QString::fromStdString(value.dump(2));
    } catch (const json::exception &) {
        return QStringLiteral("[]");
    }
}

// The participant handles serve only as input to the resolver; profilePayload writes no field for
// them.
QString promptSafeName(const VadivozArireProfile &profile, const QString &fallback)
{
    return ContactNameResolver::load().promptSafeDisplayName(
        profile.display_name, profile.participant_handles, fallback);
}

} // namespace

// With a base, nine others and a size of 4 this gives four chunks: the base alone, then the base
// with 4, 4 and 1 others. Without a base the first chunk is left out and each group holds just its
// own profiles. An empty input gives an empty list, which generateGuides reports as noGuides.
QList<Chunk> generationChunks(const QList<VadivozArireProfile> &profiles, int chunkSize)
{
    // A size of 0 would keep the grouping loop below from ever advancing.
    const int size = std::max(1, chunkSize);
    // The cut comes before the search for the base, so the base counts as one of the 18 and one
    // further down the list is not used.
    const QList<VadivozArireProfile> considered = profiles.mid(0, kMaxProfilesSent);
    std::optional<VadivozArireProfile> base;
    QList<VadivozArireProfile> others;
    for (const VadivozArireProfile &profile : considered) {
        if (profile.profile_id == QLatin1String("base")) {
            // Of several base profiles the first is kept; the rest are dropped and not sent among
            // the others.
            if (!base)
                base = profile;
        } else {
            others.append(profile);
        }
    }
    QList<Chunk> chunks;
    if (base)
        chunks.append({ { *base }, { QStringLiteral("base") } });
    for (qsizetype start = 0; start < others.size(); start += size) {
        Chunk chunk;
        if (base)
            chunk.payload.append(*base);
        for (const VadivozArireProfile &profile : others.mid(start, size)) {
            chunk.payload.append(profile);
            chunk.targets.append(profile.profile_id);
        }
        chunks.append(chunk);
    }
    return chunks;
}

// The number is the payload position plus one, shared by both kinds. With the base at index 0, the
// next profile gets number 2. Counting starts again in each chunk, so only profile_id identifies a
// profile across requests.
QString scrubbedDisplayName(const VadivozArireProfile &profile, int index)
{
    if (profile.profile_id == QLatin1String("base"))
        return QStringLiteral("Base texting style");
    const QString prefix = profile.profile_id.startsWith(QLatin1String("type-"))
        ? QStringLiteral("People-type style ")
        : QStringLiteral("Frequent conversation style ");
    return prefix + QString::number(index + 1);
}

// A resolved name "Book Club (2nd Street) Team" on a profile whose id starts with "type-" splits
// into five words, of which four are kept: "conversation label: Book Club 2nd Street".
std::optional<QString> identityHint(const VadivozArireProfile &profile)
{
    if (profile.profile_id == QLatin1String("base"))
        return std::nullopt;
    // An empty fallback lets the check below end without a hint; a pseudonym passed here could be
    // split into words and sent as one.
    const QString name = promptSafeName(profile, QString()).trimmed();
    if (name.isEmpty() || ContactNameResolver::looksLikeHandle(name))
        return std::nullopt;
    QStringList words;
    QString current;
    // Goes by code points, so a character stored as two surrogates is tested and copied whole. A
    // word is stored only when it has text, so several separators in a row add no empty words.
    for (const char32_t c : name.toUcs4()) {
        const bool letterOrNumber = StyleText::isAlphanumeric(c);
        if (letterOrNumber) {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    // The last word may have no separator after it to close it.
    if (!current.isEmpty())
        words.append(current);
    if (words.isEmpty())
        return std::nullopt;
    const bool typeLike = profile.profile_id.startsWith(QLatin1String("type-")) || profile.scope.contains(QLatin1String("type"));
    const QString label = typeLike ? QStringLiteral("conversation label") : QStringLiteral("possible first name");
    return label + QStringLiteral(": ") + words.mid(0, 4).join(QLatin1Char(' '));
}

// nlohmann's default object sorts its keys, so the order of the assignments here does not show in
// the prompt.
nlohmann::json profilePayload(const VadivozArireProfile &p, int index, bool includeIdentityHints)
{
    const QString pseudonym = scrubbedDisplayName(p, index);
    json entry = json::object();
    // The id goes out unchanged even when the name is a pseudonym, because the reply's guides are
    // keyed by it.
    entry["profile_id"] = utf8(p.profile_id);
    entry["display_name"] = utf8(includeIdentityHints ? promptSafeName(p, pseudonym) : pseudonym);
    entry["kind"] = utf8(p.kind);
    entry["scope_kind"] = p.profile_id == QLatin1String("base") ? "base"
        : p.profile_id.startsWith(QLatin1String("type-"))       ? "people_type"
                                                                : "person_specific";
    entry["sample_size"] = p.sample_size;
    entry["window_start"] = utf8(p.window_start);
    entry["window_end"] = utf8(p.window_end);
    entry["length"] = json { { "median", p.length.median }, { "p25", p.length.p25 }, { "p75", p.length.p75 },
        { "pct_under_20", p.length.pct_under_20 } };
    entry["capitalization"] = json { { "pct_lowercase_start", p.capitalization.pct_lowercase_start },
        { "pct_all_lowercase", p.capitalization.pct_all_lowercase } };
    entry["punctuation"] = json { { "pct_ending_period", p.punctuation.pct_ending_period },
        { "pct_ending_exclaim", p.punctuation.pct_ending_exclaim },
        { "pct_ending_question", p.punctuation.pct_ending_question },
        { "pct_ending_none", p.punctuation.pct_ending_none } };
    entry["emoji"] = json { { "pct_messages_with_emoji", p.emoji.pct_messages_with_emoji }, { "top", tokens(p.emoji.top) } };
    entry["abbreviations"] = tokens(p.abbreviations);
    entry["openers"] = tokens(p.openers);
    entry["closers"] = tokens(p.closers);
    entry["bursts"] = json { { "median_messages_per_burst", p.bursts.median_messages_per_burst },
        { "p75_messages_per_burst", p.bursts.p75_messages_per_burst } };
    json warnings = json::array();
    for (const QString &warning : p.warnings)
        warnings.push_back(utf8(warning));
    entry["warnings"] = warnings;
    // Without a hint the key is left out and not set to null, which fits the prompt's "If
    // identity_hint appears".
    if (includeIdentityHints) {
        if (const std::optional<QString> hint = identityHint(p))
            entry["identity_hint"] = utf8(*hint);
    }
    return entry;
}

QString prompt(const QList<VadivozArireProfile> &payload, const QStringList &targetProfileIDs, bool includeIdentityHints)
{
    json targets = json::array();
    for (const QString &id : targetProfileIDs)
        targets.push_back(utf8(id));
    json entries = json::array();
    // Chunks from generationChunks already fit, as they draw on at most 18 profiles with the base
    // included; the limit matters for a longer payload passed in directly.
    for (qsizetype i = 0; i < payload.size() && i < kMaxProfilesSent; ++i)
        entries.push_back(profilePayload(payload[i], int(i), includeIdentityHints));
    return kOpening + pretty(targets) + kClosing + pretty(entries);
}

// `progress` may be empty, but `send` may not, since calling an empty std::function throws. A
// failure also drops the guides gathered from earlier chunks, so the caller gets the result of a
// complete pass or none.
LLMResult<QHash<QString, QString>> generateGuides(const QList<VadivozArireProfile> &profiles, int chunkSize,
    bool includeIdentityHints, const PromptSender &send, const Progress &progress)
{
    using Result = LLMResult<QHash<QString, QString>>;
    const QList<Chunk> chunks = generationChunks(profiles, chunkSize);
    if (chunks.isEmpty())
        return Result::failure(VadivozArireLLMError::noGuides());
    QHash<QString, QString> guides;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        if (progress)
            progress(int(i + 1), int(chunks.size()));
        LLMResult<QString> reply = send(prompt(chunks[i].payload, chunks[i].targets, includeIdentityHints));
        if (!reply.ok())
            return Result::failure(reply.error.value_or(VadivozArireLLMError::invalidResponse()));
        const std::optional<QHash<QString, QString>> parsed = VadivozArireGuideParsing::parseGuides(*reply.value);
        if (!parsed || parsed->isEmpty())
            return Result::failure(VadivozArireLLMError::noGuides());
        // insert replaces, so when two replies carry the same id the later guide stands.
        for (auto it = parsed->constBegin(); it != parsed->constEnd(); ++it)
            guides.insert(it.key(), it.value());
    }
    return Result::success(guides);
}

// The lambda holds its own copy of the client, so the sender can outlive the argument. A provider
// other than Anthropic takes the OpenAI path.
PromptSender generationSender(const VadivozArireLLMClient &client)
{
    return [client](const QString &text) {
        if (client.provider == VadivozArireProvider::Anthropic)
            return client.anthropicText(text, VadivozArireLLMClient::kGenerationAnthropicMaxTokens);
        return client.openAIText(text, VadivozArireLLMClient::kGenerationOpenAIMaxTokens);
    };
}

} // namespace zarvo::VadivozArireGuideGeneration
