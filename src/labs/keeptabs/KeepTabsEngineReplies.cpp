// The decoders of the engine's three Keep Tabs replies.
#include "engines/EngineReplyReader.h"
#include "labs/keeptabs/KeepTabsCadenceResult.h"
#include "labs/keeptabs/KeepTabsRecommendResult.h"
#include "labs/keeptabs/KeepTabsStatusResult.h"

namespace zarvo {

using nlohmann::json;

// Nothing is checked here after a read: noticing a missing or mistyped field is left to the
// reader, which is why every field goes through it.
KeepTabsRecommendation KeepTabsRecommendation::fromJson(const json &json, EngineReplyReader &reader)
{
    KeepTabsRecommendation r;
    r.name = reader.requiredString(json, "name");
    r.bestHandle = reader.optionalString(json, "best_handle");
    r.outCount = reader.requiredInt(json, "out_count");
    r.callCount = reader.requiredInt(json, "call_count");
    // The day counts are optional because unknown differs from 0, which means contact today.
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
    // The count is taken as the engine sent it and is not compared with the number of rows read
    // next.
    r.count = reader.requiredInt(json, "count");
    r.recommendations = reader.requiredRows<KeepTabsRecommendation>(json, "recommendations");
    return r;
}

KeepTabsCadenceRow KeepTabsCadenceRow::fromJson(const json &json, EngineReplyReader &reader)
{
    KeepTabsCadenceRow r;
    // The key ties the row to the person asked about; the row carries no name or handle.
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
    r.cadences = reader.requiredRows<KeepTabsCadenceRow>(json, "cadences");
    return r;
}

KeepTabsStatusRow KeepTabsStatusRow::fromJson(const json &json, EngineReplyReader &reader)
{
    KeepTabsStatusRow r;
    r.canon = reader.requiredString(json, "canon");
    // Without a thread id the person still gets an overdue state in KeepTabsOverdue::apply, but no
    // priority flag, since flags are stored by thread.
    r.threadId = reader.optionalInt(json, "thread_id");
    // When both day counts are absent, apply treats the person as never contacted, which is
    // overdue unless snoozed.
    r.lastTextedDays = reader.optionalInt(json, "last_texted_days");
    r.lastCallDays = reader.optionalInt(json, "last_call_days");
    return r;
}

KeepTabsStatusResult KeepTabsStatusResult::fromJson(const json &json, EngineReplyReader &reader)
{
    KeepTabsStatusResult r;
    // KeepTabsOverdue::apply receives only the rows and not this value, so it has to be looked at
    // before the rows are used: a person without a row counts as overdue there.
    r.signalsAvailable = reader.requiredBool(json, "signals_available");
    r.count = reader.requiredInt(json, "count");
    r.statuses = reader.requiredRows<KeepTabsStatusRow>(json, "statuses");
    return r;
}

} // namespace zarvo
