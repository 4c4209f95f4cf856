/*
 * Judges from a thread's messages and the current time whether a nudge is due and how strongly.
 * Filters pick the kind of nudge and recognize reactions, strangers, automated senders and closing
 * remarks; two scorers, one for owed replies and one for follow-ups, then give a reason, a
 * confidence and whether to surface the thread. Messages must come oldest first, since the newest
 * is taken from the end of the list. Nothing is kept between calls except word lists and patterns
 * built on first use.
 */
#include "labs/dontghost/DontGhostHeuristics.h"

#include "conversations/TapbackText.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace zarvo::DontGhostHeuristics {

namespace {

QSet<QString> setOf(std::initializer_list<const char *> items)
{
    QSet<QString> set;
    for (const char *item : items)
        set.insert(QString::fromUtf8(item));
    return set;
}

QStringList listOf(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// Plain substring search: the caller lower-cases the text, the phrases are written in lower case,
// and a phrase also matches inside a longer word.
bool containsAny(const QString &lowered, const QStringList &phrases)
{
    return std::any_of(phrases.begin(), phrases.end(), [&](const QString &p) { return lowered.contains(p); });
}

qint64 secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return from.secsTo(to);
}

// Keeps the milliseconds, for the scores' fractions of days; the age limits use the whole-second
// form above.
double secondsBetweenExact(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

// Every line the tapback fallback can write, lower-cased: a reaction row without text reads
// as one of these, and none of them asks for a reply.
const QSet<QString> &tapbackLines()
{
    // Built once, on first use, by asking for types 2000 to 2007 and 3000 to 3007; a type without
    // a fallback line adds nothing.
    static const QSet<QString> lines = [] {
        QSet<QString> set;
        for (qint64 type : { 2000, 3000 }) {
            for (int kind = 0; kind <= 7; ++kind) {
                if (const auto line = TapbackText::fallback(type + kind))
                    set.insert(line->toLower());
            }
        }
        return set;
    }();
    return lines;
}

// Matches a reaction written as a symbol and a quote, such as a thumbs-up followed by: to "see
// you". One to six characters that are neither lower-case letters nor digits must come first, so
// the text has to be lower-cased before the match, or capitals would pass as symbols.
const QRegularExpression &reactionPattern()
{
    static const QRegularExpression pattern(QString::fromUtf8("^[^a-z0-9]{1,6} ?to [\"\u201C]"));
    return pattern;
}

// Each phrase is escaped and bound by word edges, so "hang" is not found in "change", while "what"
// is still found in "what's". The Unicode option makes accented letters count as parts of a word.
QList<QRegularExpression> wholeWordPatterns(const QStringList &phrases)
{
    QList<QRegularExpression> patterns;
    for (const QString &phrase : phrases)
        patterns.append(QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(phrase)
                + QStringLiteral("\\b"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption));
    return patterns;
}

bool anyWholeWord(const QString &text, const QList<QRegularExpression> &patterns)
{
    return std::any_of(
        patterns.begin(), patterns.end(), [&](const QRegularExpression &p) { return p.match(text).hasMatch(); });
}

const QList<DontGhostMessage> inboundOf(const QList<DontGhostMessage> &messages)
{
    QList<DontGhostMessage> inbound;
    for (const DontGhostMessage &m : messages)
        if (!m.fromMe)
            inbound.append(m);
    return inbound;
}

std::optional<DontGhostMessage> newestInbound(const QList<DontGhostMessage> &messages)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it)
        if (!it->fromMe)
            return *it;
    return std::nullopt;
}

// Counts the messages at the end of the thread that come from one side, stopping at the first from
// the other. Zero means the other side wrote last, or that the list is empty.
int trailingRun(const QList<DontGhostMessage> &messages, bool fromMe)
{
    int count = 0;
    for (auto it = messages.crbegin(); it != messages.crend() && it->fromMe == fromMe; ++it)
        ++count;
    return count;
}

} // namespace

// The side that wrote last decides the kind: their message makes an owed reply, the user's own a
// follow-up. The two kinds have separate age windows, whose limits themselves still qualify.
std::optional<CandidateSelection> selectCandidate(const QList<DontGhostMessage> &messages, const QDateTime &now)
{
    if (messages.isEmpty())
        return std::nullopt;
    const DontGhostMessage &last = messages.last();
    const qint64 age = secondsBetween(last.sentAt, now);
    if (!last.fromMe) {
        if (age < kOwedMinAgeSeconds || age > kOwedMaxAgeSeconds)
            return std::nullopt;
        // Their message is both the newest inbound one and the last one, so both times are the
        // same.
        return CandidateSelection { DontGhostKind::OwedReply, last.sentAt, last.sentAt };
    }
    // A thread in which the other person has never written gives no follow-up, however old it is.
    const std::optional<DontGhostMessage> inbound = newestInbound(messages);
    if (!inbound)
        return std::nullopt;
    if (age < kFollowUpMinAgeSeconds || age > kFollowUpMaxAgeSeconds)
        return std::nullopt;
    return CandidateSelection { DontGhostKind::FollowUp, inbound->sentAt, last.sentAt };
}

// True for text that carries no request of its own. Blank text counts too, so a message without
// words is treated as a reaction. Most prefixes end in a space, so "liked" alone does not match
// through them.
bool isLightweightReaction(const QString &text)
{
    static const QStringList prefixes = listOf({ "liked ", "loved ", "disliked ", "laughed at ", "emphasized ",
        "questioned ", "reacted ", "reacted with emoji ", "removed liked ", "removed loved ", "removed reaction" });
    const QString lowered = text.trimmed().toLower();
    if (lowered.isEmpty())
        return true;
    if (std::any_of(prefixes.begin(), prefixes.end(), [&](const QString &p) { return lowered.startsWith(p); }))
        return true;
    if (tapbackLines().contains(lowered))
        return true;
    return reactionPattern().match(lowered).hasMatch();
}

QList<DontGhostMessage> substantiveMessages(const QList<DontGhostMessage> &messages)
{
    QList<DontGhostMessage> kept;
    for (const DontGhostMessage &m : messages)
        if (!isLightweightReaction(m.body))
            kept.append(m);
    return kept;
}

// A saved contact passes at once. Otherwise both sides need two messages and the thread five in
// all, with reactions left out: two each is not enough, two and three is.
bool passesRelationshipGate(bool isSavedContact, const QList<DontGhostMessage> &messages)
{
    if (isSavedContact)
        return true;
    const QList<DontGhostMessage> substantive = substantiveMessages(messages);
    const auto mine = std::count_if(substantive.begin(), substantive.end(), [](const auto &m) { return m.fromMe; });
    const auto theirs = substantive.size() - mine;
    return theirs >= 2 && mine >= 2 && substantive.size() >= 5;
}

// Expects lower-cased text, because the pattern is case-sensitive. The closing word edge keeps
// "reply 12" from passing as "reply 1".
bool hasAutomationInstruction(const QString &lowered)
{
    static const QRegularExpression reply(QStringLiteral("\\breply (y|yes|1|2|3)\\b"));
    static const QStringList phrases = listOf({ "to confirm:", "to reschedule:", "to cancel:", "to confirm reply",
        "to reschedule reply", "to cancel reply", "reply to confirm", "confirm or reschedule", "click here",
        "tap here", "click the link", "tap the link", "follow the link" });
    return reply.match(lowered).hasMatch() || containsAny(lowered, phrases);
}

// Reduces a message to its lower-case letters with single spaces, so that reminders differing only
// in numbers or punctuation become equal. "Your appt is 3/14 at 10:30" gives "your appt is at".
QString normalizedTemplate(const QString &text)
{
    const QList<uint> points = text.toLower().toUcs4();
    QString cleaned;
    for (uint cp : points) {
        if (QChar::isLetter(cp) || QChar::isSpace(cp))
            cleaned.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1));
        else
            cleaned.append(QLatin1Char(' '));
    }
    return cleaned.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

// Three things mark a sender as automated: one unmistakable phrase, an instruction together with a
// business word in the same message, or the same template sent twice. The first two end the search
// at once; the third is checked after all messages have been read.
bool looksLikeAutomatedInbound(const QList<DontGhostMessage> &messages)
{
    static const QStringList automated = listOf({ "do not reply", "please do not reply", "this is an automated",
        "automated message", "automated reminder", "reply stop", "text stop", "to unsubscribe", "to opt out",
        "to opt-out", "out for delivery", "one-time passcode", "one time passcode", "std msg", "msg & data",
        "message and data rates" });
    static const QStringList templates = listOf({ "appointment", "appt", "reservation", "your order", "order #",
        "order number", "delivery", "package", "tracking number", "verification", "passcode", "security code",
        "confirmation code", "your code", "payment", "invoice", "amount due", "balance due", "past due",
        "prescription", "refill", "booking", "checked in", "check-in", "your visit", "your account" });
    QStringList collected;
    for (const DontGhostMessage &m : messages) {
        const QString lowered = m.body.toLower();
        if (containsAny(lowered, automated))
            return true;
        const bool instruction = hasAutomationInstruction(lowered);
        const bool marker = containsAny(lowered, templates);
        if (instruction && marker)
            return true;
        // Here at most one of the two signs is present. A message with just one is weak evidence,
        // kept for the repeat check; a message with neither is ignored, so repeated small talk
        // does not count.
        if (instruction != marker)
            collected.append(normalizedTemplate(m.body));
    }
    QSet<QString> seen;
    for (const QString &t : collected) {
        // Short templates repeat by chance, so 24 characters are needed. "your order is delivered"
        // has 23 and is skipped, while "your order was delivered" has 24 and counts when seen
        // twice.
        if (t.size() <= 23)
            continue;
        if (seen.contains(t))
            return true;
        seen.insert(t);
    }
    return false;
}

// Looks only at the other side's messages, so the user writing about an order or a payment does
// not count. The tests run from broad to narrow: business words across the thread, messages made
// largely of digits, then the signs of automation.
bool looksLikeTransactionalThread(const QList<DontGhostMessage> &messages)
{
    static const QStringList markers = listOf({ "verification code", "security code", "one-time code", "otp",
        "receipt", "order", "delivered", "delivery", "arriving", "appointment", "confirmation", "confirmed",
        "reservation", "unsubscribe", "stop to opt out", "reply stop", "billing", "payment", "invoice", "tracking",
        "package", "password reset" });
    const QList<DontGhostMessage> inbound = inboundOf(messages);
    if (inbound.isEmpty())
        return false;
    QStringList bodies;
    for (const DontGhostMessage &m : inbound)
        bodies.append(m.body);
    // All inbound messages are searched as one text, so the two markers may stand in different
    // messages. A marker repeated many times still counts once.
    const QString joined = bodies.join(QLatin1Char(' ')).toLower();
    const auto found = std::count_if(markers.begin(), markers.end(), [&](const QString &p) { return joined.contains(p); });
    if (found >= 2)
        return true;

    qsizetype numericHeavy = 0;
    for (const DontGhostMessage &m : inbound) {
        const QList<uint> points = m.body.toUcs4();
        // An empty body has no characters to divide by.
        if (points.isEmpty())
            continue;
        const auto numbers = std::count_if(points.begin(), points.end(), [](uint cp) { return QChar::isNumber(cp); });
        // More than a quarter of the characters must be numbers: "Code 4821" has 4 in 9, about
        // 0.44, and counts.
        if (double(numbers) / double(points.size()) > 0.25)
            ++numericHeavy;
    }
    const qsizetype n = inbound.size();
    if (n <= 3 && numericHeavy >= 2)
        return true;
    // The halving is done in integers and rounds down, so two number-heavy messages are enough
    // among five.
    if (n >= 4 && numericHeavy >= n / 2)
        return true;
    return looksLikeAutomatedInbound(inbound);
}

bool onlyNonLetters(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    return std::none_of(points.begin(), points.end(), [](uint cp) { return QChar::isLetter(cp); });
}

// Tells whether a message merely ends the conversation. It is cut at punctuation, and each piece
// that has words must be a closing remark, or the answer is no: "thanks, see you at 7pm" passes,
// "thanks, can you send it" does not.
bool isPureCloser(const QString &text)
{
    static const QStringList openers = listOf(
        { "see you", "see ya", "catch you", "catch ya", "address is", "the address is", "it's at", "its at" });
    if (text.contains(QLatin1Char('?')))
        return false;
    static const QRegularExpression separators(QStringLiteral("[,.!;?\\n]"));
    const QStringList segments = text.toLower().split(separators, Qt::SkipEmptyParts);
    bool anyCloser = false;
    for (const QString &segment : segments) {
        QStringList words;
        QString current;
        bool hasNumber = false;
        for (uint cp : segment.toUcs4()) {
            if (QChar::isNumber(cp))
                hasNumber = true;
            // A digit ends a word as a space does, so "7pm" leaves the word "pm" and sets the
            // number flag.
            if (QChar::isLetter(cp) || cp == '\'') {
                current.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1));
            } else if (!current.isEmpty()) {
                words.append(current);
                current.clear();
            }
        }
        // The loop stores a word only when a later character ends it, so the last one is added
        // here.
        if (!current.isEmpty())
            words.append(current);
        if (words.isEmpty())
            continue;
        // A piece such as "at 5pm" is just a time. It neither makes the message a closer nor
        // prevents it, so "ok, 5pm" is still decided by "ok".
        if (hasNumber && std::all_of(words.begin(), words.end(), [](const QString &w) { return w.size() <= 2; }))
            continue;
        const QString joined = words.join(QLatin1Char(' '));
        // Four ways to qualify: a known phrase, up to three closing words in any mix ("ok cool
        // thanks"), up to four words that begin with laughter ("haha that's wild"), or a known
        // opening with anything after it.
        const bool closer = closerPhrases().contains(joined)
            || (words.size() <= 3
                && std::all_of(words.begin(), words.end(), [](const QString &w) { return closerWords().contains(w); }))
            || (words.size() <= 4 && laughterTokens().contains(words.first()))
            || std::any_of(openers.begin(), openers.end(), [&](const QString &o) { return joined.startsWith(o); });
        if (!closer)
            return false;
        anyCloser = true;
    }
    // Without a closing piece, only blank text or text without letters passes, such as an emoji or
    // "7:30"; "5pm" alone does not, because of its letters.
    if (anyCloser)
        return true;
    if (text.trimmed().isEmpty())
        return true;
    return onlyNonLetters(text);
}

// Adds up the weights of the cues found, each counted once however many of its phrases occur, and
// names the heaviest. "miss you, dinner tomorrow?" has question, emotional and invitation: 0.3 +
// 0.22 + 0.18 = 0.7, with question dominant.
ContentCues contentCues(const QString &text)
{
    static const QList<QRegularExpression> emotional = wholeWordPatterns(listOf({ "miss you", "thinking of you",
        "love you", "proud of you", "congrats", "congratulations", "i'm sorry", "im sorry", "are you ok", "you okay",
        "you ok", "hope you", "how are you", "how've you been", "how have you been", "checking in on you" }));
    static const QList<QRegularExpression> interrogative = wholeWordPatterns(listOf({ "what", "when", "where", "why",
        "how", "who", "which", "can you", "could you", "would you", "are you", "did you", "do you", "should we",
        "you free", "u free" }));
    static const QList<QRegularExpression> ask = wholeWordPatterns(listOf({ "can you", "could you", "let me know",
        "lmk", "lemme know", "text me", "call me", "send me", "send over", "shoot me" }));
    static const QList<QRegularExpression> invitation = wholeWordPatterns(listOf({ "want to", "wanna", "let's",
        "lets", "rsvp", "you free", "this weekend", "tonight", "tomorrow", "dinner", "drinks", "coffee", "grab",
        "hang", "come over", "you in", "down to", "catch up", "get together" }));

    const QString lowered = text.toLower();
    struct Cue {
        const char *name;
        double weight;
        bool present;
    };
    // The names are matched as text in owedReason, so a renamed cue would fall back to the general
    // reason there. All five together add up to 1.1.
    const Cue cues[] = {
        { "question", 0.3, lowered.contains(QLatin1Char('?')) },
        { "emotional", 0.22, anyWholeWord(lowered, emotional) },
        { "interrogative", 0.2, anyWholeWord(lowered, interrogative) },
        { "ask", 0.2, anyWholeWord(lowered, ask) },
        { "invitation", 0.18, anyWholeWord(lowered, invitation) },
    };
    ContentCues result;
    double best = -1;
    for (const Cue &cue : cues) {
        if (!cue.present)
            continue;
        result.boost += cue.weight;
        // The strict comparison lets the earlier entry win a tie, so interrogative goes before ask
        // at 0.2 each.
        if (cue.weight > best) {
            best = cue.weight;
            result.dominant = QString::fromLatin1(cue.name);
        }
    }
    return result;
}

// Turns a cue name into the sentence shown. "multi" does not come from contentCues: scoreOwedReply
// passes it for several unanswered messages without a cue. No cue or an unknown name gives the
// general reason.
QString owedReason(const std::optional<QString> &cue)
{
    const QString name = cue.value_or(QString());
    if (name == QLatin1String("question") || name == QLatin1String("interrogative"))
        return QStringLiteral("They asked you something and it's still open.");
    if (name == QLatin1String("ask"))
        return QString::fromUtf8("They asked you to do something \u2014 still on you.");
    if (name == QLatin1String("invitation"))
        return QString::fromUtf8("They floated a plan \u2014 worth a quick yes or no.");
    if (name == QLatin1String("emotional"))
        return QStringLiteral("They reached out personally; a reply would land.");
    if (name == QLatin1String("multi"))
        return QStringLiteral("They've messaged more than once with no reply.");
    return QString::fromLatin1(kUnansweredReason);
}

// Scores the newest inbound message alone; earlier ones matter only through the length of the
// unanswered run. Without an inbound message the score is 0, and a reaction or closing remark gets
// 0.15; neither is surfaced.
DontGhostScore scoreOwedReply(const QList<DontGhostMessage> &messages, const QDateTime &now)
{
    const std::optional<DontGhostMessage> inbound = newestInbound(messages);
    if (!inbound)
        return { QString::fromLatin1(kUnansweredReason), false, 0 };
    if (isLightweightReaction(inbound->body) || isPureCloser(inbound->body))
        return { QString::fromLatin1(kUnansweredReason), false, 0.15 };
    const ContentCues cues = contentCues(inbound->body);
    const bool multi = trailingRun(messages, false) > 1;
    const QString reason = (multi && !cues.dominant) ? owedReason(QStringLiteral("multi")) : owedReason(cues.dominant);
    // A message dated after now counts as zero days old.
    const double days = std::max(0.0, secondsBetweenExact(inbound->sentAt, now) / 86400.0);
    // Falls in a straight line with age and stops at 0.4, reached after 54 days, so old cues keep
    // some weight.
    const double recency = std::clamp(1.0 - days / 90.0, 0.4, 1.0);
    // The 0.5 is added after the recency factor, so age shrinks only the bonus and a message that
    // gets this far is surfaced. A lone "dinner tomorrow" after 9 days gives 0.18 * 0.9 + 0.5 =
    // 0.662.
    const double confidence = std::clamp((cues.boost + (multi ? 0.12 : 0.0)) * recency + 0.5, 0.0, 1.0);
    return { reason, confidence >= 0.5, confidence };
}

// The mean gap in seconds: the gaps between sorted dates add up to last minus first, so no loop
// over pairs is needed. With fewer than two messages there is no gap, and 30 days stand in.
double averageGap(const QList<DontGhostMessage> &messages)
{
    if (messages.size() < 2)
        return 2592000.0;
    QList<QDateTime> dates;
    for (const DontGhostMessage &m : messages)
        dates.append(m.sentAt);
    std::sort(dates.begin(), dates.end());
    return secondsBetweenExact(dates.first(), dates.last()) / double(dates.size() - 1);
}

// Combines how strong the relationship is, how overdue the silence is and whether their last
// message left something open. Volume and balance leave out reactions; the time span, the silence
// and the user's run count every message.
DontGhostScore scoreFollowUp(const QList<DontGhostMessage> &messages, bool isSavedContact, const QDateTime &now)
{
    static const QString quietReason
        = QString::fromUtf8("You sent last and it's gone quiet \u2014 might be worth a check-in.");
    if (messages.isEmpty())
        return { quietReason, false, 0 };
    const QList<DontGhostMessage> substantive = substantiveMessages(messages);
    const auto outbound = std::count_if(substantive.begin(), substantive.end(), [](const auto &m) { return m.fromMe; });
    const auto inbound = substantive.size() - outbound;
    const double total = double(inbound + outbound);
    const double volume = std::min(total / 20.0, 1.0);
    // 1 when both sides wrote equally, 0 when one side wrote everything; the test for zero avoids
    // dividing by nothing when only reactions remain. Six against four gives 0.8.
    const double balance = total == 0 ? 0.0 : 1.0 - std::abs(double(inbound - outbound)) / total;
    const double span = secondsBetweenExact(messages.first().sentAt, messages.last().sentAt) / 86400.0;
    const double spanScore = span < 0 ? 0.0 : std::min(span / 60.0, 1.0);
    // Volume is full at 20 messages and the span at 60 days. With the contact bonus the parts can
    // reach 1.15, hence the clamp.
    const double strength
        = std::clamp((isSavedContact ? 0.15 : 0.0) + 0.45 * volume + 0.35 * balance + 0.2 * spanScore, 0.0, 1.0);
    const double silence = secondsBetweenExact(messages.last().sentAt, now);
    // Silence is measured against the thread's own rhythm, but never against less than 4 days. An
    // average gap of 2 days makes it fully overdue after 12 days; one of 12 hours would give 3, so
    // 4 apply.
    const double limit = std::max(6.0 * averageGap(messages), 345600.0);
    const double overdue = silence > 0 ? 0.45 * std::min(silence / limit, 1.0) : 0.0;
    const std::optional<DontGhostMessage> lastInbound = newestInbound(messages);
    const double cueBonus = (lastInbound && contentCues(lastInbound->body).dominant) ? 0.1 : 0.0;
    const int userRun = trailingRun(messages, true);
    const double confidence = std::clamp(0.55 * strength + overdue + cueBonus, 0.0, 1.0);
    // All four conditions must hold. Four messages against one give a balance of 0.4 and pass,
    // five against one give 0.33 and fail. A user who already sent three in a row is not urged to
    // send another. Even fully overdue, a thread without a cue needs a strength of about 0.31 to
    // reach 0.62.
    const bool surfaced = balance >= 0.34 && total >= 5 && userRun < 3 && confidence >= 0.62;
    QString reason;
    // An open cue is the most specific reason, so it goes before the strength of the relationship.
    if (cueBonus > 0)
        reason = QString::fromUtf8("They left it open last time \u2014 easy to pick back up.");
    else if (strength >= 0.6)
        reason = QString::fromUtf8("You two talk often and it's gone quiet \u2014 a check-in would feel natural.");
    else
        reason = quietReason;
    return { reason, surfaced, confidence };
}

// Compared with a whole piece of a message after lower-casing and joining its words with single
// spaces, so an entry with digits, capitals or punctuation other than a straight apostrophe could
// not match.
const QSet<QString> &closerPhrases()
{
    static const QSet<QString> set = setOf({ "ok", "okay", "k", "kk", "thanks", "thank you", "ty", "tysm", "thx", "np",
        "no worries", "thanks so much", "thanks a lot", "much appreciated", "appreciate it", "sounds good",
        "sounds great", "sounds perfect", "sg", "great", "perfect", "cool", "ok cool", "nice", "awesome", "got it",
        "gotcha", "will do", "see you then", "see you", "see ya", "cya", "later", "talk later", "talk soon",
        "talk to you later", "ttyl", "see you soon", "see you tomorrow", "see you there", "lol", "haha", "hahaha",
        "lmao", "yep", "yup", "yeah", "word", "bet", "for sure", "done", "makes sense", "good to know", "ok thanks",
        "all good", "good to go", "anytime", "you're welcome", "youre welcome", "yw", "no problem", "no prob",
        "of course", "my pleasure", "happy to help", "glad to help", "sure thing", "on my way", "omw", "on the way",
        "running late", "almost there", "be there soon", "be right there", "heading out", "leaving now", "here",
        "im here", "i'm here", "outside", "almost done" });
    return set;
}

// Words that may be mixed freely, up to three in a piece. A word that closes only as part of a
// phrase belongs in closerPhrases.
const QSet<QString> &closerWords()
{
    static const QSet<QString> set = setOf({ "ok", "okay", "k", "kk", "thanks", "ty", "thx", "np", "cool", "great",
        "perfect", "nice", "awesome", "lol", "haha", "lmao", "yep", "yup", "yeah", "word", "bet", "done", "later",
        "cya" });
    return set;
}

// Checked against the first word only, so what follows the laughter is accepted unread, up to four
// words in all.
const QSet<QString> &laughterTokens()
{
    static const QSet<QString> set
        = setOf({ "lol", "haha", "hahaha", "hahahaha", "lmao", "lmfao", "heh", "hehe", "lolol", "lmaoo" });
    return set;
}

} // namespace zarvo::DontGhostHeuristics
