#pragma once

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zarvo {

struct TextingAnalyticsReportDecoded;

// One report of the analytics engine, read from its JSON document. Every field is optional: a
// missing member and a null both leave it absent, and nothing is defaulted here. The application
// only reads reports; there is no encoder.
//
// Reading is strict about types (a string where a number belongs fails the whole document; an
// integer takes 30 and 30.0 but not 30.5, "30", true or a value beyond 64 bits), except for three
// tolerant members: the emoji list, the style's end-period share and the age's confidence.
struct TextingAnalyticsReport {
    using Int = std::optional<qint64>;
    using Num = std::optional<double>;
    using Str = std::optional<QString>;

    struct Archetype {
        Str name, shortForm, verdict, why;
        bool operator==(const Archetype &) const = default;
    };
    struct Latency {
        Int totalReplyPairs;
        Num pctWithin5Min, pctWithin30Min, pctWithin1Hr, pctWithin4Hr, meanMinutes, medianMinutes;
        Int threadCount;
        bool operator==(const Latency &) const = default;
    };
    struct BallInCourt {
        Int totalThreadsSampled, threadsWithBallInCourt;
        Num pctBallInCourt;
        Int liveConversationsEstimate;
        bool operator==(const BallInCourt &) const = default;
    };
    struct GroupThread {
        Str threadLabel;
        Int participantCount, total, userCount;
        Num userPct, fairShareRatio;
        [[nodiscard]] QString id() const;
        bool operator==(const GroupThread &) const = default;
    };
    struct GroupContribution {
        Int totalGroupsAnalyzed, totalMessagesInGroups, userMessagesInGroups;
        Num userContributionPct, userReactionRatePct;
        Int groupsWhereUserSilent, groupsMostlyReactions;
        std::optional<QList<GroupThread>> perThread;
        bool operator==(const GroupContribution &) const = default;
    };
    struct PersonCount {
        Str name;
        Int count, chars;
        [[nodiscard]] QString id() const;
        bool operator==(const PersonCount &) const = default;
    };
    struct PersonShare {
        Str name;
        Int youWords, themWords;
        Num yourSharePct;
        [[nodiscard]] QString id() const;
        bool operator==(const PersonShare &) const = default;
    };
    struct TalkListen {
        Int youWords, themWords;
        Num yourSharePct;
        std::optional<QList<PersonShare>> perThread;
        bool operator==(const TalkListen &) const = default;
    };
    struct ActivityTrend {
        struct Row {
            Str period, label;
            Int sent, received, oneToOneSent, oneToOneReceived, groupSent, groupReceived;
            [[nodiscard]] QString id() const;
            bool operator==(const Row &) const = default;
        };
        Str granularity;
        std::optional<QList<Row>> rows;
        bool operator==(const ActivityTrend &) const = default;
    };
    struct Rhythm {
        struct Bucket {
            Int weekday, hour, sent, received, total;
            [[nodiscard]] QString id() const;
            bool operator==(const Bucket &) const = default;
        };
        std::optional<QList<Bucket>> buckets;
        std::optional<Bucket> peakSent;
        bool operator==(const Rhythm &) const = default;
    };
    struct DirectionCounts {
        Int sent, received;
        bool operator==(const DirectionCounts &) const = default;
    };
    struct ConversationMix {
        std::optional<DirectionCounts> oneToOne, groups;
        std::optional<QMap<QString, DirectionCounts>> kinds;
        bool operator==(const ConversationMix &) const = default;
    };
    struct Comparison {
        struct Metric {
            Str key, label, unit;
            Num current, previous, delta;
            // The key, else the label, else a fresh random UUID at every call.
            [[nodiscard]] QString id() const;
            bool operator==(const Metric &) const = default;
        };
        Str mode;
        std::optional<QList<Metric>> metrics;
        bool operator==(const Comparison &) const = default;
    };
    struct Initiators {
        struct Contact {
            Str name;
            Int conversations, youStarted, theyStarted;
            Num pctYouStart;
            [[nodiscard]] QString id() const;
            bool operator==(const Contact &) const = default;
        };
        Int conversations, youStarted, theyStarted;
        Num pctYouStart;
        std::optional<QList<Contact>> perContact;
        bool operator==(const Initiators &) const = default;
    };
    struct Streaks {
        struct Entry {
            Str name;
            Int days;
            Str ended;
            [[nodiscard]] QString id() const;
            bool operator==(const Entry &) const = default;
        };
        std::optional<Entry> best;
        std::optional<QList<Entry>> perContact;
        bool operator==(const Streaks &) const = default;
    };
    struct DoubleTexts {
        struct Contact {
            Str name;
            Int doubleTexts, outbound;
            Num ratePct;
            [[nodiscard]] QString id() const;
            bool operator==(const Contact &) const = default;
        };
        Int doubleTexts, outboundMessages;
        Num ratePct;
        std::optional<QList<Contact>> perContact;
        bool operator==(const DoubleTexts &) const = default;
    };
    struct BusiestDay {
        Str date;
        Int total, sent, received;
        bool operator==(const BusiestDay &) const = default;
    };
    struct Hours {
        struct Bucket {
            Int hour, sent, received;
            [[nodiscard]] qint64 id() const { return hour.value_or(0); }
            bool operator==(const Bucket &) const = default;
        };
        std::optional<QList<Bucket>> buckets;
        Num nightOwlPct;
        Int peakHour;
        bool operator==(const Hours &) const = default;
    };
    struct TopShare {
        struct Person {
            Str name;
            Int count;
            Num pct;
            [[nodiscard]] QString id() const;
            bool operator==(const Person &) const = default;
        };
        Int total;
        std::optional<QList<Person>> people;
        Int othersCount;
        Num othersPct;
        bool operator==(const TopShare &) const = default;
    };
    struct Emoji {
        Num pctMessagesWithEmoji;
        std::optional<QStringList> topEmoji;
        bool operator==(const Emoji &) const = default;
    };
    struct Style {
        Num pctNoTerminalPunct, medianChars;
        bool operator==(const Style &) const = default;
    };
    struct Age {
        Int estimatedAge;
        Str confidence;
        bool operator==(const Age &) const = default;
    };
    struct Filters {
        Int excludedBusinessThreads;
        bool operator==(const Filters &) const = default;
    };

    Str schemaVersion;
    Num generatedAtMs;
    Str windowLabel;
    Int windowDays, totalSent;
    std::optional<Archetype> archetype;
    std::optional<Latency> latency;
    std::optional<BallInCourt> ballInCourt;
    std::optional<GroupContribution> groupContribution;
    std::optional<QList<PersonCount>> topPeople, topPeopleL30, topPeopleByChars;
    std::optional<TalkListen> talkListen;
    std::optional<ActivityTrend> activityTrend;
    std::optional<Rhythm> rhythm;
    std::optional<ConversationMix> conversationMix;
    std::optional<Comparison> comparison;
    std::optional<Initiators> initiators;
    std::optional<Streaks> streaks;
    std::optional<DoubleTexts> doubleTexts;
    std::optional<BusiestDay> busiestDay;
    std::optional<Hours> hours;
    std::optional<TopShare> topShare;
    std::optional<Emoji> emoji;
    std::optional<Style> style;
    std::optional<Age> age;
    std::optional<Filters> filters;

    using DecodeResult = TextingAnalyticsReportDecoded;

    // Decodes one document (size and nesting capped before anything is built): straight from the
    // parser's events, or through the parsed tree for a document the event reading leaves to it
    // (a misfit, a duplicate member, an unusual shape), so both ways give the same answer.
    [[nodiscard]] static DecodeResult decode(QByteArrayView bytes);
    // The reading through the parsed tree alone: the reference for every rule, and the one that
    // words the error.
    [[nodiscard]] static DecodeResult decodeFromTree(QByteArrayView bytes);

    // A double in its shortest round-trip text, a whole number keeping ".0" (1 gives "1.0").
    [[nodiscard]] static QString shortestNumberText(double value);

    // The integer rule: within 64 signed bits, and a float only without a fraction (30.0 reads as
    // 30, 30.5 and 2^63 do not).
    [[nodiscard]] static std::optional<qint64> wholeNumber(std::uint64_t value);
    [[nodiscard]] static std::optional<qint64> wholeNumber(double value);

    static constexpr qint64 kMaxReportBytes = 16 * 1024 * 1024;
    static constexpr int kMaxReportDepth = 32;

    bool operator==(const TextingAnalyticsReport &) const = default;
};

// A decoded report, or the sentence naming the first misfit.
struct TextingAnalyticsReportDecoded {
    std::optional<TextingAnalyticsReport> report;
    QString error;
    explicit operator bool() const { return report.has_value(); }
};

} // namespace zarvo
