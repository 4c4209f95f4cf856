#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// The privacy-scrubbed statistics of one scan: the only data about the user's messages that is
// ever sent to the language model. Chats appear only as positional pseudonyms ("c1", "c2" ...).
struct DeepReadStats {
    // The texting style of a set of the user's sent messages with text. Percentages are whole
    // numbers from 0 to 100.
    struct Style {
        int messageCount = 0;
        int medianChars = 0;
        int pctLowercaseStart = 0;
        int pctEndingPeriod = 0;
        int pctEndingExclaim = 0;
        int pctEndingQuestion = 0;
        int pctWithEmoji = 0;

        bool operator==(const Style &) const = default;
    };

    struct Ghosting {
        int threadsSampled = 0; // chats with a message in the window
        int threadsAwaitingMyReply = 0; // last message theirs and older than 3 days
        int threadsAwaitingTheirReply = 0; // last message the user's and older than 3 days
        std::optional<int> medianReplyMinutes; // none: no reply measured
        std::optional<int> p90ReplyMinutes;
        int pctRepliesOver24h = 0;

        bool operator==(const Ghosting &) const = default;
    };

    struct SampleRecord {
        QString contact; // "c<n>"
        bool fromMe = false;
        int weekday = 1; // 1 = Sunday ... 7 = Saturday, in the user's calendar
        int hour = 0; // 0 to 23, local
        int chars = 0;
        bool hasEmoji = false;
        std::optional<int> replyMinutes; // only on the user's measured replies

        bool operator==(const SampleRecord &) const = default;
    };

    int windowDays = 365;
    int totalMessages = 0;
    Style outboundOverall;
    Style outboundWorkHours;
    Style outboundOffHours;
    Ghosting ghosting;
    QList<SampleRecord> sample; // at most 120

    bool operator==(const DeepReadStats &) const = default;
};

} // namespace zarvo
