/*
 * Decodes a texting analytics report straight from the JSON parser's events, without building a
 * tree first. Constant tables pair JSON names with a kind and typed setters, and a handler walks
 * them: a name picks the current field, the next event fills it, and a stack of frames tracks
 * which record, list, map or skipped value is open. Values that depend on several members wait in
 * a scratch until their object ends. The tables work through untyped pointers, so a frame's target
 * must be exactly the type its schema was made for. At the first event that does not fit, the
 * parse stops and the caller gets no report, even if part of one was filled.
 */
#include "labs/textinganalytics/TextingAnalyticsReportEventDecoder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarvo {

namespace {

using Report = TextingAnalyticsReport;
using json = nlohmann::json;

// What a member holds, and so which events it takes.
enum class Kind : std::uint8_t {
    text,
    number,
    whole,
    record, // an object read by its own member list
    records, // a list of such objects
    kinds, // an object of such objects under any names (the conversation kinds)
    confidence, // a text, or a number's shortest text; any other type leaves it absent
    endPeriod, // the style's end-period share, used only without the no-terminal share
    emojiTexts, // "top_emoji": a list of texts wins; any other shape is ignored
    emojiObjects, // "top": a list of {"emoji": text} objects, read when "top_emoji" did not win
    glyph, // "emoji" inside one of those objects
};

// What the tolerant sections gather before their object ends.
struct Scratch {
    bool textsListed = false; // "top_emoji" was a list...
    bool textsOnly = true; // ...of texts only
    QStringList texts;
    bool objectsListed = false; // "top" was a list
    QStringList glyphs;
    std::optional<double> endPeriod;
};

struct Schema;

// One row of a member table. The handler picks the function pointer by kind and calls it without a
// null check, so a row must set the ones its kind uses: putText for text and confidence, open and
// child for record and kinds, and append as well for records.
struct Field {
    std::string_view key;
    Kind kind;
    void (*putText)(void *record, QString &&value) = nullptr;
    void (*putNumber)(void *record, double value) = nullptr;
    void (*putWhole)(void *record, qint64 value) = nullptr;
    // record, records, kinds: makes the member present and gives the record, list or map.
    void *(*open)(void *record) = nullptr;
    // records: a new element at the end of the list.
    void *(*append)(void *list) = nullptr;
    const Schema *child = nullptr;
};

// The member list of one object type. The span does not own its fields, so the array behind it
// must live as long as the schema; the tables below are namespace constants for that reason.
struct Schema {
    std::span<const Field> fields;
    // Settles what depends on several members once the object ends.
    void (*finish)(void *record, Scratch &scratch) = nullptr;
};

// A schema of the record type T, so a member can only be given the shape of its own type.
template <typename T> struct Shape {
    Schema schema;
};

// Splits a member pointer into its class and its type. For &Archetype::shortForm the owner is
// Archetype and the value is std::optional<QString>, from which InnerOf takes QString.
template <typename> struct MemberPointer;
template <typename O, typename V> struct MemberPointer<V O::*> {
    using Owner = O;
    using Value = V;
};
template <auto M> using OwnerOf = typename MemberPointer<decltype(M)>::Owner;
// The type inside the member's optional.
template <auto M> using InnerOf = typename MemberPointer<decltype(M)>::Value::value_type;

// The cast is unchecked: record must point to an OwnerOf<M>. That holds because a schema and its
// target are always pushed together, and the table builders tie each child shape to the type of
// its member.
template <auto M> OwnerOf<M> &owner(void *record)
{
    return *static_cast<OwnerOf<M> *>(record);
}

template <auto M> void putText(void *record, QString &&value)
{
    owner<M>(record).*M = std::move(value);
}

template <auto M> void putNumber(void *record, double value)
{
    owner<M>(record).*M = value;
}

template <auto M> void putWhole(void *record, qint64 value)
{
    owner<M>(record).*M = value;
}

// Makes the optional present before anything inside it is read, so an empty object or list gives a
// present but empty member, while a null leaves it absent. The returned address stays good as long
// as the enclosing record does not move.
template <auto M> void *emplace(void *record)
{
    return &(owner<M>(record).*M).emplace();
}

// The returned address is good only until the list grows again. Elements arrive one after the
// other, so an element's frame is closed before the next append can move it.
template <typename T> void *appendTo(void *list)
{
    return &static_cast<QList<T> *>(list)->emplace_back();
}

template <auto M> constexpr Field text(std::string_view key)
{
    return { .key = key, .kind = Kind::text, .putText = &putText<M> };
}

template <auto M> constexpr Field number(std::string_view key)
{
    return { .key = key, .kind = Kind::number, .putNumber = &putNumber<M> };
}

template <auto M> constexpr Field whole(std::string_view key)
{
    return { .key = key, .kind = Kind::whole, .putWhole = &putWhole<M> };
}

// The shape parameter must have the member's own inner type, so pairing a member with another
// record's schema fails to compile. The field keeps the address of the shape, which must therefore
// be a constant with static storage, defined above its parent's table.
template <auto M> constexpr Field record(std::string_view key, const Shape<InnerOf<M>> &shape)
{
    return { .key = key, .kind = Kind::record, .open = &emplace<M>, .child = &shape.schema };
}

template <auto M>
constexpr Field records(std::string_view key, const Shape<typename InnerOf<M>::value_type> &shape)
{
    return { .key = key,
        .kind = Kind::records,
        .open = &emplace<M>,
        .append = &appendTo<typename InnerOf<M>::value_type>,
        .child = &shape.schema };
}

// The array is taken by reference so that its length is known at compile time and the span can
// point into it. T is not stored; it only marks the result for the type checks in record and
// records.
template <typename T, std::size_t N>
constexpr Shape<T> shape(const Field (&fields)[N], void (*finish)(void *, Scratch &) = nullptr)
{
    // Members met are marked in one 64-bit word.
    static_assert(N <= 64);
    return { { std::span<const Field>(fields), finish } };
}

// The members of every record, under the names the tree reading uses.

using A = Report::Archetype;
constexpr Field kArchetypeFields[] = { text<&A::name>("name"), text<&A::shortForm>("short"),
    text<&A::verdict>("verdict"), text<&A::why>("why") };
constexpr auto kArchetype = shape<A>(kArchetypeFields);

using L = Report::Latency;
constexpr Field kLatencyFields[]
    = { whole<&L::totalReplyPairs>("total_reply_pairs"), number<&L::pctWithin5Min>("pct_within_5min"),
          number<&L::pctWithin30Min>("pct_within_30min"), number<&L::pctWithin1Hr>("pct_within_1hr"),
          number<&L::pctWithin4Hr>("pct_within_4hr"), number<&L::meanMinutes>("mean_minutes"),
          number<&L::medianMinutes>("median_minutes"), whole<&L::threadCount>("thread_count") };
constexpr auto kLatency = shape<L>(kLatencyFields);

using B = Report::BallInCourt;
constexpr Field kBallInCourtFields[] = { whole<&B::totalThreadsSampled>("total_threads_sampled"),
    whole<&B::threadsWithBallInCourt>("threads_with_ball_in_court"),
    number<&B::pctBallInCourt>("pct_ball_in_court"),
    whole<&B::liveConversationsEstimate>("live_conversations_estimate") };
constexpr auto kBallInCourt = shape<B>(kBallInCourtFields);

using GT = Report::GroupThread;
constexpr Field kGroupThreadFields[]
    = { text<&GT::threadLabel>("thread_label"), whole<&GT::participantCount>("participant_count"),
          whole<&GT::total>("total"), whole<&GT::userCount>("user_count"), number<&GT::userPct>("user_pct"),
          number<&GT::fairShareRatio>("fair_share_ratio") };
constexpr auto kGroupThread = shape<GT>(kGroupThreadFields);

using GC = Report::GroupContribution;
constexpr Field kGroupContributionFields[] = { whole<&GC::totalGroupsAnalyzed>("total_groups_analyzed"),
    whole<&GC::totalMessagesInGroups>("total_messages_in_groups"),
    whole<&GC::userMessagesInGroups>("user_messages_in_groups"),
    number<&GC::userContributionPct>("user_contribution_pct"),
    number<&GC::userReactionRatePct>("user_reaction_rate_pct"),
    whole<&GC::groupsWhereUserSilent>("groups_where_user_silent"),
    whole<&GC::groupsMostlyReactions>("groups_mostly_reactions"),
    records<&GC::perThread>("per_thread", kGroupThread) };
constexpr auto kGroupContribution = shape<GC>(kGroupContributionFields);

using PC = Report::PersonCount;
constexpr Field kPersonCountFields[]
    = { text<&PC::name>("name"), whole<&PC::count>("count"), whole<&PC::chars>("chars") };
constexpr auto kPersonCount = shape<PC>(kPersonCountFields);

using PS = Report::PersonShare;
constexpr Field kPersonShareFields[] = { text<&PS::name>("name"), whole<&PS::youWords>("you_words"),
    whole<&PS::themWords>("them_words"), number<&PS::yourSharePct>("your_share_pct") };
constexpr auto kPersonShare = shape<PS>(kPersonShareFields);

using TL = Report::TalkListen;
constexpr Field kTalkListenFields[]
    = { whole<&TL::youWords>("you_words"), whole<&TL::themWords>("them_words"),
          number<&TL::yourSharePct>("your_share_pct"), records<&TL::perThread>("per_thread", kPersonShare) };
constexpr auto kTalkListen = shape<TL>(kTalkListenFields);

using TR = Report::ActivityTrend::Row;
constexpr Field kTrendRowFields[] = { text<&TR::period>("period"), text<&TR::label>("label"),
    whole<&TR::sent>("sent"), whole<&TR::received>("received"), whole<&TR::oneToOneSent>("one_to_one_sent"),
    whole<&TR::oneToOneReceived>("one_to_one_received"), whole<&TR::groupSent>("group_sent"),
    whole<&TR::groupReceived>("group_received") };
constexpr auto kTrendRow = shape<TR>(kTrendRowFields);

using AT = Report::ActivityTrend;
constexpr Field kActivityTrendFields[]
    = { text<&AT::granularity>("granularity"), records<&AT::rows>("rows", kTrendRow) };
constexpr auto kActivityTrend = shape<AT>(kActivityTrendFields);

using RB = Report::Rhythm::Bucket;
constexpr Field kRhythmBucketFields[] = { whole<&RB::weekday>("weekday"), whole<&RB::hour>("hour"),
    whole<&RB::sent>("sent"), whole<&RB::received>("received"), whole<&RB::total>("total") };
constexpr auto kRhythmBucket = shape<RB>(kRhythmBucketFields);

using R = Report::Rhythm;
constexpr Field kRhythmFields[]
    = { records<&R::buckets>("buckets", kRhythmBucket), record<&R::peakSent>("peak_sent", kRhythmBucket) };
constexpr auto kRhythm = shape<R>(kRhythmFields);

using DC = Report::DirectionCounts;
constexpr Field kDirectionCountsFields[] = { whole<&DC::sent>("sent"), whole<&DC::received>("received") };
constexpr auto kDirectionCounts = shape<DC>(kDirectionCountsFields);

using CM = Report::ConversationMix;
// The kinds row is written by hand, without the type check the helpers give. Its child must stay
// the schema of the map's value type, because start_object casts the target to a map of
// DirectionCounts.
constexpr Field kConversationMixFields[] = {
    record<&CM::oneToOne>("one_to_one", kDirectionCounts), record<&CM::groups>("groups", kDirectionCounts),
    { .key = "kinds", .kind = Kind::kinds, .open = &emplace<&CM::kinds>, .child = &kDirectionCounts.schema }
};
constexpr auto kConversationMix = shape<CM>(kConversationMixFields);

using CMe = Report::Comparison::Metric;
constexpr Field kMetricFields[] = { text<&CMe::key>("key"), text<&CMe::label>("label"),
    text<&CMe::unit>("unit"), number<&CMe::current>("current"), number<&CMe::previous>("previous"),
    number<&CMe::delta>("delta") };
constexpr auto kMetric = shape<CMe>(kMetricFields);

using C = Report::Comparison;
constexpr Field kComparisonFields[] = { text<&C::mode>("mode"), records<&C::metrics>("metrics", kMetric) };
constexpr auto kComparison = shape<C>(kComparisonFields);

using IC = Report::Initiators::Contact;
constexpr Field kInitiatorContactFields[] = { text<&IC::name>("name"),
    whole<&IC::conversations>("conversations"), whole<&IC::youStarted>("you_started"),
    whole<&IC::theyStarted>("they_started"), number<&IC::pctYouStart>("pct_you_start") };
constexpr auto kInitiatorContact = shape<IC>(kInitiatorContactFields);

using I = Report::Initiators;
constexpr Field kInitiatorsFields[] = { whole<&I::conversations>("conversations"),
    whole<&I::youStarted>("you_started"), whole<&I::theyStarted>("they_started"),
    number<&I::pctYouStart>("pct_you_start"), records<&I::perContact>("per_contact", kInitiatorContact) };
constexpr auto kInitiators = shape<I>(kInitiatorsFields);

using SE = Report::Streaks::Entry;
constexpr Field kStreakEntryFields[]
    = { text<&SE::name>("name"), whole<&SE::days>("days"), text<&SE::ended>("ended") };
constexpr auto kStreakEntry = shape<SE>(kStreakEntryFields);

using S = Report::Streaks;
constexpr Field kStreaksFields[]
    = { record<&S::best>("best", kStreakEntry), records<&S::perContact>("per_contact", kStreakEntry) };
constexpr auto kStreaks = shape<S>(kStreaksFields);

using DTC = Report::DoubleTexts::Contact;
constexpr Field kDoubleTextContactFields[]
    = { text<&DTC::name>("name"), whole<&DTC::doubleTexts>("double_texts"), whole<&DTC::outbound>("outbound"),
          number<&DTC::ratePct>("rate_pct") };
constexpr auto kDoubleTextContact = shape<DTC>(kDoubleTextContactFields);

using DT = Report::DoubleTexts;
constexpr Field kDoubleTextsFields[]
    = { whole<&DT::doubleTexts>("double_texts"), whole<&DT::outboundMessages>("outbound_messages"),
          number<&DT::ratePct>("rate_pct"), records<&DT::perContact>("per_contact", kDoubleTextContact) };
constexpr auto kDoubleTexts = shape<DT>(kDoubleTextsFields);

using BD = Report::BusiestDay;
constexpr Field kBusiestDayFields[] = { text<&BD::date>("date"), whole<&BD::total>("total"),
    whole<&BD::sent>("sent"), whole<&BD::received>("received") };
constexpr auto kBusiestDay = shape<BD>(kBusiestDayFields);

using HB = Report::Hours::Bucket;
constexpr Field kHourBucketFields[]
    = { whole<&HB::hour>("hour"), whole<&HB::sent>("sent"), whole<&HB::received>("received") };
constexpr auto kHourBucket = shape<HB>(kHourBucketFields);

using H = Report::Hours;
constexpr Field kHoursFields[] = { records<&H::buckets>("buckets", kHourBucket),
    number<&H::nightOwlPct>("night_owl_pct"), whole<&H::peakHour>("peak_hour") };
constexpr auto kHours = shape<H>(kHoursFields);

using TSP = Report::TopShare::Person;
constexpr Field kTopSharePersonFields[]
    = { text<&TSP::name>("name"), whole<&TSP::count>("count"), number<&TSP::pct>("pct") };
constexpr auto kTopSharePerson = shape<TSP>(kTopSharePersonFields);

using TS = Report::TopShare;
constexpr Field kTopShareFields[]
    = { whole<&TS::total>("total"), records<&TS::people>("people", kTopSharePerson),
          whole<&TS::othersCount>("others_count"), number<&TS::othersPct>("others_pct") };
constexpr auto kTopShare = shape<TS>(kTopShareFields);

// One object of the emoji's "top" list; its glyph goes to the scratch, so it has no record.
constexpr Field kGlyphFields[] = { { .key = "emoji", .kind = Kind::glyph } };
constexpr auto kGlyph = shape<void>(kGlyphFields);

using E = Report::Emoji;
// Runs when the emoji object closes, so the order of "top_emoji" and "top" in the document does
// not matter. An empty "top_emoji" list still wins and gives a present, empty list; ["x", 3] does
// not win, and the glyphs of "top" are taken if that was a list. With neither, topEmoji stays
// absent.
void finishEmoji(void *record, Scratch &scratch)
{
    auto &emoji = *static_cast<E *>(record);
    if (scratch.textsListed && scratch.textsOnly)
        emoji.topEmoji = std::move(scratch.texts);
    else if (scratch.objectsListed)
        emoji.topEmoji = std::move(scratch.glyphs);
    // The scratch belongs to the handler and outlives this object, so it goes back to its starting
    // state here.
    scratch.textsListed = scratch.objectsListed = false;
    scratch.textsOnly = true;
    scratch.texts.clear();
    scratch.glyphs.clear();
}
constexpr Field kEmojiFields[] = { number<&E::pctMessagesWithEmoji>("pct_messages_with_emoji"),
    { .key = "top_emoji", .kind = Kind::emojiTexts }, { .key = "top", .kind = Kind::emojiObjects } };
constexpr auto kEmoji = shape<E>(kEmojiFields, &finishEmoji);

using St = Report::Style;
// Derives the missing share from its complement once both members could have been seen: an
// end-period share of 30 gives 70. The clamp keeps odd input within a percentage, so 120 gives 0
// and -5 gives 100. A share the document states itself is kept as it is, without a clamp.
void finishStyle(void *record, Scratch &scratch)
{
    auto &style = *static_cast<St *>(record);
    if (!style.pctNoTerminalPunct && scratch.endPeriod)
        style.pctNoTerminalPunct = std::clamp(100.0 - *scratch.endPeriod, 0.0, 100.0);
    scratch.endPeriod.reset();
}
constexpr Field kStyleFields[]
    = { number<&St::medianChars>("median_chars"), number<&St::pctNoTerminalPunct>("pct_no_terminal_punct"),
          { .key = "pct_end_period", .kind = Kind::endPeriod } };
constexpr auto kStyle = shape<St>(kStyleFields, &finishStyle);

using Ag = Report::Age;
// The confidence row is also written by hand: it stores through putText like a plain text, but its
// own kind lets the handler accept numbers and ignore other types.
constexpr Field kAgeFields[] = { whole<&Ag::estimatedAge>("estimated_age"),
    { .key = "confidence", .kind = Kind::confidence, .putText = &putText<&Ag::confidence> } };
constexpr auto kAge = shape<Ag>(kAgeFields);

using F = Report::Filters;
constexpr Field kFiltersFields[] = { whole<&F::excludedBusinessThreads>("excluded_business_1to1_threads") };
constexpr auto kFilters = shape<F>(kFiltersFields);

// The top level of the document. A name without a row here or in a section's table is skipped
// silently, so a new report member stays absent until it gets its row. The three people lists
// share one element schema.
constexpr Field kReportFields[] = { text<&Report::schemaVersion>("schema_version"),
    number<&Report::generatedAtMs>("generated_at_ms"), text<&Report::windowLabel>("window_label"),
    whole<&Report::windowDays>("window_days"), whole<&Report::totalSent>("total_sent"),
    record<&Report::archetype>("archetype", kArchetype), record<&Report::latency>("latency", kLatency),
    record<&Report::ballInCourt>("ball_in_court", kBallInCourt),
    record<&Report::groupContribution>("group_contribution", kGroupContribution),
    records<&Report::topPeople>("top_people", kPersonCount),
    records<&Report::topPeopleL30>("top_people_l30", kPersonCount),
    records<&Report::topPeopleByChars>("top_people_by_chars", kPersonCount),
    record<&Report::talkListen>("talk_listen", kTalkListen),
    record<&Report::activityTrend>("activity_trend", kActivityTrend),
    record<&Report::rhythm>("rhythm", kRhythm),
    record<&Report::conversationMix>("conversation_mix", kConversationMix),
    record<&Report::comparison>("comparison", kComparison),
    record<&Report::initiators>("initiators", kInitiators), record<&Report::streaks>("streaks", kStreaks),
    record<&Report::doubleTexts>("double_texts", kDoubleTexts),
    record<&Report::busiestDay>("busiest_day", kBusiestDay), record<&Report::hours>("hours", kHours),
    record<&Report::topShare>("top_share", kTopShare), record<&Report::emoji>("emoji", kEmoji),
    record<&Report::style>("style", kStyle), record<&Report::age>("age", kAge),
    record<&Report::filters>("filters", kFilters) };
constexpr auto kReport = shape<Report>(kReportFields);

// The parser's events, read into the report as they come. Any event the tree reading would not
// take the same way stops the parse and gives the document back to it.
class Handler {
public:
    // The handler writes into the caller's report as events arrive and keeps only a reference, so
    // the report must outlive it.
    explicit Handler(Report &report)
        : m_report(report)
    {
        // The known shapes need at most five frames, for example the report, a section, its list,
        // one element and a skipped value in it; deeper skipped levels are only counted. Sixteen
        // therefore spares the stack from growing during the parse.
        m_frames.reserve(16);
    }

    [[nodiscard]] bool declined() const { return m_declined; }

    // The public methods from here on are the callbacks of the nlohmann SAX interface, so their
    // names and signatures are fixed. Returning true lets the parse go on, and returning false
    // ends it.
    bool null()
    {
        // A null member is an absent one, whatever its kind; anywhere else it is a misfit.
        switch (placeOfValue()) {
        case Place::ignored:
        case Place::member:
            return true;
        case Place::texts:
            return notAllTexts();
        case Place::refused:
            break;
        }
        return decline();
    }

    bool boolean(bool)
    {
        switch (placeOfValue()) {
        case Place::ignored:
            return true;
        case Place::texts:
            return notAllTexts();
        case Place::member:
            return ignoredByTolerantMember();
        case Place::refused:
            break;
        }
        return decline();
    }

    // The parser reports negative integers here and the others as unsigned. The value already fits
    // 64 signed bits, so it needs no range check as a whole number.
    bool number_integer(json::number_integer_t value) { return numberValue(double(value), qint64(value)); }

    bool number_unsigned(json::number_unsigned_t value)
    {
        // Values above the signed range give an empty whole number. 18446744073709551615 is thus
        // still taken by a number member, rounded to a double, but declines the document for a
        // whole one.
        return numberValue(double(value), Report::wholeNumber(std::uint64_t(value)));
    }

    // Integers too large for 64 bits also arrive here, since the parser falls back to a double for
    // them. 30.0 still passes as the whole number 30.
    bool number_float(json::number_float_t value, const json::string_t &)
    {
        return numberValue(value, Report::wholeNumber(double(value)));
    }

    bool string(json::string_t &value)
    {
        switch (placeOfValue()) {
        case Place::ignored:
            return true;
        case Place::texts:
            // Texts are gathered even after another type has turned up in the list; finishEmoji
            // then leaves them unused.
            m_scratch.texts.append(QString::fromStdString(value));
            return true;
        case Place::member:
            break;
        case Place::refused:
            return decline();
        }
        // Only Place::member gets this far, which means that the top frame is a record and its
        // current field is not null.
        Frame &frame = m_frames.back();
        switch (frame.field->kind) {
        case Kind::text:
            frame.field->putText(frame.target, shared(value));
            return true;
        case Kind::confidence:
            frame.field->putText(frame.target, QString::fromStdString(value));
            return true;
        case Kind::glyph:
            m_scratch.glyphs.append(QString::fromStdString(value));
            return true;
        case Kind::emojiTexts:
        case Kind::emojiObjects:
            return true;
        // A text for a number, whole, object, list or end-period member ends the event reading, so
        // "30" is not turned into 30.
        default:
            return decline();
        }
    }

    // JSON text has no binary values; the interface asks for the callback all the same.
    bool binary(json::binary_t &) { return decline(); }

    bool start_object(std::size_t)
    {
        // The depth is counted before the frame is looked at, so levels inside skipped values
        // count towards the limit too.
        if (!enter())
            return false;
        if (m_frames.empty()) {
            push({ .type = Frame::Type::record, .schema = &kReport.schema, .target = &m_report });
            return true;
        }
        // The reference is used only to build the new frame. After a push the top of the stack is
        // another frame, and this one must not be touched through it.
        Frame &frame = m_frames.back();
        switch (frame.type) {
        case Frame::Type::skip:
            // A skipped value has one frame for its outermost level, and the levels inside it only
            // raise this count. For {"a":[1]} under an unread name, the object pushes the frame,
            // the array makes nested 1, its end makes it 0, and the object's end removes the
            // frame.
            ++frame.nested;
            return true;
        case Frame::Type::texts:
            m_scratch.textsOnly = false;
            push({ .type = Frame::Type::skip });
            return true;
        case Frame::Type::list: {
            // The emoji's "top" list has no append function, so its elements get a null target.
            // That works because the glyph schema has a single field, which writes to the scratch,
            // and no finish function.
            void *element = frame.append ? frame.append(frame.target) : nullptr;
            push({ .type = Frame::Type::record, .schema = frame.schema, .target = element });
            return true;
        }
        case Frame::Type::map: {
            auto &map = *static_cast<QMap<QString, Report::DirectionCounts> *>(frame.target);
            // A repeated kind would otherwise be merged into the first one's counts, as operator[]
            // returns the existing entry.
            if (map.contains(m_mapKey))
                return decline();
            void *element = &map[m_mapKey];
            push({ .type = Frame::Type::record, .schema = frame.schema, .target = element });
            return true;
        }
        case Frame::Type::record:
            break;
        }
        // The top frame is a record here, and field was set by the key event just before this one.
        const Field *field = frame.field;
        if (!field) {
            push({ .type = Frame::Type::skip });
            return true;
        }
        switch (field->kind) {
        case Kind::record:
            push(
                { .type = Frame::Type::record, .schema = field->child, .target = field->open(frame.target) });
            return true;
        case Kind::kinds:
            push({ .type = Frame::Type::map, .schema = field->child, .target = field->open(frame.target) });
            return true;
        // An object is a tolerated misfit for these members: it is read past, and the member is
        // left as if it had not been given.
        case Kind::confidence:
        case Kind::emojiTexts:
        case Kind::emojiObjects:
            push({ .type = Frame::Type::skip });
            return true;
        default:
            return decline();
        }
    }

    bool key(json::string_t &name)
    {
        // A name can only come inside an open object, so the stack is not empty. In a map it is
        // kept until the value's start_object uses it; in a skipped object it is dropped.
        Frame &frame = m_frames.back();
        switch (frame.type) {
        case Frame::Type::map:
            m_mapKey = QString::fromStdString(name);
            return true;
        case Frame::Type::record:
            return member(frame, name);
        default:
            return true;
        }
    }

    bool end_object() { return leave(); }

    bool start_array(std::size_t)
    {
        if (!enter())
            return false;
        // The document itself must be an object; a list at the top level is declined.
        if (m_frames.empty())
            return decline();
        Frame &frame = m_frames.back();
        switch (frame.type) {
        case Frame::Type::skip:
            ++frame.nested;
            return true;
        case Frame::Type::texts:
            m_scratch.textsOnly = false;
            push({ .type = Frame::Type::skip });
            return true;
        // A list directly inside a list of records, or as the value of a conversation kind, fits
        // no schema.
        case Frame::Type::list:
        case Frame::Type::map:
            return decline();
        case Frame::Type::record:
            break;
        }
        const Field *field = frame.field;
        if (!field) {
            push({ .type = Frame::Type::skip });
            return true;
        }
        switch (field->kind) {
        case Kind::records:
            // The frame carries the element schema and the append function, and start_object uses
            // both for each element. The list is already present at this point, even if no element
            // follows.
            push({ .type = Frame::Type::list,
                .schema = field->child,
                .target = field->open(frame.target),
                .append = field->append });
            return true;
        case Kind::emojiTexts:
            m_scratch.textsListed = true;
            m_scratch.textsOnly = true;
            m_scratch.texts.clear();
            push({ .type = Frame::Type::texts });
            return true;
        // An element of this list that is not an object is declined like one in any list of
        // records, while an object without "emoji" simply adds no glyph.
        case Kind::emojiObjects:
            m_scratch.objectsListed = true;
            m_scratch.glyphs.clear();
            push({ .type = Frame::Type::list, .schema = &kGlyph.schema });
            return true;
        case Kind::confidence:
            push({ .type = Frame::Type::skip });
            return true;
        default:
            return decline();
        }
    }

    bool end_array() { return leave(); }

    // The position and message are dropped, because the result of this reading has no room for an
    // error text.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &)
    {
        return decline();
    }

private:
    // One open container. The type decides which of the other members mean anything: schema and
    // target for records, lists and maps, append for lists, nested for skips, and the last three
    // of the record's own for records.
    struct Frame {
        enum class Type : std::uint8_t {
            record, // an object read by its schema into target
            list, // a list of records of the schema, appended to target
            map, // the conversation kinds: records of the schema under any name
            texts, // the emoji's "top_emoji" list
            skip, // a value no one reads, with `nested` levels open inside it
        };
        Type type;
        const Schema *schema = nullptr;
        void *target = nullptr;
        void *(*append)(void *) = nullptr;
        // record: the members met so far, the member whose value comes next (null for one no one
        // reads), and where to look for the next name first (members tend to come in one order).
        std::uint64_t seen = 0;
        const Field *field = nullptr;
        std::size_t next = 0;
        int nested = 0;
    };

    // Where a scalar value lands.
    enum class Place : std::uint8_t {
        ignored, // in a skipped value, or a member no one reads
        member, // the current member of a record
        texts, // an element of "top_emoji"
        refused, // the top level, or an element of a list of records or of the kinds
    };

    // Sorts scalar values by the top frame alone; start_object and start_array make their own
    // choice because they also have to push a frame. A null field in a record means that its last
    // name was not in the schema.
    Place placeOfValue() const
    {
        if (m_frames.empty())
            return Place::refused;
        const Frame &frame = m_frames.back();
        switch (frame.type) {
        case Frame::Type::skip:
            return Place::ignored;
        case Frame::Type::texts:
            return Place::texts;
        case Frame::Type::record:
            return frame.field ? Place::member : Place::ignored;
        case Frame::Type::list:
        case Frame::Type::map:
            break;
        }
        return Place::refused;
    }

    // Every number ends up here in both readings, as a double and, if it fits, as a whole number.
    // The field's kind picks one of them, so 30.5 suits a number member, while for a whole one the
    // empty optional declines the document.
    bool numberValue(double value, std::optional<qint64> whole)
    {
        switch (placeOfValue()) {
        case Place::ignored:
            return true;
        case Place::texts:
            return notAllTexts();
        case Place::member:
            break;
        case Place::refused:
            return decline();
        }
        Frame &frame = m_frames.back();
        switch (frame.field->kind) {
        case Kind::number:
            frame.field->putNumber(frame.target, value);
            return true;
        case Kind::whole:
            if (!whole)
                return decline();
            frame.field->putWhole(frame.target, *whole);
            return true;
        // The text comes from the double, so a confidence of 1 and one of 1.0 both become "1.0".
        case Kind::confidence:
            frame.field->putText(frame.target, Report::shortestNumberText(value));
            return true;
        case Kind::endPeriod:
            m_scratch.endPeriod = value;
            return true;
        case Kind::emojiTexts:
        case Kind::emojiObjects:
            return true;
        default:
            return decline();
        }
    }

    // A boolean where a tolerant member ignores it; anywhere else a misfit.
    bool ignoredByTolerantMember()
    {
        switch (m_frames.back().field->kind) {
        case Kind::confidence:
        case Kind::emojiTexts:
        case Kind::emojiObjects:
            return true;
        default:
            return decline();
        }
    }

    // Names recur across the sections of a report (the same people in every people list): one
    // copy of each short text serves them all, and the kept report is smaller.
    QString shared(const json::string_t &value)
    {
        if (value.size() > kSharedTextBytes)
            return QString::fromStdString(value);
        // One lookup both finds and reserves the entry, so the conversion runs only the first time
        // a text is met.
        const auto [it, added] = m_texts.try_emplace(value);
        if (added)
            it->second = QString::fromStdString(value);
        return it->second;
    }

    // The mark is enough: the parse goes on, and finishEmoji then passes over the gathered texts.
    bool notAllTexts()
    {
        m_scratch.textsOnly = false;
        return true;
    }

    // Finds the field for a name and makes it the current one. The search starts after the last
    // match and wraps around, so members in table order are found at the first comparison, while
    // an unknown name costs a full pass and leaves the starting point alone.
    bool member(Frame &frame, const json::string_t &name)
    {
        const std::span<const Field> fields = frame.schema->fields;
        const std::size_t count = fields.size();
        for (std::size_t step = 0; step < count; ++step) {
            std::size_t at = frame.next + step;
            if (at >= count)
                at -= count;
            if (fields[at].key != name)
                continue;
            // The bit number is the field's index in its table, which is why a table may hold no
            // more than 64 fields. It is set before the value is seen, so a null followed by a
            // second member of the same name also counts as a repeat.
            const std::uint64_t bit = std::uint64_t(1) << at;
            // The tree keeps the last of a repeated member: leave that document to it.
            if (frame.seen & bit)
                return decline();
            frame.seen |= bit;
            frame.field = &fields[at];
            // After the last field the search starts again at 0: in a table of four, a match at
            // index 3 sets next to 0.
            frame.next = at + 1 < count ? at + 1 : 0;
            return true;
        }
        // Unknown names are not marked as seen, so repeating one does not decline the document;
        // its values are ignored each time.
        frame.field = nullptr;
        return true;
    }

    void push(Frame frame) { m_frames.push_back(frame); }

    bool enter()
    {
        // The 32nd open level is still accepted and the 33rd is declined. The count is not taken
        // back then, since the parse ends there.
        if (++m_depth > Report::kMaxReportDepth)
            return decline();
        return true;
    }

    // Ends objects and arrays alike. The parser reports ends in balance with the starts, so the
    // top frame is the one being closed, or a skipped value with levels still open.
    bool leave()
    {
        --m_depth;
        Frame &frame = m_frames.back();
        if (frame.type == Frame::Type::skip && frame.nested > 0) {
            --frame.nested;
            return true;
        }
        // Copied because pop_back destroys the frame, while its schema and target are still needed
        // for the finish function.
        const Frame done = frame;
        m_frames.pop_back();
        if (done.type == Frame::Type::record && done.schema->finish)
            done.schema->finish(done.target, m_scratch);
        return true;
    }

    // Sets the flag and returns false, so a callback can stop the parse with a single return. The
    // flag is not cleared again, which makes a handler good for one document.
    bool decline()
    {
        m_declined = true;
        return false;
    }

    Report &m_report;
    std::vector<Frame> m_frames;
    // One scratch serves the whole document. Its parts do not mix, because the emoji and style
    // sections use different ones and clear them when they finish.
    Scratch m_scratch;
    // The name of the conversation kind whose object is expected next.
    QString m_mapKey;
    static constexpr std::size_t kSharedTextBytes = 64;
    // Holds the short texts for the length of one parse; the report's own copies stay valid after
    // the handler is gone.
    std::unordered_map<std::string, QString> m_texts;
    int m_depth = 0;
    bool m_declined = false;
};

} // namespace

// Gives a report only if the whole document was read by events. An empty result does not say why:
// too large, malformed and merely unusual documents look the same, and the tree reading has to
// tell them apart.
std::optional<TextingAnalyticsReport> TextingAnalyticsReportEventDecoder::decode(QByteArrayView bytes)
{
    // The limit is inclusive: exactly 16 MiB is still read. It is checked before any parsing.
    if (bytes.size() > Report::kMaxReportBytes)
        return std::nullopt;
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    // An empty view may carry a null pointer, so the parser gets an empty literal instead and
    // reports a parse error in the ordinary way.
    if (bytes.isEmpty())
        begin = end = "";
    // Filled in place during the parse. The failing paths return nullopt instead, so a half-read
    // report does not get out.
    std::optional<Report> report(std::in_place);
    try {
        Handler handler(*report);
        // In strict mode anything but whitespace after the closing brace is an error, and comments
        // in the JSON are errors as well.
        const bool parsed = json::sax_parse(begin, end, &handler, json::input_format_t::json, /*strict=*/true,
            /*ignore_comments=*/false);
        if (!parsed || handler.declined())
            return std::nullopt;
    } catch (const std::exception &) {
        // An exception thrown while parsing or storing, such as a failed allocation, is treated
        // like a declined document instead of reaching the caller.
        return std::nullopt;
    }
    return report;
}

} // namespace zarvo
