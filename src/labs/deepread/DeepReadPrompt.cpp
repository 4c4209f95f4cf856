/*
 * Builds the full text sent to the model: a fixed instruction, then the statistics as JSON. prompt
 * joins instructionText and statsJSON, and statsJSON assembles its document from the small
 * converters, one per struct. The instruction names keys of that document, and the reply shape it
 * asks for uses keys that DeepReadParser reads, so a key renamed in one place must be renamed in
 * the others.
 */
#include "labs/deepread/DeepReadPrompt.h"

#include <nlohmann/json.hpp>

namespace zarvo::DeepReadPrompt {

namespace {

using nlohmann::json;

// nlohmann turns a braced list into an object only when every entry is a pair starting with a
// string; one entry of another form would make the whole an array.
json styleJson(const DeepReadStats::Style &style)
{
    return {
        { "message_count", style.messageCount },
        { "median_chars", style.medianChars },
        { "pct_lowercase_start", style.pctLowercaseStart },
        { "pct_ending_period", style.pctEndingPeriod },
        { "pct_ending_exclaim", style.pctEndingExclaim },
        { "pct_ending_question", style.pctEndingQuestion },
        { "pct_with_emoji", style.pctWithEmoji },
    };
}

json ghostingJson(const DeepReadStats::Ghosting &ghosting)
{
    json object = {
        { "threads_sampled", ghosting.threadsSampled },
        { "threads_awaiting_my_reply", ghosting.threadsAwaitingMyReply },
        { "threads_awaiting_their_reply", ghosting.threadsAwaitingTheirReply },
        { "pct_replies_over24h", ghosting.pctRepliesOver24h },
    };
    // With no measured reply the key is left out, so the model does not see a 0 that would read as
    // instant replies.
    if (ghosting.medianReplyMinutes)
        object["median_reply_minutes"] = *ghosting.medianReplyMinutes;
    if (ghosting.p90ReplyMinutes)
        object["p90_reply_minutes"] = *ghosting.p90ReplyMinutes;
    return object;
}

// Records need not share the same keys: reply_minutes appears only where a reply time is set. The
// contact is converted to UTF-8, which dump expects of its strings.
json sampleJson(const DeepReadStats::SampleRecord &record)
{
    json object = {
        { "contact", record.contact.toUtf8().toStdString() },
        { "from_me", record.fromMe },
        { "weekday", record.weekday },
        { "hour", record.hour },
        { "chars", record.chars },
        { "has_emoji", record.hasEmoji },
    };
    if (record.replyMinutes)
        object["reply_minutes"] = *record.replyMinutes;
    return object;
}

} // namespace

QString instructionText()
{
    // Each comma ends one prompt line; adjacent literals without a comma join into one, so a lost
    // comma merges two lines. The bytes are read back as UTF-8 below, which the escaped dash
    // depends on.
    static const char *const lines[] = {
        "You turn privacy-scrubbed aggregate texting statistics into a short, sharp personality read for a "
        "\"Chatterfold\" story.",
        "",
        "Privacy constraints:",
        "- You are receiving aggregate counts, percentages, and a sampled list of per-message metadata "
        "records only.",
        "- You are not receiving message bodies, names, phone numbers, emails, or handles. Contacts are "
        "positional "
        "pseudonyms like \"c1\".",
        "- Do not invent specific people, events, quotes, or relationships. Every claim must trace to the "
        "numbers.",
        "- Do not ask for message bodies.",
        "",
        "Voice: confident, playful, lightly roasty \u2014 never mean, never clinical. Each field renders on "
        "a story "
        "card, so keep every string tight.",
        "",
        "Field guide:",
        "- voice_signature: the signature of how this person texts (length, casing, punctuation, emoji, "
        "pacing).",
        "- ghosting: how often they leave people hanging, grounded in the reply latencies and hanging-thread "
        "counts. "
        "The roast stays gentle.",
        "- vibe: a 2-4 word archetype naming their overall texting energy, with one sentence of evidence "
        "citing the "
        "stats.",
        "- rorivazir: how differently they text during weekday work hours (outbound_work_hours) versus off "
        "hours "
        "(outbound_off_hours). 0 = the same person all day, 100 = fully severed.",
        "",
        "Return strict JSON only, exactly this shape:",
        "{",
        "  \"voice_signature\": { \"traits\": [\"3-5 short trait phrases\"], \"summary\": \"one sentence\" "
        "},",
        "  \"ghosting\": { \"headline\": \"one short line\", \"roast\": \"one gentle roast sentence\" },",
        "  \"vibe\": { \"archetype\": \"2-4 word archetype\", \"evidence\": \"one sentence citing the "
        "stats\" },",
        "  \"rorivazir\": { \"score\": 0, \"one_liner\": \"one sentence\" }",
        "}",
        "",
        "Stats:",
    };
    QString text;
    for (const char *line : lines) {
        text += QString::fromUtf8(line);
        // The last line gets its break too, so the JSON starts on its own line after "Stats:".
        text += QLatin1Char('\n');
    }
    return text;
}

QString prompt(const DeepReadStats &stats)
{
    return instructionText() + statsJSON(stats);
}

QString statsJSON(const DeepReadStats &stats)
{
    // An explicit array, since a default json value is null and an empty sample would print as
    // null instead of [].
    json sample = json::array();
    for (const DeepReadStats::SampleRecord &record : stats.sample)
        sample.push_back(sampleJson(record));
    const json document = {
        { "window_days", stats.windowDays },
        { "total_messages", stats.totalMessages },
        { "outbound_overall", styleJson(stats.outboundOverall) },
        { "outbound_work_hours", styleJson(stats.outboundWorkHours) },
        { "outbound_off_hours", styleJson(stats.outboundOffHours) },
        { "ghosting", ghostingJson(stats.ghosting) },
        { "sample", sample },
    };
    try {
        // Indents by 2 and leaves non-ASCII characters unescaped. The strict handler makes dump
        // throw on invalid UTF-8 instead of replacing or dropping bytes, and the catch turns that
        // into an empty object.
        return QString::fromStdString(document.dump(2, ' ', false, json::error_handler_t::strict));
    } catch (const json::exception &) {
        return QStringLiteral("{}");
    }
}

} // namespace zarvo::DeepReadPrompt
