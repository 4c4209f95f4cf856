/*
 * Turns one scan's messages into writing-style percentages, reply and hanging-thread figures, and
 * a bounded sample of metadata records. aggregate() sorts pointers to the messages by time, groups
 * them by chat, then walks each thread once to gather reply latencies, hanging counts and sample
 * candidates together. The later steps rely on order: percentile() needs its list ascending, and
 * sampleIndexes() is applied to candidates put back in time order. The pointers refer into the
 * caller's list, so that list must not change during the call; nothing is kept between calls.
 */
#include "labs/deepread/DeepReadAggregator.h"

#include <algorithm>
#include <cmath>

namespace zarvo::DeepReadAggregator {

namespace {

struct Candidate {
    const DeepReadRawMessage *message = nullptr;
    std::optional<int> replyMinutes;
};

// Rounds to the nearest whole percent: 1 of 8 is 12.5 and gives 13. An empty whole gives 0 instead
// of a division by zero.
int wholePercent(qsizetype part, qsizetype whole)
{
    return whole == 0 ? 0 : int(std::round(double(part) / double(whole) * 100.0));
}

bool inWorkHours(const DeepReadRawMessage &message, const LocalCalendar &calendar)
{
    const QDateTime local = calendar.toLocal(message.sentAt);
    const int weekday = LocalCalendar::weekdayNumber(local.date());
    const int hour = local.time().hour();
    // Weekdays 2 to 6 are Monday to Friday. Only the hour is compared, so 17:59 still counts as
    // work time and 18:00 does not.
    return weekday >= 2 && weekday <= 6 && hour >= 9 && hour <= 17;
}

} // namespace

std::optional<int> percentile(const QList<int> &ascending, double p)
{
    if (ascending.isEmpty())
        return std::nullopt;
    // Picks an existing element and never interpolates. With 10 values and p 0.9 the index is
    // round(8.1) = 8, the ninth value; with 4 values and p 0.5 it is round(1.5) = 2, the upper of
    // the two middle ones.
    const auto index = qsizetype(std::round(p * double(ascending.size() - 1)));
    // The clamp keeps the index inside the list even for a p outside 0 to 1.
    return ascending[std::clamp<qsizetype>(index, 0, ascending.size() - 1)];
}

DeepReadStats::Style style(const QList<DeepReadRawMessage> &messages)
{
    DeepReadStats::Style style;
    const qsizetype n = messages.size();
    if (n == 0)
        return style;
    QList<int> chars;
    chars.reserve(n);
    qsizetype lower = 0, period = 0, exclaim = 0, question = 0, emoji = 0;
    for (const DeepReadRawMessage &m : messages) {
        chars.append(m.bodyChars);
        // Each flag adds 0 or 1. The flags are counted independently, so the resulting percentages
        // need not add up to 100.
        lower += m.lowercaseStart;
        period += m.endsPeriod;
        exclaim += m.endsExclaim;
        question += m.endsQuestion;
        emoji += m.hasEmoji;
    }
    std::sort(chars.begin(), chars.end());
    style.messageCount = int(n);
    style.medianChars = percentile(chars, 0.5).value_or(0);
    style.pctLowercaseStart = wholePercent(lower, n);
    style.pctEndingPeriod = wholePercent(period, n);
    style.pctEndingExclaim = wholePercent(exclaim, n);
    style.pctEndingQuestion = wholePercent(question, n);
    style.pctWithEmoji = wholePercent(emoji, n);
    return style;
}

QList<qsizetype> sampleIndexes(qsizetype count)
{
    QList<qsizetype> indexes;
    if (count <= kMaxSample) {
        for (qsizetype i = 0; i < count; ++i)
            indexes.append(i);
        return indexes;
    }
    // The step spans count - 1 so that the last pick lands on the final index: for 239 candidates
    // it is 238 / 119 = 2, giving 0, 2, 4 and so on to 238. Above 120 candidates the step exceeds
    // 1, so rounding cannot pick an index twice.
    const double step = double(count - 1) / double(kMaxSample - 1);
    for (int i = 0; i < kMaxSample; ++i)
        indexes.append(std::min<qsizetype>(qsizetype(std::round(step * i)), count - 1));
    return indexes;
}

DeepReadStats aggregate(const QList<DeepReadRawMessage> &messages, const QDateTime &now,
    const LocalCalendar &calendar, int windowDays)
{
    // 1. Time order; equal instants keep the scanner's chat-then-date order.
    QList<const DeepReadRawMessage *> sorted;
    sorted.reserve(messages.size());
    for (const DeepReadRawMessage &m : messages)
        sorted.append(&m);
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const DeepReadRawMessage *a, const DeepReadRawMessage *b) {
            // Comparing epoch milliseconds orders by instant, whatever time zone each QDateTime
            // carries.
            return a->sentAt.toMSecsSinceEpoch() < b->sentAt.toMSecsSinceEpoch();
        });

    // 2. Chats in order of their first message, numbered from 1.
    QList<qint64> chatOrder;
    QHash<qint64, QList<const DeepReadRawMessage *>> byChat;
    for (const DeepReadRawMessage *m : sorted) {
        auto it = byChat.find(m->chatID);
        if (it == byChat.end()) {
            chatOrder.append(m->chatID);
            it = byChat.insert(m->chatID, {});
        }
        it->append(m);
    }
    QHash<qint64, QString> pseudonyms;
    // Numbers follow first appearance in time, so the chat with the oldest message is c1. The
    // sample shows these names in place of the chat IDs.
    for (qsizetype i = 0; i < chatOrder.size(); ++i)
        pseudonyms.insert(chatOrder[i], QStringLiteral("c%1").arg(i + 1));

    // 3. Replies, candidates and hanging threads, chat by chat.
    QList<int> latencies;
    QList<Candidate> candidates;
    candidates.reserve(sorted.size());
    int awaitingMine = 0;
    int awaitingTheirs = 0;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    for (const qint64 chat : chatOrder) {
        const QList<const DeepReadRawMessage *> &thread = byChat[chat];
        for (qsizetype i = 0; i < thread.size(); ++i) {
            const DeepReadRawMessage *m = thread[i];
            std::optional<int> reply;
            // Only a message of the user's directly after one of theirs is a reply. For theirs
            // 10:00, theirs 10:05, mine 10:20, mine 10:21, the one latency is 15 minutes, counted
            // from 10:05.
            if (i > 0 && m->fromMe && !thread[i - 1]->fromMe) {
                const double seconds
                    = double(m->sentAt.toMSecsSinceEpoch() - thread[i - 1]->sentAt.toMSecsSinceEpoch())
                    / 1000.0;
                const double minutes = std::round(seconds / 60.0);
                // A gap over seven days counts as a new conversation rather than a slow reply: it
                // enters no latency figure, and the message stays a candidate without reply
                // minutes.
                if (minutes <= kLongestReplyMinutes) {
                    reply = int(minutes);
                    latencies.append(*reply);
                }
            }
            candidates.append(Candidate { m, reply });
        }
        // A chat enters the map together with its first message, so every thread has a last one.
        const DeepReadRawMessage *last = thread.last();
        const double ageDays = double(nowMs - last->sentAt.toMSecsSinceEpoch()) / 1000.0 / 86400.0;
        // The limit is exclusive: a thread silent for exactly three days is not yet hanging.
        // Whoever wrote last is the one waiting.
        if (ageDays > kHangingDays) {
            if (last->fromMe)
                ++awaitingTheirs;
            else
                ++awaitingMine;
        }
    }

    // 4. Latency figures.
    std::sort(latencies.begin(), latencies.end());
    DeepReadStats stats;
    stats.windowDays = windowDays;
    stats.totalMessages = int(messages.size());
    stats.ghosting.threadsSampled = int(chatOrder.size());
    stats.ghosting.threadsAwaitingMyReply = awaitingMine;
    stats.ghosting.threadsAwaitingTheirReply = awaitingTheirs;
    stats.ghosting.medianReplyMinutes = percentile(latencies, 0.5);
    stats.ghosting.p90ReplyMinutes = percentile(latencies, 0.9);
    // Strictly more than 1440 minutes, so a reply after exactly 24 hours is left out. With no
    // replies this percentage is 0, while the median and the 90th percentile are none.
    const auto over24h = std::count_if(
        latencies.begin(), latencies.end(), [](int minutes) { return minutes > kOver24hMinutes; });
    stats.ghosting.pctRepliesOver24h = wholePercent(over24h, latencies.size());

    // 5-6. The user's messages with text, split by work hours.
    QList<DeepReadRawMessage> outbound, work, off;
    for (const DeepReadRawMessage *m : sorted) {
        // Messages without text would pull down the median length and the percentages. They are
        // left out of the styles only, and still count in the total, the reply figures and the
        // sample.
        if (!m->fromMe || m->bodyChars <= 0)
            continue;
        outbound.append(*m);
        (inWorkHours(*m, calendar) ? work : off).append(*m);
    }
    stats.outboundOverall = style(outbound);
    stats.outboundWorkHours = style(work);
    stats.outboundOffHours = style(off);

    // 7. The sample, in time order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        // Candidates were collected chat by chat, so without this sort the evenly spaced indexes
        // would spread over chats instead of over time.
        return a.message->sentAt.toMSecsSinceEpoch() < b.message->sentAt.toMSecsSinceEpoch();
    });
    for (const qsizetype index : sampleIndexes(candidates.size())) {
        const Candidate &c = candidates[index];
        const QDateTime local = calendar.toLocal(c.message->sentAt);
        stats.sample.append(
            DeepReadStats::SampleRecord { pseudonyms.value(c.message->chatID, QStringLiteral("c?")),
                c.message->fromMe, LocalCalendar::weekdayNumber(local.date()), local.time().hour(),
                c.message->bodyChars, c.message->hasEmoji, c.replyMinutes });
    }
    return stats;
}

} // namespace zarvo::DeepReadAggregator
