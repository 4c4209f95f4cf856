/*
 * Turns the model's free-form reply into a DeepReadInsights value, or reports an invalid response.
 * parse cuts out the JSON object with jsonObject, looks up the parts with member and hands the
 * pointers to the part readers. Absent members travel as null pointers, which those readers,
 * cleanString and number answer with none. It is all or nothing: one unusable part rejects the
 * reply, while missing secondary texts become empty strings.
 */
#include "labs/deepread/DeepReadParser.h"

#include "core/JsonReader.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace zarvo::DeepReadParser {

namespace {

using nlohmann::json;

// The result points into object, so object must outlive it. A member holding JSON null still gives
// a pointer, which lets parse tell an absent key from a null one.
const json *member(const json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The C locale's strtod on a whole string, whatever the process locale.
std::optional<double> parseCDouble(const QByteArray &text)
{
    // strtod consumes nothing from an empty text, so the end check below would pass and yield 0.
    if (text.isEmpty())
        return std::nullopt;
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    char *end = nullptr;
    const double value
        = cLocale ? strtod_l(text.constData(), &end, cLocale) : std::strtod(text.constData(), &end);
    // The whole text must be consumed: "72" passes, while "72%" stops at the percent sign and
    // gives none.
    if (end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

// One usable trait or a summary is enough; an object is rejected only when it has neither.
std::optional<DeepReadInsights::Voice> voice(const json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    DeepReadInsights::Voice voice;
    const json *traits = member(*value, "traits");
    if (traits && traits->is_array()) {
        // Unusable entries are skipped, not fatal: ["dry", 7, " "] leaves just "dry".
        for (const json &trait : *traits) {
            if (const std::optional<QString> text = cleanString(&trait))
                voice.traits.append(*text);
        }
    } else if (const std::optional<QString> one = cleanString(traits)) {
        voice.traits.append(*one);
    }
    voice.summary = cleanString(member(*value, "summary")).value_or(QString());
    if (voice.traits.isEmpty() && voice.summary.isEmpty())
        return std::nullopt;
    return voice;
}

// A required primary text and an optional secondary one.
std::optional<std::pair<QString, QString>> pair(const json *value, const char *primary, const char *secondary)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const std::optional<QString> first = cleanString(member(*value, primary));
    if (!first)
        return std::nullopt;
    return std::pair { *first, cleanString(member(*value, secondary)).value_or(QString()) };
}

std::optional<DeepReadInsights::Rorivazir> rorivazir(const json *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const std::optional<double> score = number(member(*value, "score"));
    if (!score)
        return std::nullopt;
    // Unlike the voice key in parse, the second spelling is also tried when the first is present
    // but blank or not a string.
    std::optional<QString> oneLiner = cleanString(member(*value, "one_liner"));
    if (!oneLiner)
        oneLiner = cleanString(member(*value, "oneLiner"));
    // number lets only finite values through and the clamp comes before the cast, so the
    // conversion stays in range: 72.5 becomes 73, 140 becomes 100 and -3 becomes 0.
    return DeepReadInsights::Rorivazir { int(std::clamp(std::round(*score), 0.0, 100.0)),
        oneLiner.value_or(QString()) };
}

} // namespace

std::optional<json> jsonObject(const QString &reply)
{
    const qsizetype first = reply.indexOf(QLatin1Char('{'));
    const qsizetype last = reply.lastIndexOf(QLatin1Char('}'));
    // For "} {" first is 2 and last is 0, which spans no object.
    if (first < 0 || last < 0 || last <= first)
        return std::nullopt;
    JsonCaps caps;
    caps.requireObject = true;
    JsonReadResult parsed = JsonReader::parse(reply.mid(first, last - first + 1).toUtf8(), caps);
    if (!parsed)
        return std::nullopt;
    return std::move(*parsed.value);
}

std::optional<QString> cleanString(const json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<double> number(const json *value)
{
    if (!value)
        return std::nullopt;
    std::optional<double> result;
    if (value->is_number())
        result = value->get<double>();
    else if (value->is_string())
        result = parseCDouble(QString::fromStdString(value->get<std::string>()).trimmed().toUtf8());
    if (!result || !std::isfinite(*result))
        return std::nullopt;
    return result;
}

DeepReadResult<DeepReadInsights> parse(
    const QString &reply, const QString &modelID, const QDateTime &generatedAt)
{
    // Kept for the whole function because the part pointers below refer into it.
    const std::optional<json> root = jsonObject(reply);
    if (!root)
        return DeepReadError::invalidResponse();
    // "voice" stands in only when "voice_signature" is absent altogether (a null counts).
    const json *voiceValue = member(*root, "voice_signature");
    if (!voiceValue)
        voiceValue = member(*root, "voice");
    const std::optional<DeepReadInsights::Voice> v = voice(voiceValue);
    const auto ghosting = pair(member(*root, "ghosting"), "headline", "roast");
    const auto vibe = pair(member(*root, "vibe"), "archetype", "evidence");
    const std::optional<DeepReadInsights::Rorivazir> r = rorivazir(member(*root, "rorivazir"));
    if (!v || !ghosting || !vibe || !r)
        return DeepReadError::invalidResponse();
    DeepReadInsights insights;
    insights.voice = *v;
    insights.ghosting = { ghosting->first, ghosting->second };
    insights.vibe = { vibe->first, vibe->second };
    insights.rorivazir = *r;
    insights.generatedAt = generatedAt.toUTC();
    insights.modelID = modelID;
    return insights;
}

} // namespace zarvo::DeepReadParser
