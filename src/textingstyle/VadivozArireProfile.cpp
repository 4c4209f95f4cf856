/*
 * Converts a profile to its JSON form and back. Writing goes through encode(), which builds the
 * object, and encodeFile(), which turns it into bytes; reading goes through decode(), which pulls
 * each field out with StrictObject. The two directions must name the same keys with the same
 * types, or a file written here could not be read again. Failure in either direction is an empty
 * optional, never a partly filled result.
 */
#include "textingstyle/VadivozArireProfile.h"

#include <cmath>
#include <limits>

namespace zarvo {

namespace {

using json = nlohmann::json;

// JSON strings hold UTF-8 bytes; the readers below reverse this with QString::fromStdString.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Keeps the order of the list. It starts from an explicit array because a default json value is
// null, and an empty list would then be written as null, which the array() reader refuses on the
// way back.
json tokenList(const QList<VadivozArireProfile::TokenCount> &tokens)
{
    json list = json::array();
    for (const VadivozArireProfile::TokenCount &token : tokens)
        list.push_back(json { { "token", utf8(token.token) }, { "count", token.count } });
    return list;
}

// Like tokenList, gives [] rather than null for an empty list, so that texts() can read it back.
json stringList(const QStringList &texts)
{
    json list = json::array();
    for (const QString &text : texts)
        list.push_back(utf8(text));
    return list;
}

// The decoding side: each reader gives false when the key is missing or of another type.
class StrictObject {
public:
    // Keeps a reference, not a copy: the JSON object has to outlive the reader.
    explicit StrictObject(const json &object)
        : m_object(object)
    {
    }

    // Looks the key up with find(), which neither inserts a missing key nor throws. The output is
    // assigned only on success.
    bool text(const char *key, QString &out) const
    {
        const auto it = m_object.find(key);
        if (it == m_object.end() || !it->is_string())
            return false;
        out = QString::fromStdString(it->get<std::string>());
        return true;
    }

    // Accepts a number stored as an integer or as a whole-valued float, provided it fits an int.
    // So 12 and 12.0 both give 12, while 12.5, "12" and 3000000000 are refused.
    bool integer(const char *key, int &out) const
    {
        const auto it = m_object.find(key);
        if (it == m_object.end())
            return false;
        if (it->is_number_integer()) {
            const auto value = it->get<std::int64_t>();
            // Values above the signed 64-bit range wrap when read as int64: 18446744073709551615
            // would arrive as -1 and pass the range test below. Checking the unsigned value first
            // stops that.
            if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max()))
                return false;
            if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
                return false;
            out = int(value);
            return true;
        }
        if (it->is_number_float()) {
            const double value = it->get<double>();
            // All of this precedes the cast, since converting a double outside the int range is
            // undefined. Comparing with the truncated value is what refuses fractions.
            if (!std::isfinite(value) || value != std::trunc(value) || value < std::numeric_limits<int>::min()
                || value > std::numeric_limits<int>::max())
                return false;
            out = int(value);
            return true;
        }
        return false;
    }

    // Takes integers as well as floats, so a share stored as 0 or 1 is valid. The range from 0 to
    // 1 is not checked here.
    bool share(const char *key, double &out) const
    {
        const auto it = m_object.find(key);
        if (it == m_object.end() || !it->is_number())
            return false;
        out = it->get<double>();
        return true;
    }

    // The pointer leads into the document itself and stays usable only while that document lives
    // unchanged; null covers both a missing key and another type.
    const json *object(const char *key) const
    {
        const auto it = m_object.find(key);
        return it != m_object.end() && it->is_object() ? &*it : nullptr;
    }

    const json *array(const char *key) const
    {
        const auto it = m_object.find(key);
        return it != m_object.end() && it->is_array() ? &*it : nullptr;
    }

    // One item that is not a string fails the whole list. The output is cleared first and may then
    // be left partly filled, so a caller must discard it on false.
    bool texts(const char *key, QStringList &out) const
    {
        const json *list = array(key);
        if (!list)
            return false;
        out.clear();
        for (const json &item : *list) {
            if (!item.is_string())
                return false;
            out.append(QString::fromStdString(item.get<std::string>()));
        }
        return true;
    }

    // Reads each entry through a nested StrictObject, so "token" and "count" follow the same type
    // rules as top-level keys. One bad entry fails the list, and the output may be partly filled
    // by then.
    bool tokens(const char *key, QList<VadivozArireProfile::TokenCount> &out) const
    {
        const json *list = array(key);
        if (!list)
            return false;
        out.clear();
        for (const json &item : *list) {
            if (!item.is_object())
                return false;
            const StrictObject entry(item);
            VadivozArireProfile::TokenCount token;
            if (!entry.text("token", token.token) || !entry.integer("count", token.count))
                return false;
            out.append(token);
        }
        return true;
    }

private:
    const json &m_object;
};

} // namespace

std::optional<nlohmann::json> VadivozArireProfile::encode() const
{
    // Lists each double field of the profile; a new share has to be added here too. The JSON
    // library writes NaN and infinities as null, which decode() would refuse, so they are stopped
    // before anything is built.
    for (const double share : { length.pct_under_20, capitalization.pct_lowercase_start,
             capitalization.pct_all_lowercase, punctuation.pct_ending_period, punctuation.pct_ending_exclaim,
             punctuation.pct_ending_question, punctuation.pct_ending_none, emoji.pct_messages_with_emoji }) {
        if (!std::isfinite(share))
            return std::nullopt;
    }
    // The object keeps its keys sorted, so the order of the assignments below has no effect on the
    // file.
    json out = json::object();
    out["kind"] = utf8(kind);
    out["profile_id"] = utf8(profile_id);
    out["display_name"] = utf8(display_name);
    // No value leaves the key out, while an empty list is written as []. decode() keeps the two
    // apart, so a profile survives the round trip.
    if (participant_handles)
        out["participant_handles"] = stringList(*participant_handles);
    out["scope"] = utf8(scope);
    out["generated_at"] = utf8(generated_at);
    out["sample_size"] = sample_size;
    out["window_start"] = utf8(window_start);
    out["window_end"] = utf8(window_end);
    out["source"] = utf8(source);
    out["privacy"] = utf8(privacy);
    out["length"] = json { { "median", length.median }, { "p25", length.p25 }, { "p75", length.p75 },
        { "pct_under_20", length.pct_under_20 } };
    out["capitalization"] = json { { "pct_lowercase_start", capitalization.pct_lowercase_start },
        { "pct_all_lowercase", capitalization.pct_all_lowercase } };
    out["punctuation"] = json { { "pct_ending_period", punctuation.pct_ending_period },
        { "pct_ending_exclaim", punctuation.pct_ending_exclaim },
        { "pct_ending_question", punctuation.pct_ending_question },
        { "pct_ending_none", punctuation.pct_ending_none } };
    out["emoji"] = json { { "pct_messages_with_emoji", emoji.pct_messages_with_emoji }, { "top", tokenList(emoji.top) } };
    out["abbreviations"] = tokenList(abbreviations);
    out["openers"] = tokenList(openers);
    out["closers"] = tokenList(closers);
    out["bursts"] = json { { "burst_definition_minutes", bursts.burst_definition_minutes },
        { "median_messages_per_burst", bursts.median_messages_per_burst },
        { "p75_messages_per_burst", bursts.p75_messages_per_burst } };
    out["warnings"] = stringList(warnings);
    return out;
}

// Adds a closing newline to the indented text. The result is empty both when encode() refuses a
// share and when the text cannot be dumped.
std::optional<QByteArray> VadivozArireProfile::encodeFile() const
{
    const std::optional<json> object = encode();
    if (!object)
        return std::nullopt;
    try {
        // dump() throws on a string that is not valid UTF-8; the catch turns that into the same
        // empty result as the other failures.
        const std::string text = object->dump(2) + "\n";
        return QByteArray(text.data(), qsizetype(text.size()));
    } catch (const json::exception &) {
        return std::nullopt; // a text that is not valid UTF-8
    }
}

std::optional<VadivozArireProfile> VadivozArireProfile::decode(const nlohmann::json &document)
{
    if (!document.is_object())
        return std::nullopt;
    const StrictObject top(document);
    VadivozArireProfile p;
    // The chain stops at the first field that fails. Values already stored in p do no harm,
    // because p is local and is returned only at the very end.
    if (!top.text("kind", p.kind) || !top.text("profile_id", p.profile_id)
        || !top.text("display_name", p.display_name) || !top.text("scope", p.scope)
        || !top.text("generated_at", p.generated_at) || !top.integer("sample_size", p.sample_size)
        || !top.text("window_start", p.window_start) || !top.text("window_end", p.window_end)
        || !top.text("source", p.source) || !top.text("privacy", p.privacy))
        return std::nullopt;

    // Null has to be sorted out before texts() is asked, which accepts nothing but an array. A
    // present value of a wrong type still fails the whole profile.
    if (const auto handles = document.find("participant_handles");
        handles != document.end() && !handles->is_null()) {
        QStringList list;
        if (!top.texts("participant_handles", list))
            return std::nullopt;
        p.participant_handles = list;
    }

    const json *lengthObject = top.object("length");
    const json *capsObject = top.object("capitalization");
    const json *punctuationObject = top.object("punctuation");
    const json *emojiObject = top.object("emoji");
    const json *burstsObject = top.object("bursts");
    // The pointers are dereferenced just below, so all five sections must be known to exist first.
    if (!lengthObject || !capsObject || !punctuationObject || !emojiObject || !burstsObject)
        return std::nullopt;

    const StrictObject lengthStats(*lengthObject);
    const StrictObject caps(*capsObject);
    const StrictObject punctuation(*punctuationObject);
    const StrictObject emoji(*emojiObject);
    const StrictObject bursts(*burstsObject);
    // Only types and the int range are checked, so a negative length or a share above 1 is read as
    // stored.
    if (!lengthStats.integer("median", p.length.median) || !lengthStats.integer("p25", p.length.p25)
        || !lengthStats.integer("p75", p.length.p75) || !lengthStats.share("pct_under_20", p.length.pct_under_20)
        || !caps.share("pct_lowercase_start", p.capitalization.pct_lowercase_start)
        || !caps.share("pct_all_lowercase", p.capitalization.pct_all_lowercase)
        || !punctuation.share("pct_ending_period", p.punctuation.pct_ending_period)
        || !punctuation.share("pct_ending_exclaim", p.punctuation.pct_ending_exclaim)
        || !punctuation.share("pct_ending_question", p.punctuation.pct_ending_question)
        || !punctuation.share("pct_ending_none", p.punctuation.pct_ending_none)
        || !emoji.share("pct_messages_with_emoji", p.emoji.pct_messages_with_emoji)
        || !emoji.tokens("top", p.emoji.top)
        || !bursts.integer("burst_definition_minutes", p.bursts.burst_definition_minutes)
        || !bursts.integer("median_messages_per_burst", p.bursts.median_messages_per_burst)
        || !bursts.integer("p75_messages_per_burst", p.bursts.p75_messages_per_burst))
        return std::nullopt;

    // Empty arrays are fine here, but the keys themselves must be present, "warnings" included.
    if (!top.tokens("abbreviations", p.abbreviations) || !top.tokens("openers", p.openers)
        || !top.tokens("closers", p.closers) || !top.texts("warnings", p.warnings))
        return std::nullopt;
    return p;
}

} // namespace zarvo
