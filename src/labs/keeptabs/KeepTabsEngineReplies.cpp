// The decoders of the engine's three Keep Tabs replies.
#include "engines/EngineReplyReader.h"
#include "labs/keeptabs/KeepTabsCadenceResult.h"
#include "labs/keeptabs/KeepTabsRecommendResult.h"
#include "labs/keeptabs/KeepTabsStatusResult.h"

namespace zarvo {

using nlohmann::json;

namespace {

template <typename Row> QList<Row> rows(const json &object, const char *key, EngineReplyReader &reader)
{
    QList<Row> out;
    for (const json &item : reader.requiredArray(object, key)) {
        if (!reader.requireObject(item, QString::fromUtf8(key)))
            return {};
        out << Row::fromJson(item, reader);
        if (reader.failed())
            return {};
    }
    return out;
}

} // namespace

KeepTabsRecommendation KeepTabsRecommendation::fromJson(const json &json, EngineReplyReader &reader)
{
    KeepTabsRecommendation r;
    r.name = reader.requiredString(json, "name");
    r.bestHandle = reader.optionalString(json, "best_handle");
    r.outCount = reader.requiredInt(json, "out_count");
    r.callCount = reader.requiredInt(json, "call_count");
    r.lastTextedDays = reader.optionalInt(json, "last_texted_days");
    r.lastCallDays = reader.optionalInt(json, "last_call_days");
    r.suggestedFrequencyDays = reader.requiredInt(json, "suggested_frequency_days");
    r.why = reader.requiredString(json, "why");
    return r;
}

KeepTabsRecommendResult KeepTabsRecommendResult::fromJson(const json &json, EngineReplyReader &reader)
{
    KeepTabsRecommendResult r;
    r.contactsAvailable = reader.requiredBool(json, "contacts_available");
    r.signalsAvailable = reader.requiredBool(json, "signals_available");
    r.count = reader.requiredInt(json, "count");
    r.recommendations = rows<KeepTabsRecommendation>(json, "recommendations", reader);
    return r;
}

KeepTabsCadenceRow KeepTabsCadenceRow::fromJson(const json &json, EngineReplyReader &reader)
{
    KeepTabsCadenceRow r;
    r.canon = reader.requiredString(json, "canon");
    r.suggestedFrequencyDays = reader.requiredInt(json, "suggested_frequency_days");
    r.lastContactedDays = reader.optionalInt(json, "last_contacted_days");
    return r;
}

KeepTabsCadenceResult KeepTabsCadenceResult::fromJson(const json &json, EngineReplyReader &reader)
{
    KeepTabsCadenceResult r;
    r.signalsAvailable = reader.requiredBool(json, "signals_available");
    r.count = reader.requiredInt(json, "count");
    r.cadences = rows<KeepTabsCadenceRow>(json, "cadences", reader);
    return r;
}

KeepTabsStatusRow KeepTabsStatusRow::fromJson(const json &json, EngineReplyReader &reader)
{
    KeepTabsStatusRow r;
    r.canon = reader.requiredString(json, "canon");
    r.threadId = reader.optionalInt(json, "thread_id");
    r.lastTextedDays = reader.optionalInt(json, "last_texted_days");
    r.lastCallDays = reader.optionalInt(json, "last_call_days");
    return r;
}

KeepTabsStatusResult KeepTabsStatusResult::fromJson(const json &json, EngineReplyReader &reader)
{
    KeepTabsStatusResult r;
    r.signalsAvailable = reader.requiredBool(json, "signals_available");
    r.count = reader.requiredInt(json, "count");
    r.statuses = rows<KeepTabsStatusRow>(json, "statuses", reader);
    return r;
}

} // namespace zarvo
