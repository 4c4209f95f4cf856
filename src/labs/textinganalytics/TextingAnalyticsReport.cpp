/*
 * Turns the bytes of a report into typed records, and gives the rows of those records their ids.
 * Decoding first tries the event decoder; when that yields nothing, the text is parsed into a
 * tree, and this second path decides the result and the error message. On the tree path one Reader
 * passes through a function for each section and remembers the first misfit, after which its reads
 * return nothing and the whole report is refused. A missing or null member is no misfit and simply
 * leaves its field empty.
 */
#include "labs/textinganalytics/TextingAnalyticsReport.h"

#include "core/JsonReader.h"
#include "labs/textinganalytics/TextingAnalyticsReportEventDecoder.h"

#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zarvo {

namespace {

using nlohmann::json;
using Report = TextingAnalyticsReport;

// Reads the members of one record top to bottom; the first misfit stops every later read.
class Reader {
public:
    [[nodiscard]] bool failed() const { return !m_error.isEmpty(); }
    [[nodiscard]] const QString &error() const { return m_error; }

    void fail(const QString &where, const char *expected)
    {
        // The first misfit is kept, as later ones may only follow from it. The message names the
        // bare key without its path, so a wrong "name" reads the same in whichever section it
        // sits.
        if (m_error.isEmpty())
            m_error = QStringLiteral("The report couldn't be read: \"%1\" is not %2.")
                          .arg(where, QLatin1String(expected));
    }

    // The member, or null when it is missing, null, or a misfit happened before.
    const json *member(const json &object, const char *key)
    {
        if (failed())
            return nullptr;
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return nullptr;
        // This points into the parsed tree and is valid only while the tree lives.
        // decodeFromTree() keeps the tree until the records are filled with their own copies.
        return &*it;
    }

    // An empty result means either a missing member or a misfit, and only failed() tells the two
    // apart. The other typed reads work the same way.
    Report::Str string(const json &object, const char *key)
    {
        const json *value = member(object, key);
        if (!value)
            return std::nullopt;
        if (!value->is_string()) {
            fail(QLatin1String(key), "a string");
            return std::nullopt;
        }
        return QString::fromStdString(value->get_ref<const std::string &>());
    }

    Report::Num number(const json &object, const char *key)
    {
        const json *value = member(object, key);
        if (!value)
            return std::nullopt;
        if (!value->is_number()) {
            fail(QLatin1String(key), "a number");
            return std::nullopt;
        }
        // Integers are accepted too and become doubles, so above 2^53 the last digits can be lost.
        // Exact counts go through integer() instead.
        return value->get<double>();
    }

    Report::Int integer(const json &object, const char *key)
    {
        const json *value = member(object, key);
        if (!value)
            return std::nullopt;
        if (const auto whole = integerValue(*value))
            return whole;
        // Both 30.5 and the text "30" end up here and stop the decoding.
        fail(QLatin1String(key), "a whole number");
        return std::nullopt;
    }

    // A JSON object member, checked to be an object.
    const json *object(const json &parent, const char *key)
    {
        const json *value = member(parent, key);
        if (value && !value->is_object()) {
            fail(QLatin1String(key), "an object");
            return nullptr;
        }
        return value;
    }

    // The caller names Record, and decode fills it from the object and this Reader. An empty
    // object gives a record whose fields are empty, which differs from a missing one. After a
    // misfit inside, the half-filled record is dropped.
    template <typename Record, typename Decode>
    std::optional<Record> record(const json &parent, const char *key, Decode decode)
    {
        const json *value = object(parent, key);
        if (!value)
            return std::nullopt;
        Record out = decode(*value, *this);
        if (failed())
            return std::nullopt;
        return out;
    }

    // An empty list gives an empty list, while a missing one gives no value. One bad element
    // refuses the list, and with it the report; a null element counts as bad, unlike a null
    // member.
    template <typename Record, typename Decode>
    std::optional<QList<Record>> records(const json &parent, const char *key, Decode decode)
    {
        const json *value = member(parent, key);
        if (!value)
            return std::nullopt;
        if (!value->is_array()) {
            fail(QLatin1String(key), "a list");
            return std::nullopt;
        }
        QList<Record> out;
        out.reserve(qsizetype(value->size()));
        for (const json &element : *value) {
            if (!element.is_object()) {
                fail(QLatin1String(key), "a list of objects");
                return std::nullopt;
            }
            out.append(decode(element, *this));
            if (failed())
                return std::nullopt;
        }
        return out;
    }

    // A whole number: a signed or unsigned integer within 64 signed bits, or a float with no
    // fraction in that range (30.0 reads as 30).
    static std::optional<qint64> integerValue(const json &value)
    {
        // Unsigned has to be tested first, because nlohmann also reports unsigned values as
        // integers. Read as signed, 18446744073709551615 would turn into -1 instead of being
        // refused.
        if (value.is_number_unsigned())
            return Report::wholeNumber(value.get<std::uint64_t>());
        if (value.is_number_integer())
            return value.get<std::int64_t>();
        if (value.is_number_float())
            return Report::wholeNumber(value.get<double>());
        return std::nullopt;
    }

private:
    // Empty means that nothing has failed, so a failure always needs a text.
    QString m_error;
};

Report::Archetype archetype(const json &o, Reader &r)
{
    // The braces fill the fields by position, so the reads have to follow the order of the
    // struct's members. They also run from left to right, which settles the misfit that gets
    // reported.
    return { r.string(o, "name"), r.string(o, "short"), r.string(o, "verdict"), r.string(o, "why") };
}

// The percentages are taken as they come, without a check that they lie between 0 and 100 or grow
// with the time limit.
Report::Latency latency(const json &o, Reader &r)
{
    Report::Latency l;
    l.totalReplyPairs = r.integer(o, "total_reply_pairs");
    l.pctWithin5Min = r.number(o, "pct_within_5min");
    l.pctWithin30Min = r.number(o, "pct_within_30min");
    l.pctWithin1Hr = r.number(o, "pct_within_1hr");
    l.pctWithin4Hr = r.number(o, "pct_within_4hr");
    l.meanMinutes = r.number(o, "mean_minutes");
    l.medianMinutes = r.number(o, "median_minutes");
    l.threadCount = r.integer(o, "thread_count");
    return l;
}

Report::BallInCourt ballInCourt(const json &o, Reader &r)
{
    Report::BallInCourt b;
    b.totalThreadsSampled = r.integer(o, "total_threads_sampled");
    b.threadsWithBallInCourt = r.integer(o, "threads_with_ball_in_court");
    b.pctBallInCourt = r.number(o, "pct_ball_in_court");
    b.liveConversationsEstimate = r.integer(o, "live_conversations_estimate");
    return b;
}

Report::GroupThread groupThread(const json &o, Reader &r)
{
    Report::GroupThread g;
    g.threadLabel = r.string(o, "thread_label");
    g.participantCount = r.integer(o, "participant_count");
    g.total = r.integer(o, "total");
    g.userCount = r.integer(o, "user_count");
    g.userPct = r.number(o, "user_pct");
    g.fairShareRatio = r.number(o, "fair_share_ratio");
    return g;
}

Report::GroupContribution groupContribution(const json &o, Reader &r)
{
    Report::GroupContribution g;
    g.totalGroupsAnalyzed = r.integer(o, "total_groups_analyzed");
    g.totalMessagesInGroups = r.integer(o, "total_messages_in_groups");
    g.userMessagesInGroups = r.integer(o, "user_messages_in_groups");
    g.userContributionPct = r.number(o, "user_contribution_pct");
    g.userReactionRatePct = r.number(o, "user_reaction_rate_pct");
    g.groupsWhereUserSilent = r.integer(o, "groups_where_user_silent");
    g.groupsMostlyReactions = r.integer(o, "groups_mostly_reactions");
    // The decode function goes in by name and is called for each element with the same Reader, so
    // a misfit deep in a list is seen at the top.
    g.perThread = r.records<Report::GroupThread>(o, "per_thread", groupThread);
    return g;
}

// Serves three lists of people. Either figure may be missing, and the id uses whichever is there.
Report::PersonCount personCount(const json &o, Reader &r)
{
    return { r.string(o, "name"), r.integer(o, "count"), r.integer(o, "chars") };
}

Report::PersonShare personShare(const json &o, Reader &r)
{
    Report::PersonShare p;
    p.name = r.string(o, "name");
    p.youWords = r.integer(o, "you_words");
    p.themWords = r.integer(o, "them_words");
    p.yourSharePct = r.number(o, "your_share_pct");
    return p;
}

Report::TalkListen talkListen(const json &o, Reader &r)
{
    Report::TalkListen t;
    t.youWords = r.integer(o, "you_words");
    t.themWords = r.integer(o, "them_words");
    t.yourSharePct = r.number(o, "your_share_pct");
    t.perThread = r.records<Report::PersonShare>(o, "per_thread", personShare);
    return t;
}

Report::ActivityTrend::Row trendRow(const json &o, Reader &r)
{
    Report::ActivityTrend::Row row;
    row.period = r.string(o, "period");
    row.label = r.string(o, "label");
    row.sent = r.integer(o, "sent");
    row.received = r.integer(o, "received");
    row.oneToOneSent = r.integer(o, "one_to_one_sent");
    row.oneToOneReceived = r.integer(o, "one_to_one_received");
    row.groupSent = r.integer(o, "group_sent");
    row.groupReceived = r.integer(o, "group_received");
    return row;
}

Report::ActivityTrend activityTrend(const json &o, Reader &r)
{
    Report::ActivityTrend t;
    t.granularity = r.string(o, "granularity");
    t.rows = r.records<Report::ActivityTrend::Row>(o, "rows", trendRow);
    return t;
}

// Used for the cells of the list and for the single peak. The ranges of weekday and hour are not
// checked, so code that uses them as an index has to do so.
Report::Rhythm::Bucket rhythmBucket(const json &o, Reader &r)
{
    Report::Rhythm::Bucket b;
    b.weekday = r.integer(o, "weekday");
    b.hour = r.integer(o, "hour");
    b.sent = r.integer(o, "sent");
    b.received = r.integer(o, "received");
    b.total = r.integer(o, "total");
    return b;
}

Report::Rhythm rhythm(const json &o, Reader &r)
{
    Report::Rhythm out;
    out.buckets = r.records<Report::Rhythm::Bucket>(o, "buckets", rhythmBucket);
    out.peakSent = r.record<Report::Rhythm::Bucket>(o, "peak_sent", rhythmBucket);
    return out;
}

// Used for both sides of the mix and for each entry of its kinds.
Report::DirectionCounts directionCounts(const json &o, Reader &r)
{
    return { r.integer(o, "sent"), r.integer(o, "received") };
}

Report::ConversationMix conversationMix(const json &o, Reader &r)
{
    Report::ConversationMix m;
    m.oneToOne = r.record<Report::DirectionCounts>(o, "one_to_one", directionCounts);
    m.groups = r.record<Report::DirectionCounts>(o, "groups", directionCounts);
    // The keys of this object are data, such as "text" or "reaction" in the sample, so the loop
    // walks the members instead of asking for known names. A kind whose value is null is a misfit
    // here, since it does not pass through member().
    if (const json *kinds = r.object(o, "kinds")) {
        QMap<QString, Report::DirectionCounts> byKind;
        for (auto it = kinds->begin(); it != kinds->end() && !r.failed(); ++it) {
            if (!it->is_object()) {
                r.fail(QStringLiteral("kinds"), "a map of objects");
                break;
            }
            byKind.insert(QString::fromStdString(it.key()), directionCounts(*it, r));
        }
        // A map cut short by a misfit is not stored.
        if (!r.failed())
            m.kinds = std::move(byKind);
    }
    return m;
}

// The delta is read from the report and not worked out from the other two values, and the unit may
// be any text.
Report::Comparison::Metric metric(const json &o, Reader &r)
{
    Report::Comparison::Metric m;
    m.key = r.string(o, "key");
    m.label = r.string(o, "label");
    m.unit = r.string(o, "unit");
    m.current = r.number(o, "current");
    m.previous = r.number(o, "previous");
    m.delta = r.number(o, "delta");
    return m;
}

Report::Comparison comparison(const json &o, Reader &r)
{
    Report::Comparison c;
    c.mode = r.string(o, "mode");
    c.metrics = r.records<Report::Comparison::Metric>(o, "metrics", metric);
    return c;
}

Report::Initiators::Contact initiatorContact(const json &o, Reader &r)
{
    Report::Initiators::Contact c;
    c.name = r.string(o, "name");
    c.conversations = r.integer(o, "conversations");
    c.youStarted = r.integer(o, "you_started");
    c.theyStarted = r.integer(o, "they_started");
    c.pctYouStart = r.number(o, "pct_you_start");
    return c;
}

// The totals are not compared with each other: the sample's 188 and 222 add up to its 410
// conversations, but nothing here requires that.
Report::Initiators initiators(const json &o, Reader &r)
{
    Report::Initiators i;
    i.conversations = r.integer(o, "conversations");
    i.youStarted = r.integer(o, "you_started");
    i.theyStarted = r.integer(o, "they_started");
    i.pctYouStart = r.number(o, "pct_you_start");
    i.perContact = r.records<Report::Initiators::Contact>(o, "per_contact", initiatorContact);
    return i;
}

Report::Streaks::Entry streakEntry(const json &o, Reader &r)
{
    return { r.string(o, "name"), r.integer(o, "days"), r.string(o, "ended") };
}

Report::Streaks streaks(const json &o, Reader &r)
{
    Report::Streaks s;
    s.best = r.record<Report::Streaks::Entry>(o, "best", streakEntry);
    s.perContact = r.records<Report::Streaks::Entry>(o, "per_contact", streakEntry);
    return s;
}

Report::DoubleTexts::Contact doubleTextContact(const json &o, Reader &r)
{
    Report::DoubleTexts::Contact c;
    c.name = r.string(o, "name");
    c.doubleTexts = r.integer(o, "double_texts");
    c.outbound = r.integer(o, "outbound");
    c.ratePct = r.number(o, "rate_pct");
    return c;
}

Report::DoubleTexts doubleTexts(const json &o, Reader &r)
{
    Report::DoubleTexts d;
    d.doubleTexts = r.integer(o, "double_texts");
    d.outboundMessages = r.integer(o, "outbound_messages");
    d.ratePct = r.number(o, "rate_pct");
    d.perContact = r.records<Report::DoubleTexts::Contact>(o, "per_contact", doubleTextContact);
    return d;
}

Report::BusiestDay busiestDay(const json &o, Reader &r)
{
    Report::BusiestDay b;
    // The date stays text and is not checked to be a real day.
    b.date = r.string(o, "date");
    b.total = r.integer(o, "total");
    b.sent = r.integer(o, "sent");
    b.received = r.integer(o, "received");
    return b;
}

Report::Hours::Bucket hourBucket(const json &o, Reader &r)
{
    return { r.integer(o, "hour"), r.integer(o, "sent"), r.integer(o, "received") };
}

Report::Hours hours(const json &o, Reader &r)
{
    Report::Hours h;
    h.buckets = r.records<Report::Hours::Bucket>(o, "buckets", hourBucket);
    h.nightOwlPct = r.number(o, "night_owl_pct");
    h.peakHour = r.integer(o, "peak_hour");
    return h;
}

Report::TopShare::Person topSharePerson(const json &o, Reader &r)
{
    // The fields are filled by position: the count has to be whole, while the share may have a
    // fraction.
    return { r.string(o, "name"), r.integer(o, "count"), r.number(o, "pct") };
}

Report::TopShare topShare(const json &o, Reader &r)
{
    Report::TopShare t;
    t.total = r.integer(o, "total");
    t.people = r.records<Report::TopShare::Person>(o, "people", topSharePerson);
    t.othersCount = r.integer(o, "others_count");
    t.othersPct = r.number(o, "others_pct");
    return t;
}

// "top_emoji" as a list of strings wins; any other shape of it is ignored. Then "top" as a list
// of {emoji, count} objects, when it is a list at all.
Report::Emoji emoji(const json &o, Reader &r)
{
    Report::Emoji e;
    e.pctMessagesWithEmoji = r.number(o, "pct_messages_with_emoji");
    if (r.failed())
        return e;
    if (const json *list = r.member(o, "top_emoji"); list && list->is_array()) {
        QStringList out;
        // An empty list passes this test, so it gives an empty result and "top" is not looked at.
        // A mixed list is no misfit; it is dropped and "top" is tried instead.
        bool allStrings = true;
        for (const json &element : *list) {
            if (!element.is_string()) {
                allStrings = false;
                break;
            }
            out.append(QString::fromStdString(element.get_ref<const std::string &>()));
        }
        if (allStrings) {
            e.topEmoji = std::move(out);
            return e;
        }
    }
    // This form is held to stricter rules: once "top" is a list, an element that is not an object
    // refuses the report.
    const json *top = r.member(o, "top");
    if (!top || !top->is_array())
        return e;
    QStringList out;
    for (const json &element : *top) {
        if (!element.is_object()) {
            r.fail(QStringLiteral("top"), "a list of objects");
            return e;
        }
        // An object without a glyph is skipped. The count is not read, so the list's own order is
        // the order of the result.
        if (auto glyph = r.string(element, "emoji"))
            out.append(*glyph);
        if (r.failed())
            return e;
    }
    e.topEmoji = std::move(out);
    return e;
}

Report::Style style(const json &o, Reader &r)
{
    Report::Style s;
    s.medianChars = r.number(o, "median_chars");
    s.pctNoTerminalPunct = r.number(o, "pct_no_terminal_punct");
    // A report may give the share of messages that end in a period instead. The rest is then taken
    // as the value, so 35.8 becomes 64.2, and the clamp turns an input of 104 into 0. A misfit in
    // the first key does not lead here.
    if (!s.pctNoTerminalPunct && !r.failed()) {
        if (const auto endPeriod = r.number(o, "pct_end_period"))
            s.pctNoTerminalPunct = std::clamp(100.0 - *endPeriod, 0.0, 100.0);
    }
    return s;
}

Report::Age age(const json &o, Reader &r)
{
    Report::Age a;
    a.estimatedAge = r.integer(o, "estimated_age");
    // The confidence may be a word or a number and is kept as text either way: 0.8 becomes "0.8"
    // and 1 becomes "1.0". Any other type leaves it empty without a misfit.
    if (const json *confidence = r.member(o, "confidence")) {
        if (confidence->is_string())
            a.confidence = QString::fromStdString(confidence->get_ref<const std::string &>());
        else if (confidence->is_number())
            a.confidence = Report::shortestNumberText(confidence->get<double>());
    }
    return a;
}

Report::Filters filters(const json &o, Reader &r)
{
    return { r.integer(o, "excluded_business_1to1_threads") };
}

// Every member is optional, and unknown ones are ignored. The schema version is stored but not
// compared with anything. After a misfit the remaining lines still run, but each read returns at
// once, so the first wrong member in this order is the one reported.
Report report(const json &o, Reader &r)
{
    Report out;
    out.schemaVersion = r.string(o, "schema_version");
    // Read as a number, since the time may be written as 1765800000000.0. Whole milliseconds of
    // this size fit exactly in a double.
    out.generatedAtMs = r.number(o, "generated_at_ms");
    out.windowLabel = r.string(o, "window_label");
    out.windowDays = r.integer(o, "window_days");
    out.totalSent = r.integer(o, "total_sent");
    out.archetype = r.record<Report::Archetype>(o, "archetype", archetype);
    out.latency = r.record<Report::Latency>(o, "latency", latency);
    out.ballInCourt = r.record<Report::BallInCourt>(o, "ball_in_court", ballInCourt);
    out.groupContribution = r.record<Report::GroupContribution>(o, "group_contribution", groupContribution);
    out.topPeople = r.records<Report::PersonCount>(o, "top_people", personCount);
    out.topPeopleL30 = r.records<Report::PersonCount>(o, "top_people_l30", personCount);
    out.topPeopleByChars = r.records<Report::PersonCount>(o, "top_people_by_chars", personCount);
    out.talkListen = r.record<Report::TalkListen>(o, "talk_listen", talkListen);
    out.activityTrend = r.record<Report::ActivityTrend>(o, "activity_trend", activityTrend);
    out.rhythm = r.record<Report::Rhythm>(o, "rhythm", rhythm);
    out.conversationMix = r.record<Report::ConversationMix>(o, "conversation_mix", conversationMix);
    out.comparison = r.record<Report::Comparison>(o, "comparison", comparison);
    out.initiators = r.record<Report::Initiators>(o, "initiators", initiators);
    out.streaks = r.record<Report::Streaks>(o, "streaks", streaks);
    out.doubleTexts = r.record<Report::DoubleTexts>(o, "double_texts", doubleTexts);
    out.busiestDay = r.record<Report::BusiestDay>(o, "busiest_day", busiestDay);
    out.hours = r.record<Report::Hours>(o, "hours", hours);
    out.topShare = r.record<Report::TopShare>(o, "top_share", topShare);
    out.emoji = r.record<Report::Emoji>(o, "emoji", emoji);
    out.style = r.record<Report::Style>(o, "style", style);
    out.age = r.record<Report::Age>(o, "age", age);
    out.filters = r.record<Report::Filters>(o, "filters", filters);
    return out;
}

QString part(const Report::Str &text, const char *fallback)
{
    // The fallback stands in only for a missing text; a text that is present but empty is used as
    // it is.
    return text ? *text : QLatin1String(fallback);
}

QString part(const Report::Int &value)
{
    // A missing number and a real 0 look the same in an id.
    return QString::number(value.value_or(0));
}

QString joined(std::initializer_list<QString> parts)
{
    // Dashes inside a name are not escaped, so an id can be compared but not split back into its
    // parts.
    return QStringList(parts).join(QLatin1Char('-'));
}

} // namespace

TextingAnalyticsReport::DecodeResult TextingAnalyticsReport::decode(QByteArrayView bytes)
{
    // An empty result here is not yet an error, since the tree gets to judge the same bytes.
    // Reports accepted at this point skip the functions above, so a change in how a field is read
    // has to be made in both decoders.
    if (std::optional<TextingAnalyticsReport> report = TextingAnalyticsReportEventDecoder::decode(bytes))
        return { std::move(report), {} };
    return decodeFromTree(bytes);
}

TextingAnalyticsReport::DecodeResult TextingAnalyticsReport::decodeFromTree(QByteArrayView bytes)
{
    // The caps bound the size and nesting of the input. Requiring an object at the root matters to
    // report(), which looks up members in it straight away.
    JsonCaps caps;
    caps.maxBytes = kMaxReportBytes;
    caps.maxDepth = kMaxReportDepth;
    caps.requireObject = true;
    const JsonReadResult parsed = JsonReader::parse(bytes, caps);
    if (!parsed)
        return { std::nullopt,
            parsed.error ? parsed.error->message : QStringLiteral("The report couldn't be read.") };
    Reader reader;
    Report out = report(*parsed.value, reader);
    // Checked once the record is complete, as the section functions return normally after a
    // misfit. What they had filled is thrown away.
    if (reader.failed())
        return { std::nullopt, reader.error() };
    return { std::move(out), {} };
}

std::optional<qint64> TextingAnalyticsReport::wholeNumber(std::uint64_t value)
{
    // 9223372036854775807 still fits; one more is refused, as the cast would make it negative.
    if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(value);
}

std::optional<qint64> TextingAnalyticsReport::wholeNumber(double value)
{
    // -2^63 is representable; 2^63 is not.
    if (!std::isfinite(value) || value != std::trunc(value) || value < -9223372036854775808.0
        || value >= 9223372036854775808.0)
        return std::nullopt;
    // The checks have to come first, because casting a double outside the range of the integer is
    // undefined.
    return qint64(value);
}

QString TextingAnalyticsReport::shortestNumberText(double value)
{
    char buffer[64];
    // Without a precision, to_chars() writes the shortest text that reads back as the same double,
    // so 0.1 stays "0.1".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return QString::number(value);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // A whole value gets a fraction, so 3 becomes "3.0". Text with an exponent, such as "1e+30",
    // is left alone, as are infinity and NaN.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

QString Report::GroupThread::id() const
{
    // A labelled thread without counts gives "Family-0-0", and one without a label starts with
    // "group". Threads that agree in all three parts share an id.
    return joined({ part(threadLabel, "group"), part(total), part(userCount) });
}

QString Report::PersonCount::id() const
{
    // The characters are used only when the count is missing; a count of 0 is still a count.
    return joined({ part(name, "person"), part(count ? count : chars) });
}

QString Report::PersonShare::id() const
{
    return joined({ part(name, "person"), part(youWords), part(themWords) });
}

QString Report::ActivityTrend::Row::id() const
{
    // The period alone identifies a row, so its id stays the same when the counts change. The
    // counts serve as a last resort, and two such rows with equal counts share an id.
    if (period)
        return *period;
    if (label)
        return *label;
    return joined({ part(sent), part(received) });
}

QString Report::Rhythm::Bucket::id() const
{
    // Built from the cell's place and not from its counts: weekday 5 at hour 21 is "5-21" in every
    // report.
    return joined({ part(weekday), part(hour) });
}

QString Report::Comparison::Metric::id() const
{
    if (key)
        return *key;
    if (label)
        return *label;
    // A metric with neither key nor label gets a new random id at each call. Code that has to find
    // the row again must keep the first answer.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString Report::Initiators::Contact::id() const
{
    return joined({ part(name, "person"), part(conversations) });
}

QString Report::Streaks::Entry::id() const
{
    // Without an end date the id still closes with a dash, as in "person-34-".
    return joined({ part(name, "person"), part(days), ended.value_or(QString()) });
}

QString Report::DoubleTexts::Contact::id() const
{
    return joined({ part(name, "person"), part(doubleTexts) });
}

QString Report::TopShare::Person::id() const
{
    // The share is left out, so people with the same name and count get the same id.
    return joined({ part(name, "person"), part(count) });
}

} // namespace zarvo
