/*
 * Turns a list of sent messages into one style profile made of counts, rounded shares and
 * percentiles. buildProfile is the entry point: it gathers the texts and a date-sorted copy of the
 * messages, hands them to the small measuring functions and fills the profile from their results.
 * Word tallies are checked against two fixed lists, and word and emoji tallies pass through
 * topCounts, which gives them a repeatable order. Percentiles need ascending input, so lengths and
 * burst sizes are sorted before they are read. Nothing is kept between calls except the two
 * constant word sets.
 */
#include "textingstyle/VadivozArireMeasures.h"

#include "conversations/ContactNameResolver.h"
#include "core/IsoDate.h"
#include "textingstyle/StyleText.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace zarvo::VadivozArireBuilder {

namespace {

// Built once, on the first call. The entries must stay lower case, because wordTokens lowercases
// the text before the lookup and an entry with a capital would not match.
const QSet<QString> &shorthandTokens()
{
    static const QSet<QString> tokens { QStringLiteral("lol"), QStringLiteral("lmao"), QStringLiteral("haha"),
        QStringLiteral("hahaha"), QStringLiteral("omg"), QStringLiteral("tbh"), QStringLiteral("imo"),
        QStringLiteral("idk"), QStringLiteral("rn"), QStringLiteral("tmrw"), QStringLiteral("wyd"),
        QStringLiteral("wya"), QStringLiteral("brb"), QStringLiteral("btw"), QStringLiteral("fwiw"),
        QStringLiteral("thx"), QStringLiteral("ty"), QStringLiteral("np"), QStringLiteral("ok"),
        QStringLiteral("kk"), QStringLiteral("ya"), QStringLiteral("nah"), QStringLiteral("yep"),
        QStringLiteral("yup"), QStringLiteral("gm"), QStringLiteral("gn") };
    return tokens;
}

// Limits what can be reported as an opener or closer: a name or other personal word at the edge of
// a message is not in this set, so it is not counted. Entries must be lower case here too.
const QSet<QString> &safeEdgeWords()
{
    static const QSet<QString> words { QStringLiteral("hey"), QStringLiteral("hi"), QStringLiteral("hello"),
        QStringLiteral("yo"), QStringLiteral("ok"), QStringLiteral("okay"), QStringLiteral("lol"),
        QStringLiteral("haha"), QStringLiteral("thanks"), QStringLiteral("thank"), QStringLiteral("yes"),
        QStringLiteral("yeah"), QStringLiteral("yep"), QStringLiteral("no"), QStringLiteral("nah"),
        QStringLiteral("sure"), QStringLiteral("totally"), QStringLiteral("perfect"), QStringLiteral("cool"),
        QStringLiteral("great"), QStringLiteral("awesome"), QStringLiteral("sorry"), QStringLiteral("soon"),
        QStringLiteral("later"), QStringLiteral("tonight"), QStringLiteral("tomorrow") };
    return words;
}

// Sort key for equal counts. Composed and decomposed spellings of one character give the same key,
// and order follows code points rather than UTF-16 units: U+1F600 sorts after U+FF01, although its
// first surrogate, 0xD83D, is the smaller unit.
QList<uint> scalarKey(const QString &token)
{
    return token.normalized(QString::NormalizationForm_C).toUcs4();
}

} // namespace

double roundHalfAway(double value)
{
    return std::round(value);
}

// Rounds in hundredths: 1 of 3 is 33.33, rounded to 33, giving 0.33. The guard on n keeps an empty
// slice from dividing zero by zero.
double share(qsizetype count, qsizetype n)
{
    if (n <= 0)
        return 0;
    return std::round(double(count) / double(n) * 100.0) / 100.0;
}

// The rank x lies between 0 and size - 1, so p must lie between 0 and 1 or the index leaves the
// list. For 10, 20, 30, 40 and p = 0.25, x is 0.75, between ranks 0 and 1, and the result is 10 *
// 0.25 + 20 * 0.75 = 17.5.
double percentile(const QList<int> &v, double p)
{
    if (v.isEmpty())
        return 0;
    if (v.size() == 1)
        return v.front();
    const double x = p * double(v.size() - 1);
    const double lo = std::floor(x);
    const double hi = std::ceil(x);
    const auto l = qsizetype(lo);
    const auto h = qsizetype(hi);
    // A whole rank needs no blending: with three values and p = 0.5, x is exactly 1 and the middle
    // value is returned.
    if (l == h)
        return v[l];
    return v[l] * (1 - (x - lo)) + v[h] * (x - lo);
}

int roundedPercentile(const QList<int> &sorted, double p)
{
    return int(roundHalfAway(percentile(sorted, p)));
}

// The first letter decides, and whatever stands before it is skipped: "2 pm" counts as a lowercase
// start because of the "p". A text without letters gives false.
bool startsLowercase(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if (StyleText::isLetter(c))
            return StyleText::isLowercaseLetter(c);
    }
    return false;
}

// One uppercase letter anywhere settles it as false. The letter flag keeps texts such as "123"
// from passing as lowercase merely because they hold no capitals.
bool isAllLowercaseWhereRelevant(const QString &text)
{
    bool anyLetter = false;
    for (const char32_t c : text.toUcs4()) {
        if (StyleText::isUppercaseLetter(c))
            return false;
        anyLetter = anyLetter || StyleText::isLetter(c);
    }
    return anyLetter;
}

// Puts each text in exactly one bucket, so the four counts add up to the number of texts. Emoji at
// the end are peeled off together with the whitespace around them, so the mark before them is what
// counts: "ok! 😂 😂" is reduced to "ok!" and counted as an exclaim.
PunctuationCounts punctuationCounts(const QStringList &texts)
{
    StyleText::Characters characters;
    PunctuationCounts counts;
    for (const QString &text : texts) {
        QString rest = StyleText::trimmedWhitespace(text);
        QString last;
        while (!rest.isEmpty()) {
            const QStringList split = characters.split(rest);
            last = split.back();
            if (!StyleText::containsEmojiScalar(last))
                break;
            rest = StyleText::trimmedWhitespace(QStringView(rest).first(rest.size() - last.size()));
            // Leaves no stale emoji behind when the text runs out: a message of emoji alone ends
            // the loop with both strings empty and is counted under none.
            last.clear();
        }
        // Just the last character is compared, so "?!" is an exclaim and "..." a period, while the
        // single character "…" falls through to none.
        if (rest.isEmpty() || last.isEmpty())
            ++counts.none;
        else if (last == QLatin1String("."))
            ++counts.period;
        else if (last == QLatin1String("!"))
            ++counts.exclaim;
        else if (last == QLatin1String("?"))
            ++counts.question;
        else
            ++counts.none;
    }
    return counts;
}

// The tally counts each occurrence, the share counts a message once: for "😂😂" and "ok" the emoji
// has a count of 2 and the share is 0.5.
VadivozArireProfile::EmojiStats emojiStats(const QStringList &texts)
{
    StyleText::Characters characters;
    QHash<QString, int> tallies;
    qsizetype withEmoji = 0;
    for (const QString &text : texts) {
        bool any = false;
        for (const QString &character : characters.split(text)) {
            if (!StyleText::containsEmojiScalar(character))
                continue;
            ++tallies[character];
            any = true;
        }
        withEmoji += any ? 1 : 0;
    }
    VadivozArireProfile::EmojiStats stats;
    stats.pct_messages_with_emoji = share(withEmoji, texts.size());
    stats.top = topCounts(tallies, kEmojiKept);
    return stats;
}

// Splits at whatever is neither alphanumeric nor a straight apostrophe, after lowercasing: "Hey,
// don't!" gives "hey" and "don't". Runs of separators add no empty tokens, because a token is
// stored only when it has content.
QStringList wordTokens(const QString &text)
{
    QStringList tokens;
    QString current;
    for (const char32_t c : StyleText::lowercased(text).toUcs4()) {
        if (StyleText::isAlphanumeric(c) || c == U'\'') {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            tokens.append(current);
            current.clear();
        }
    }
    // A text that ends in a word has no separator to trigger the append above; without this step
    // the closing word would be lost.
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

// The joining space keeps neighbouring messages apart: "ok" and "lol" joined directly would become
// the one token "oklol" and match nothing.
QHash<QString, int> countAbbreviations(const QStringList &texts)
{
    QHash<QString, int> counts;
    for (const QString &token : wordTokens(texts.join(QLatin1Char(' ')))) {
        if (shorthandTokens().contains(token))
            ++counts[token];
    }
    return counts;
}

// A message of one word serves as its own opener and closer, so "ok" is counted for either edge.
// Messages without a token, and edge words outside the list, add nothing, so the counts may sum to
// less than the number of messages.
QHash<QString, int> countSafeEdgeWords(const QStringList &texts, WordEdge edge)
{
    QHash<QString, int> counts;
    for (const QString &text : texts) {
        const QStringList tokens = wordTokens(text);
        if (tokens.isEmpty())
            continue;
        const QString &word = edge == WordEdge::Opening ? tokens.front() : tokens.back();
        if (safeEdgeWords().contains(word))
            ++counts[word];
    }
    return counts;
}

// QHash iterates in no dependable order, so ties need a rule of their own to give the same profile
// for the same messages. With ok 3, lol 3, ty 5 and a limit of 2 the result is ty, lol.
QList<VadivozArireProfile::TokenCount> topCounts(const QHash<QString, int> &counts, int limit)
{
    struct Entry {
        QString token;
        int count;
        QList<uint> key;
    };
    QList<Entry> entries;
    entries.reserve(counts.size());
    // The key is worked out once per entry here, not again in each comparison of the sort.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        entries.append({ it.key(), it.value(), scalarKey(it.key()) });
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.key < b.key;
    });
    QList<VadivozArireProfile::TokenCount> top;
    for (const Entry &entry : entries) {
        if (top.size() >= limit)
            break;
        top.append({ entry.token, entry.count });
    }
    return top;
}

// Compares each message with the one before it. In one chat, times 0, 60 and 200 have gaps of 60
// and 140, so the runs are 2 and 1, returned as 1, 2. A message to another chat also ends the run:
// chats A, B, A within seconds give three runs of 1.
QList<int> burstSizes(const QList<VoiceMessage> &messages)
{
    if (messages.isEmpty())
        return { 1 };
    QList<int> sizes;
    int current = 1;
    for (qsizetype i = 1; i < messages.size(); ++i) {
        const VoiceMessage &previous = messages[i - 1];
        const VoiceMessage &message = messages[i];
        const double gap = message.date - previous.date;
        // A gap of exactly 120 seconds still continues the run. A negative gap, possible only when
        // the input is not sorted oldest first, starts a new one.
        if (message.chatID == previous.chatID && gap >= 0 && gap <= kBurstGapSeconds) {
            ++current;
        } else {
            sizes.append(current);
            current = 1;
        }
    }
    // The last run is still open when the loop ends and has to be added here.
    sizes.append(current);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

QStringList uniqueParticipantHandles(const QList<VoiceMessage> &messages)
{
    QSet<QString> seen;
    QStringList handles;
    for (const VoiceMessage &message : messages) {
        for (const QString &handle : message.participantHandles) {
            // A handle without a canonical form is left out of the list altogether; it is not kept
            // under its raw spelling.
            const QString key = ContactNameResolver::canonicalHandle(handle).value_or(QString());
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            handles.append(handle);
        }
    }
    return handles;
}

QString isoSeconds(const QDateTime &when)
{
    return IsoDate::format(when, IsoDate::Precision::Seconds);
}

// Floors to whole milliseconds, so times before 1970 also round towards the past rather than
// towards zero.
QString isoSeconds(double secondsSince1970)
{
    return isoSeconds(QDateTime::fromMSecsSinceEpoch(qint64(std::floor(secondsSince1970 * 1000.0)), Qt::UTC));
}

VadivozArireProfile buildProfile(
    const QList<VoiceMessage> &messages, const QString &profileID, const QString &displayName, const QString &scope)
{
    return buildProfile(messages, profileID, displayName, scope, QDateTime::currentDateTimeUtc());
}

// Works on two orders of the same messages: the sorted copy serves the time window and the bursts,
// the caller's order serves the texts and the handles. The handle list therefore follows the order
// in which the caller passed the messages.
VadivozArireProfile buildProfile(const QList<VoiceMessage> &messages, const QString &profileID,
    const QString &displayName, const QString &scope, const QDateTime &now)
{
    QList<VoiceMessage> sorted = messages;
    // Stable, so messages with equal dates keep the caller's order; burstSizes looks at
    // neighbours, and a changing order among them could change its runs.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const VoiceMessage &a, const VoiceMessage &b) { return a.date < b.date; });

    QStringList texts;
    texts.reserve(messages.size());
    for (const VoiceMessage &message : messages)
        texts.append(message.text);
    const qsizetype n = texts.size();

    StyleText::Characters characters;
    QList<int> lengths;
    lengths.reserve(n);
    qsizetype shortCount = 0;
    qsizetype lowercaseStarts = 0;
    qsizetype allLowercase = 0;
    for (const QString &text : texts) {
        const int length = characters.count(text);
        lengths.append(length);
        // Strictly below the limit: 19 characters are short, 20 are not.
        shortCount += length < kShortMessageCharacters ? 1 : 0;
        lowercaseStarts += startsLowercase(text) ? 1 : 0;
        allLowercase += isAllLowercaseWhereRelevant(text) ? 1 : 0;
    }
    // percentile reads by rank and would give meaningless values on unsorted lengths.
    std::sort(lengths.begin(), lengths.end());

    VadivozArireProfile p;
    // The id alone picks the kind: exactly "base", then the prefix "type-", and any other id is
    // taken as a conversation.
    if (profileID == QLatin1String("base"))
        p.kind = QStringLiteral("base-texting-voice");
    else if (profileID.startsWith(QLatin1String("type-")))
        p.kind = QStringLiteral("person-type-texting-voice");
    else
        p.kind = QStringLiteral("conversation-texting-voice");
    p.profile_id = profileID;
    p.display_name = displayName;
    p.participant_handles = uniqueParticipantHandles(messages);
    p.scope = scope;
    p.generated_at = isoSeconds(now);
    p.sample_size = int(n);
    // Without messages there is no first or last date to read, so the window shrinks to the moment
    // of generation.
    p.window_start = sorted.isEmpty() ? p.generated_at : isoSeconds(sorted.front().date);
    p.window_end = sorted.isEmpty() ? p.generated_at : isoSeconds(sorted.back().date);
    p.source = QStringLiteral("local-imessage-outbound");
    p.privacy = QStringLiteral("aggregate-only; no raw message bodies stored");
    // Filled by position: median, 25th percentile, 75th percentile, then the share of short
    // messages. The groups below are positional too, so reordering the struct members would
    // silently swap values.
    p.length = { roundedPercentile(lengths, 0.5), roundedPercentile(lengths, 0.25), roundedPercentile(lengths, 0.75),
        share(shortCount, n) };
    p.capitalization = { share(lowercaseStarts, n), share(allLowercase, n) };
    const PunctuationCounts endings = punctuationCounts(texts);
    p.punctuation = { share(endings.period, n), share(endings.exclaim, n), share(endings.question, n),
        share(endings.none, n) };
    p.emoji = emojiStats(texts);
    p.abbreviations = topCounts(countAbbreviations(texts), kAbbreviationsKept);
    p.openers = topCounts(countSafeEdgeWords(texts, WordEdge::Opening), kEdgeWordsKept);
    p.closers = topCounts(countSafeEdgeWords(texts, WordEdge::Closing), kEdgeWordsKept);
    const QList<int> bursts = burstSizes(sorted);
    p.bursts = { kBurstDefinitionMinutes, roundedPercentile(bursts, 0.5), roundedPercentile(bursts, 0.75) };
    // 99 messages carry the warning, 100 do not; an empty slice carries it as well.
    if (n < kSmallSample)
        p.warnings = { QStringLiteral("Small sample; treat as a starting point and tune manually.") };
    return p;
}

} // namespace zarvo::VadivozArireBuilder
