/*
 * Builds the birthday and gap records from the engine's JSON and derives the ids by which the rest
 * of the code recognises them. Each fromJson pulls its keys through the reader it is given, and
 * the two list replies have the reader build their rows as well. The records are returned without
 * checks of their own, so the handling of a missing or mistyped key rests with the reader.
 */
#include "birthdays/UpcomingBirthday.h"

#include "engines/EngineReplyReader.h"

namespace zarvo {

using nlohmann::json;

QString UpcomingBirthday::id() const
{
    // Handle "h1", name "Ann" and birthday "03-14" give "h1|Ann|03-14"; without a handle the
    // leading bar stays, as in "|Ann|03-14". A change to any of the three makes a new id, and a
    // snooze stored under the old one no longer matches.
    return bestHandle.value_or(QString()) + QLatin1Char('|') + name + QLatin1Char('|') + birthday;
}

QString UpcomingBirthday::occurrenceID() const
{
    // Continuing that example: "h1|Ann|03-14|2026-03-14".
    return id() + QLatin1Char('|') + nextOccurrence;
}

QStringList UpcomingBirthday::allHandles() const
{
    QStringList all;
    if (bestHandle)
        all.append(*bestHandle);
    // Duplicates are kept, so a best handle that is also among the handles appears twice.
    all.append(handles);
    return all;
}

// Inside the body, json means the parameter, which hides the type alias of the same name.
UpcomingBirthday UpcomingBirthday::fromJson(const json &json, EngineReplyReader &reader)
{
    UpcomingBirthday r;
    r.name = reader.requiredString(json, "name");
    r.birthday = reader.requiredString(json, "birthday");
    r.nextOccurrence = reader.requiredString(json, "next_occurrence");
    r.daysUntil = reader.requiredInt(json, "days_until");
    r.weekday = reader.requiredString(json, "weekday");
    r.ageTurning = reader.optionalInt(json, "age_turning");
    r.relationship = reader.optionalString(json, "relationship");
    r.notes = reader.optionalString(json, "notes");
    r.bestHandle = reader.optionalString(json, "best_handle");
    r.handles = reader.requiredStrings(json, "handles");
    r.source = reader.requiredString(json, "source");
    r.pinned = reader.requiredBool(json, "pinned");
    r.muted = reader.requiredBool(json, "muted");
    r.outCount = reader.requiredInt(json, "out_count");
    r.textRank = reader.optionalInt(json, "text_rank");
    r.callCount = reader.requiredInt(json, "call_count");
    r.callRank = reader.optionalInt(json, "call_rank");
    r.wishedBefore = reader.requiredBool(json, "wished_before");
    // picks() looks for the occurrence's year in this list, not at wishedBefore, to decide whether
    // a reminder is still due.
    r.wishedYears = reader.requiredInts(json, "wished_years");
    r.suggested = reader.requiredBool(json, "suggested");
    r.reasons = reader.requiredStrings(json, "reasons");
    r.suggestedMessage = reader.requiredString(json, "suggested_message");
    return r;
}

BirthdayListResult BirthdayListResult::fromJson(const json &json, EngineReplyReader &reader)
{
    BirthdayListResult r;
    r.today = reader.requiredString(json, "today");
    r.windowDays = reader.requiredInt(json, "window_days");
    r.topN = reader.requiredInt(json, "top_n");
    r.signalsAvailable = reader.requiredBool(json, "signals_available");
    // Taken as the engine sent it, not computed from the rows or compared with their number.
    r.count = reader.requiredInt(json, "count");
    r.upcoming = reader.requiredRows<UpcomingBirthday>(json, "upcoming");
    return r;
}

QString GapContact::id() const
{
    // There is no birthday to add, so the id has two parts, as in "h1|Ann"; visibleGaps() matches
    // its sets against this text.
    return bestHandle.value_or(QString()) + QLatin1Char('|') + name;
}

GapContact GapContact::fromJson(const json &json, EngineReplyReader &reader)
{
    GapContact r;
    r.name = reader.requiredString(json, "name");
    r.bestHandle = reader.optionalString(json, "best_handle");
    r.outCount = reader.requiredInt(json, "out_count");
    r.callCount = reader.requiredInt(json, "call_count");
    r.reasons = reader.requiredStrings(json, "reasons");
    return r;
}

GapsResult GapsResult::fromJson(const json &json, EngineReplyReader &reader)
{
    GapsResult r;
    r.contactsAvailable = reader.requiredBool(json, "contacts_available");
    r.count = reader.requiredInt(json, "count");
    r.gaps = reader.requiredRows<GapContact>(json, "gaps");
    return r;
}

} // namespace zarvo
