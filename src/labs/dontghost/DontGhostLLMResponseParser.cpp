/*
 * Digs a JSON object out of free-form model text and converts its "threads" array into typed
 * decisions. Candidate substrings are tried in order until one parses as an object, and that one
 * settles the result, even if it turns out to be unusable. Single entries are treated leniently,
 * with bad ones dropped and optional fields defaulted, while a wrong overall shape rejects the
 * reply.
 */
#include "labs/dontghost/DontGhostLLMResponseParser.h"

#include "core/JsonReader.h"

#include <cmath>

namespace zarvo::DontGhostLLMResponseParser {

namespace {

// Accepts 12 and 12.0 but not 12.5 or the string "12". The bound on floats lies just under 2^53
// (about 9.007e15), below which a double holds every whole number exactly, so the cast cannot
// change the id.
std::optional<qint64> wholeNumber(const nlohmann::json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15)
            return qint64(d);
    }
    return std::nullopt;
}

std::optional<ThreadDecision> decisionFrom(const nlohmann::json &element)
{
    if (!element.is_object())
        return std::nullopt;
    const auto id = element.find("id");
    if (id == element.end())
        return std::nullopt;
    const std::optional<qint64> number = wholeNumber(*id);
    if (!number)
        return std::nullopt;
    ThreadDecision decision;
    decision.id = *number;
    const auto surface = element.find("should_surface");
    // A fallback key, consulted when "should_surface" is missing or not a boolean. With neither
    // usable the entry is dropped, because no default verdict would be neutral.
    const auto reply = element.find("should_reply");
    if (surface != element.end() && surface->is_boolean())
        decision.shouldSurface = surface->get<bool>();
    else if (reply != element.end() && reply->is_boolean())
        decision.shouldSurface = reply->get<bool>();
    else
        return std::nullopt;
    decision.reason = QString::fromLatin1(kDefaultReason);
    if (const auto reason = element.find("reason"); reason != element.end() && reason->is_string()) {
        const QString text = QString::fromStdString(reason->get<std::string>()).trimmed();
        if (!text.isEmpty())
            decision.reason = text;
    }
    decision.confidence = kDefaultConfidence;
    if (const auto confidence = element.find("confidence"); confidence != element.end() && confidence->is_number()) {
        const double value = confidence->get<double>();
        // A value that is not finite counts as absent, so nothing unwritable reaches the cache.
        if (std::isfinite(value))
            decision.confidence = value;
    }
    return decision;
}

} // namespace

QStringList jsonCandidates(const QString &reply)
{
    const QString t = reply.trimmed();
    QStringList candidates { t };
    const QString fence = QStringLiteral("```");
    qsizetype from = 0;
    while (true) {
        const qsizetype open = t.indexOf(fence, from);
        if (open < 0)
            break;
        // Skips the rest of the opening line, so a language tag such as "json" stays out of the
        // block.
        const qsizetype lineEnd = t.indexOf(QLatin1Char('\n'), open + fence.size());
        if (lineEnd < 0)
            break;
        const qsizetype close = t.indexOf(fence, lineEnd + 1);
        if (close < 0)
            break;
        candidates.append(t.mid(lineEnd + 1, close - lineEnd - 1).trimmed());
        from = close + fence.size();
    }
    // Also rescues an object surrounded by prose or left in an unclosed fence, where the loop
    // above stops without adding anything.
    const qsizetype first = t.indexOf(QLatin1Char('{'));
    const qsizetype last = t.lastIndexOf(QLatin1Char('}'));
    if (first >= 0 && last >= 0 && last >= first)
        candidates.append(t.mid(first, last - first + 1));

    QStringList unique;
    for (const QString &c : candidates)
        if (!c.isEmpty() && !unique.contains(c))
            unique.append(c);
    return unique;
}

std::optional<QList<ThreadDecision>> parseThreadDecisions(const QString &reply)
{
    JsonCaps caps;
    caps.maxBytes = 8LL * 1024 * 1024;
    caps.maxDepth = 32;
    for (const QString &candidate : jsonCandidates(reply)) {
        const QByteArray bytes = candidate.toUtf8();
        const JsonReadResult parsed = JsonReader::parse(bytes, caps);
        // Text that does not parse, or parses to something other than an object, moves on to the
        // next candidate.
        if (!parsed || !parsed.value->is_object())
            continue;
        const auto threads = parsed.value->find("threads");
        if (threads == parsed.value->end() || !threads->is_array())
            return std::nullopt;
        // One entry that is not an object rejects the whole reply, whereas an object with unusable
        // fields is merely skipped further down.
        for (const nlohmann::json &element : *threads)
            if (!element.is_object())
                return std::nullopt;
        if (threads->empty())
            return QList<ThreadDecision> {};
        QList<ThreadDecision> decisions;
        for (const nlohmann::json &element : *threads)
            if (std::optional<ThreadDecision> decision = decisionFrom(element))
                decisions.append(*decision);
        // Entries were present but none could be read, so this is a failure and not the empty
        // answer returned above.
        if (decisions.isEmpty())
            return std::nullopt;
        return decisions;
    }
    return std::nullopt;
}

} // namespace zarvo::DontGhostLLMResponseParser
