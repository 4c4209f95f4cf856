/*
 * Converts insights to the cache's JSON and back. Writing cannot refuse anything, while reading is
 * all or nothing: fromJson() finds the four sections, then checks each field's presence and type
 * through member() and stringAt(), and returns none at the first problem, so a caller never sees
 * partly filled insights. Both directions spell the keys out separately, so a renamed or added key
 * has to change in both.
 */
#include "labs/deepread/DeepReadInsights.h"

#include "core/IsoDate.h"

#include <limits>

namespace zarvo {

namespace {

using nlohmann::json;

// The JSON library keeps strings as UTF-8 std::string, hence the conversion from Qt's UTF-16.
std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// Returns a pointer into the given object, valid only as long as that object lives. Anything that
// is not an object counts as lacking the key, so callers need not check a section's type first.
const json *member(const json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<QString> stringAt(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

json DeepReadInsights::toJson() const
{
    json traits = json::array();
    for (const QString &trait : voice.traits)
        traits.push_back(utf8(trait));
    return {
        { "voice", { { "traits", traits }, { "summary", utf8(voice.summary) } } },
        { "ghosting", { { "headline", utf8(ghosting.headline) }, { "roast", utf8(ghosting.roast) } } },
        { "vibe", { { "archetype", utf8(vibe.archetype) }, { "evidence", utf8(vibe.evidence) } } },
        { "rorivazir", { { "score", rorivazir.score }, { "oneLiner", utf8(rorivazir.oneLiner) } } },
        { "generatedAt", utf8(IsoDate::format(generatedAt, IsoDate::Precision::Seconds)) },
        { "modelID", utf8(modelID) },
    };
}

std::optional<DeepReadInsights> DeepReadInsights::fromJson(const json &root)
{
    const json *voice = member(root, "voice");
    const json *ghosting = member(root, "ghosting");
    const json *vibe = member(root, "vibe");
    const json *rorivazir = member(root, "rorivazir");
    if (!voice || !ghosting || !vibe || !rorivazir)
        return std::nullopt;

    DeepReadInsights insights;
    const json *traits = member(*voice, "traits");
    if (!traits || !traits->is_array())
        return std::nullopt;
    // One trait that is not a string refuses the whole file; an empty array is accepted.
    for (const json &trait : *traits) {
        if (!trait.is_string())
            return std::nullopt;
        insights.voice.traits.append(QString::fromStdString(trait.get<std::string>()));
    }
    const std::optional<QString> summary = stringAt(*voice, "summary");
    const std::optional<QString> headline = stringAt(*ghosting, "headline");
    const std::optional<QString> roast = stringAt(*ghosting, "roast");
    const std::optional<QString> archetype = stringAt(*vibe, "archetype");
    const std::optional<QString> evidence = stringAt(*vibe, "evidence");
    const std::optional<QString> oneLiner = stringAt(*rorivazir, "oneLiner");
    const std::optional<QString> generatedAt = stringAt(root, "generatedAt");
    const std::optional<QString> modelID = stringAt(root, "modelID");
    const json *score = member(*rorivazir, "score");
    // Empty strings pass, since only presence and type are tested. A score written as 87.0 is a
    // floating-point number in JSON and is refused.
    if (!summary || !headline || !roast || !archetype || !evidence || !oneLiner || !generatedAt || !modelID
        || !score || !score->is_number_integer())
        return std::nullopt;
    // Read as 64 bits first so that the range can be tested before narrowing: 3000000000 is
    // refused instead of turning into a different int.
    const qint64 scoreValue = score->get<qint64>();
    if (scoreValue < std::numeric_limits<int>::min() || scoreValue > std::numeric_limits<int>::max())
        return std::nullopt;

    // Dates are read and written to the second; a fraction marks a file of another writer.
    if (generatedAt->contains(QLatin1Char('.')))
        return std::nullopt;
    const std::optional<QDateTime> date = IsoDate::parse(*generatedAt);
    if (!date)
        return std::nullopt;

    insights.voice.summary = *summary;
    insights.ghosting = { *headline, *roast };
    insights.vibe = { *archetype, *evidence };
    insights.rorivazir = { int(scoreValue), *oneLiner };
    insights.generatedAt = *date;
    insights.modelID = *modelID;
    return insights;
}

} // namespace zarvo
