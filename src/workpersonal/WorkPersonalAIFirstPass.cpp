/*
 * Prepares the question put to a language model about texting threads and sorts the decisions that
 * come back. personObject() condenses a thread into JSON, using handleKind() and recentInbound();
 * prompt() puts such people data and the user's work description after the fixed instruction.
 * partition() works at the other end, on decisions already parsed from a reply. The functions keep
 * no changing state between calls.
 */
#include "workpersonal/WorkPersonalAIFirstPass.h"

#include "core/Graphemes.h"

namespace zarvo::WorkPersonalAIFirstPass {

namespace {

constexpr const char *kWhatsAppGroupSuffix = "@g.us";

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The first `count` characters as the user sees them (grapheme clusters, so a letter with its
// accents or an emoji is never cut in half).
QString firstCharacters(const QString &text, int count)
{
    return Graphemes::left(text, count);
}

} // namespace

bool isWhatsAppGroup(const RecentComposeThread &thread)
{
    // The suffix counts only on the WhatsApp platform; the same ending on another platform's
    // handle does not make a group here.
    return thread.platform == Platform::WhatsApp
        && thread.handle.trimmed().endsWith(QLatin1String(kWhatsAppGroupSuffix), Qt::CaseSensitive);
}

bool isOneToOne(const RecentComposeThread &thread)
{
    // Both tests are needed: the second finds a WhatsApp group by its handle even when isGroup is
    // not set.
    return !thread.isGroup && !isWhatsAppGroup(thread);
}

QString handleKind(const QString &handle)
{
    if (handle.contains(QLatin1Char('@')))
        return QStringLiteral("email");
    int digits = 0;
    for (const QChar c : handle) {
        // isNumber() accepts number characters beyond 0 to 9, while spaces and punctuation are
        // skipped: "72-975" counts five and is a short code. A handle with no digits at all falls
        // through to "phone".
        if (c.isNumber())
            ++digits;
    }
    if (digits >= 1 && digits <= 6)
        return QStringLiteral("shortcode");
    return QStringLiteral("phone");
}

QStringList recentInbound(const QList<ContextMessage> &messages)
{
    // The pointers refer into the caller's list, which stays alive for the whole call, so message
    // bodies are not copied.
    QList<const ContextMessage *> inbound;
    for (const ContextMessage &message : messages) {
        if (!message.from_me)
            inbound.append(&message);
    }
    QStringList bodies;
    // Five inbound messages start at index 2, two start at 0 thanks to the max(). The window is
    // fixed before bodies are looked at, so a missing body among the last three gives fewer
    // excerpts, not an older one. The list is taken to run from oldest to newest.
    for (qsizetype i = std::max<qsizetype>(0, inbound.size() - kRecentInbound); i < inbound.size(); ++i) {
        if (inbound[i]->body)
            bodies.append(firstCharacters(*inbound[i]->body, kExcerptCharacters));
    }
    return bodies;
}

nlohmann::json personObject(
    const QString &personKey, const RecentComposeThread &thread, const QList<ContextMessage> &messages)
{
    // Made an array explicitly, so a thread without excerpts is written as [] and not as null.
    nlohmann::json recent = nlohmann::json::array();
    for (const QString &body : recentInbound(messages))
        recent.push_back(utf8(body));
    return { { "key", utf8(personKey) }, { "name", utf8(thread.title) }, { "handle_kind", utf8(handleKind(thread.handle)) },
        { "recent_inbound", std::move(recent) } };
}

QString instructionText()
{
    // The 0.8 in this text mirrors kApplyThreshold, and the reply shape mirrors the fields that
    // WorkPersonalClassifier::parsePeople() reads, so these must change together.
    static const char *const lines[] = {
        "Classify each PERSON (a texting thread) as work, personal, both, neither, business, or spam.",
        "",
        "Use the user's work description as the main definition of work: content counts as \"work\" ONLY when it "
        "matches that description.",
        "Each person's \"name\" field is a strong signal on its own. Saved contact or group names like \"Dads\", "
        "\"Mom\", \"Book Club\", or a school, team, church, or family name \u2192 personal. Airline, clinic, "
        "pharmacy, bank, store, or brand names \u2192 business.",
        "Scheduling and logistics (\"can you do 3pm\", \"running late\", \"see you there\") do NOT imply work by "
        "themselves \u2014 friends and family coordinate constantly. Treat them as work only when the content "
        "matches the work description.",
        "\"business\" = legitimate automated or transactional senders the user wants to keep: airlines, clinics, "
        "pharmacies, banks, deliveries, appointment and verification messages (e.g. United, One Medical).",
        "\"spam\" = unsolicited junk: marketing blasts, scams, political fundraising. Short-code senders (5-6 digit "
        "numbers) are usually business or spam, never personal.",
        "Confidence is YOUR certainty for that person. When the evidence is ambiguous, return a LOWER confidence "
        "(below 0.8) instead of guessing \u2014 never guess \"work\" on thin evidence.",
        "",
        "Return JSON only in this shape:",
        "{\"people\":[{\"key\":\"...\",\"label\":\"work|personal|both|neither|business|spam\",\"confidence\":0.0,"
        "\"reason\":\"short phrase\"}]}",
        "",
        "Input:",
    };
    QString text;
    for (const char *line : lines) {
        text += QString::fromUtf8(line);
        text += QLatin1Char('\n');
    }
    return text;
}

QString prompt(const nlohmann::json &people, const QString &workDescription)
{
    QString input = QStringLiteral("{}");
    // The strict handler throws on strings that are not valid UTF-8. The catch then keeps the
    // prompt well formed with an empty object instead of passing the exception on.
    try {
        const nlohmann::json object = { { "people", people }, { "work_description", utf8(workDescription) } };
        const std::string dumped = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
        // A slash only ever stands inside a string of the JSON text, so escaping every one
        // keeps the text valid.
        input = QString::fromStdString(dumped).replace(QLatin1Char('/'), QLatin1String("\\/"));
    } catch (const nlohmann::json::exception &) {
        input = QStringLiteral("{}");
    }
    return instructionText() + input;
}

Partition partition(const QList<PersonDecision> &decisions)
{
    Partition result;
    for (const PersonDecision &decision : decisions) {
        if (decision.label == WorkPersonalLabel::Unknown)
            continue;
        // A decision whose reply gave no confidence carries 0 and so becomes a suggestion; it is
        // not dropped.
        if (decision.confidence >= kApplyThreshold)
            result.apply.append(decision);
        else
            result.suggest.append(decision);
    }
    return result;
}

} // namespace zarvo::WorkPersonalAIFirstPass
