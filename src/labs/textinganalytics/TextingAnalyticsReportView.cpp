/*
 * Turns a texting report into QVariant maps and lists, with figures already worded as text and
 * bars given as a value, a maximum and a tint name. build() assembles the main map by calling one
 * helper per section, while the trend, rhythm and hour functions are separate entry points that
 * build() does not call. The functions here keep no state between calls and need no order among
 * themselves: they read a const report and return new values. Nearly every report member is
 * optional, so absent data becomes a left-out key, a default or a short note, depending on the
 * section. The keys are plain strings, so renaming one also means changing whatever reads the map.
 */
#include "labs/textinganalytics/TextingAnalyticsReportView.h"

#include "labs/precog/PrecogFormat.h"
#include "labs/textinganalytics/TextingAnalyticsViewPolicy.h"

#include <QStringList>
#include <algorithm>

namespace zarvo::TextingAnalyticsReportView {

namespace {

namespace Policy = TextingAnalyticsViewPolicy;
using Report = TextingAnalyticsReport;

// Used as the note of a section that came out empty while includeNames is false. Where both hold,
// it replaces the "no data yet" wording, so that an empty list isn't taken for an absence of
// messages.
constexpr const char *kNamesHidden = "Contact names are hidden for this report.";

// An entry without a name still gets its row, under a fixed label. Only a missing name is
// replaced; a name that is present but empty passes through unchanged.
QString person(const std::optional<QString> &name)
{
    return name.value_or(QStringLiteral("Unknown"));
}

// The shared shape of a bar row. valueLabel is the text to show and value the number to draw, so
// the two may use different units, as in doubleTexts(), where the text also carries a percentage.
// maxValue is the full length of the bar; callers pass 100 for percentages and a scale worked out
// from the list for counts.
QVariantMap valueRow(const QString &label, const QString &valueLabel, double value, double maxValue, const char *tint)
{
    return { { QStringLiteral("label"), label }, { QStringLiteral("valueLabel"), valueLabel },
        { QStringLiteral("value"), value }, { QStringLiteral("maxValue"), maxValue },
        { QStringLiteral("tint"), QLatin1String(tint) } };
}

QVariantMap bigNumber(const QString &value, const QString &label)
{
    return { { QStringLiteral("value"), value }, { QStringLiteral("label"), label } };
}

// Copies at most count entries from the front, in report order and without sorting. A list shorter
// than count comes back whole and an absent one comes back empty, so callers can loop over the
// result without testing the optional first.
template <typename T> QList<T> firstOf(const std::optional<QList<T>> &list, qsizetype count)
{
    return list ? list->mid(0, count) : QList<T> {};
}

// Floor for a bar's maximum. When every count in a section is 0 the scale would be 0 too, and
// value divided by maxValue would have no meaning; with the floor the same bars are 0 of 1. Larger
// scales pass unchanged, so 40 stays 40.
double atLeastOne(double v)
{
    return v < 1 ? 1.0 : v;
}

// Leaves the key out when the value is absent instead of writing 0, so a reader of the map can
// tell "not reported" from a real zero.
void putInt(QVariantMap &map, const char *key, const Report::Int &value)
{
    if (value)
        map.insert(QLatin1String(key), *value);
}

// Same rule as putInt(): an absent string leaves no key, while an empty one that is present is
// still inserted.
void putStr(QVariantMap &map, const char *key, const Report::Str &value)
{
    if (value)
        map.insert(QLatin1String(key), *value);
}

// Builds the four headline tiles. Their order in the list is fixed, and each tile is made even
// when its source is missing.
QVariantList tiles(const Report &r)
{
    const auto tile = [](const char *title, const QString &value, const char *icon, const char *tint) {
        return QVariantMap { { QStringLiteral("title"), QLatin1String(title) }, { QStringLiteral("value"), value },
            { QStringLiteral("icon"), QLatin1String(icon) }, { QStringLiteral("tint"), QLatin1String(tint) } };
    };
    // Both levels are optional, the section and the percentage inside it, so both are tested
    // before the value is read. If either is missing the tile reads 0%.
    const QString ball = r.ballInCourt && r.ballInCourt->pctBallInCourt
        ? PrecogFormat::trim(*r.ballInCourt->pctBallInCourt) + QLatin1Char('%')
        : QStringLiteral("0%");
    // Takes the count of the first person and does not search for the largest, so the figure is
    // the top thread only as long as the report lists its busiest person first. An absent list, an
    // empty list or a missing count gives 0.
    const qint64 top = r.topPeople && !r.topPeople->isEmpty() ? r.topPeople->first().count.value_or(0) : 0;
    return { tile("Sent", Policy::compactCount(r.totalSent), "paperplane.fill", "cyan"),
        tile("Median reply", Policy::minutesText(r.latency ? r.latency->medianMinutes : std::nullopt), "timer", "ice"),
        tile("Ball in court", ball, "arrowshape.turn.up.left.fill", "violet"),
        tile("Top thread", PrecogFormat::compactNumber(top), "person.text.rectangle", "cyan") };
}

// Returns an invalid QVariant when the report has no comparison, which build() tests with
// isValid() to leave the key out. A comparison without metrics is different: it returns a valid
// map holding an empty list.
QVariant comparison(const Report &r)
{
    if (!r.comparison)
        return {};
    QVariantList metrics;
    qsizetype index = 0;
    // value_or() returns a new list by value; the range-for binds that temporary and keeps it
    // alive until the loop ends, so the references to its elements stay good.
    for (const auto &m : r.comparison->metrics.value_or(QList<Report::Comparison::Metric> {})) {
        // Tone and direction are separate outputs: "tone" comes from compareDeltaTone() and
        // "falls" from compareDeltaFalls(), both fed the same delta. Below, any tone that is
        // neither neutral nor up is written as "down", so a new DeltaTone value would need its own
        // branch.
        const Policy::DeltaTone tone = Policy::compareDeltaTone(m.delta);
        metrics << QVariantMap { { QStringLiteral("index"), index++ },
            { QStringLiteral("label"), m.label.value_or(QStringLiteral("Metric")) },
            { QStringLiteral("value"), Policy::compareValue(m.current, m.unit) },
            { QStringLiteral("delta"), Policy::compareDelta(m.delta, m.unit) },
            { QStringLiteral("falls"), Policy::compareDeltaFalls(m.delta) },
            { QStringLiteral("tone"),
                tone == Policy::DeltaTone::neutral ? QStringLiteral("neutral")
                    : tone == Policy::DeltaTone::up ? QStringLiteral("up")
                                                    : QStringLiteral("down") },
            { QStringLiteral("previous"), QStringLiteral("was ") + Policy::compareValue(m.previous, m.unit) } };
    }
    return QVariantMap { { QStringLiteral("metrics"), metrics } };
}

// Passes the whole optional latency on for the distribution rows, but reads the figures from a
// local copy. With no latency that copy is a default one, so the map keeps the same keys either
// way.
QVariantMap replySpeed(const Report &r)
{
    QVariantList rows;
    for (const auto &row : Policy::replyDistributionRows(r.latency))
        rows << QVariantMap { { QStringLiteral("label"), row.label }, { QStringLiteral("value"), row.value },
            { QStringLiteral("tint"), row.tint } };
    const auto l = r.latency.value_or(Report::Latency {});
    return { { QStringLiteral("rows"), rows },
        { QStringLiteral("figures"),
            QVariantList { bigNumber(Policy::minutesText(l.medianMinutes), QStringLiteral("median reply")),
                bigNumber(Policy::minutesText(l.meanMinutes), QStringLiteral("mean reply")) } },
        { QStringLiteral("note"),
            Policy::plainCount(l.totalReplyPairs) + QStringLiteral(" reply pairs across ")
                + Policy::plainCount(l.threadCount) + QStringLiteral(" threads") } };
}

// A missing section is replaced by a default one, so the gauge falls to 0 and the three figures
// are still present. The gauge takes the raw percentage, while the figures are ready-made text.
QVariantMap ballInCourt(const Report &r)
{
    const auto b = r.ballInCourt.value_or(Report::BallInCourt {});
    return { { QStringLiteral("gauge"), b.pctBallInCourt.value_or(0) },
        { QStringLiteral("figures"),
            QVariantList { bigNumber(Policy::compactCount(b.threadsWithBallInCourt), QStringLiteral("threads waiting")),
                bigNumber(Policy::compactCount(b.totalThreadsSampled), QStringLiteral("sampled threads")),
                bigNumber(Policy::compactCount(b.liveConversationsEstimate), QStringLiteral("live conversations")) } } };
}

// Compares one-to-one and group traffic in both directions. Sent and received bars have separate
// scales, so a bar shows a share of its own direction and can't be compared in length with one of
// the other direction.
QVariantMap conversationMix(const Report &r)
{
    // Takes a pointer to member so that one lambda serves both oneToOne and groups. It checks the
    // outer optional before applying the pointer, then the inner one, and falls back to empty
    // counts.
    const auto counts = [&](auto member) {
        return r.conversationMix && (*r.conversationMix).*member ? ((*r.conversationMix).*member).value()
                                                                : Report::DirectionCounts {};
    };
    const auto one = counts(&Report::ConversationMix::oneToOne);
    const auto groups = counts(&Report::ConversationMix::groups);
    const qint64 s1 = one.sent.value_or(0), r1 = one.received.value_or(0);
    const qint64 sg = groups.sent.value_or(0), rg = groups.received.value_or(0);
    // The scale is the total for the direction, not the larger of the two values. With 30 sent to
    // one-to-one threads and 10 to groups it is 40, so the bars fill three quarters and one
    // quarter and together make a whole.
    const double sentScale = atLeastOne(double(s1 + sg));
    const double receivedScale = atLeastOne(double(r1 + rg));
    QVariantMap out { { QStringLiteral("figures"),
                          QVariantList {
                              bigNumber(Policy::percentText(Policy::outboundOneToOnePct(r.conversationMix)),
                                  QStringLiteral("sent messages in 1:1s")),
                              bigNumber(PrecogFormat::compactNumber(s1 + sg), QStringLiteral("sent total")),
                              bigNumber(PrecogFormat::compactNumber(r1 + rg), QStringLiteral("received total")) } },
        { QStringLiteral("rows"),
            QVariantList {
                valueRow(QStringLiteral("Sent to 1:1 threads"), PrecogFormat::compactNumber(s1), double(s1), sentScale,
                    "cyan"),
                valueRow(QStringLiteral("Sent to groups"), PrecogFormat::compactNumber(sg), double(sg), sentScale, "violet"),
                valueRow(QStringLiteral("Received from 1:1 threads"), PrecogFormat::compactNumber(r1), double(r1),
                    receivedScale, "ice"),
                valueRow(QStringLiteral("Received from groups"), PrecogFormat::compactNumber(rg), double(rg),
                    receivedScale, "dimData") } },
        { QStringLiteral("hasKinds"), bool(r.conversationMix && r.conversationMix->kinds) } };
    // Stays empty when the report has no kinds. The hasKinds flag above only says that the map is
    // present, so it can be true while this list is empty, if the map itself is empty.
    QVariantList kindRows;
    if (r.conversationMix && r.conversationMix->kinds) {
        const auto &kinds = *r.conversationMix->kinds;
        // The scale runs over all kinds, including those the loop below doesn't show. With audio
        // 10, image 20, reaction 5 and text 200, the first three are shown and drawn against 200.
        double scale = 0;
        for (const auto &c : kinds)
            scale = std::max(scale, double(c.sent.value_or(0) + c.received.value_or(0)));
        scale = atLeastOne(scale);
        // QMap keeps its keys in ascending order.
        qsizetype shown = 0;
        // Stops after three entries, which are the first three by key and not the three largest.
        // Changing the key names can therefore change which kinds appear.
        for (auto it = kinds.constBegin(); it != kinds.constEnd() && shown < 3; ++it, ++shown) {
            // Title-cases the key for display: "voice NOTE" becomes "Voice Note". split() keeps
            // empty parts, so a doubled space yields an empty word; the isEmpty() test below keeps
            // word[0] from being read there, and join() puts the spaces back.
            QStringList words = it.key().split(QLatin1Char(' '));
            for (QString &word : words) {
                word = word.toLower();
                if (!word.isEmpty())
                    word[0] = word[0].toUpper();
            }
            // The label is the title-cased text, but the tint test uses the raw key, so it matches
            // only the exact lower-case "reaction".
            kindRows << valueRow(words.join(QLatin1Char(' ')),
                Policy::compactCount(it->sent) + QStringLiteral(" sent / ") + Policy::compactCount(it->received)
                    + QStringLiteral(" received"),
                double(it->sent.value_or(0) + it->received.value_or(0)), scale,
                it.key() == QLatin1String("reaction") ? "violet" : "cyan");
        }
    }
    out.insert(QStringLiteral("kindRows"), kindRows);
    return out;
}

// Serves three panels that differ in list, title, suffix and unit. byChars selects the chars
// member for both the label and the bar, so the two can't drift apart. includeNames only picks the
// wording for an empty list: rows show whatever names the report holds.
QVariantMap rankedPeople(const char *title, const std::optional<QList<Report::PersonCount>> &people, bool includeNames,
    bool byChars, const char *suffix)
{
    const auto kept = firstOf(people, 6);
    QVariantMap out { { QStringLiteral("title"), QLatin1String(title) } };
    // The empty case has to return here, since the scale below starts from kept.first(). It still
    // sets "rows" to an empty list, so that key exists on both paths, while "note" exists only on
    // this one.
    if (kept.isEmpty()) {
        out.insert(QStringLiteral("note"),
            includeNames ? QStringLiteral("No thread data yet.") : QLatin1String(kNamesHidden));
        out.insert(QStringLiteral("rows"), QVariantList {});
        return out;
    }
    const auto valueOf = [byChars](const Report::PersonCount &p) {
        return double(byChars ? p.chars.value_or(0) : p.count.value_or(0));
    };
    // Takes the maximum over the entries kept, so the longest bar is full whatever their order.
    // Counts of 40, 90 and 10 give a scale of 90. Entries past the sixth have no influence.
    double scale = valueOf(kept.first());
    for (const auto &p : kept)
        scale = std::max(scale, valueOf(p));
    QVariantList rows;
    for (const auto &p : kept) {
        const QString label = byChars ? Policy::compactCount(p.chars) + QLatin1String(suffix)
                                      : Policy::plainCount(p.count) + QLatin1String(suffix);
        rows << valueRow(person(p.name), label, valueOf(p), scale, "cyan");
    }
    out.insert(QStringLiteral("rows"), rows);
    return out;
}

// The one section here with an explicit "available" flag. When it is false only the note comes
// with it, so the figure, lines, ratio and rows must not be read before the flag is checked.
QVariantMap talkListen(const Report &r)
{
    if (!r.talkListen)
        return { { QStringLiteral("available"), false },
            { QStringLiteral("note"), QStringLiteral("No talk/listen data is available for this report.") } };
    const auto &t = *r.talkListen;
    QVariantList rows;
    // At most four threads, in report order. The bars are shares out of 100, so they can be
    // compared across threads however many words each one holds.
    for (const auto &p : firstOf(t.perThread, 4))
        rows << valueRow(person(p.name), Policy::percentText(p.yourSharePct), p.yourSharePct.value_or(0), 100, "cyan");
    return { { QStringLiteral("available"), true },
        { QStringLiteral("figure"), bigNumber(Policy::percentText(t.yourSharePct), QStringLiteral("your share of words")) },
        { QStringLiteral("lines"),
            QStringList { Policy::compactCount(t.youWords) + QStringLiteral(" words from you"),
                Policy::compactCount(t.themWords) + QStringLiteral(" words from others") } },
        { QStringLiteral("ratio"), t.yourSharePct.value_or(0) }, { QStringLiteral("rows"), rows } };
}

// Has no unavailable state: a report without group data goes through a default section and gives
// the same keys with an empty "rows" list. An unnamed thread is labelled "Group", not "Unknown" as
// person() would have it.
QVariantMap groupPresence(const Report &r)
{
    const auto g = r.groupContribution.value_or(Report::GroupContribution {});
    QVariantList rows;
    for (const auto &t : firstOf(g.perThread, 4))
        rows << valueRow(t.threadLabel.value_or(QStringLiteral("Group")), Policy::percentText(t.userPct),
            t.userPct.value_or(0), 100, "ice");
    return { { QStringLiteral("figure"), bigNumber(Policy::percentText(g.userContributionPct), QStringLiteral("your share")) },
        { QStringLiteral("lines"),
            QStringList { Policy::plainCount(g.totalGroupsAnalyzed) + QStringLiteral(" groups analyzed"),
                Policy::plainCount(g.groupsWhereUserSilent) + QStringLiteral(" silent groups"),
                Policy::plainCount(g.groupsMostlyReactions) + QStringLiteral(" mostly reactions") } },
        { QStringLiteral("rows"), rows } };
}

// The two percentages come from different sections, style and emoji, and either can be missing
// without affecting the other. The label gets the optional itself, so percentText() sees that the
// value is absent, while the bar needs a number and uses 0.
QVariantMap styleSignals(const Report &r)
{
    const std::optional<double> punct = r.style ? r.style->pctNoTerminalPunct : std::nullopt;
    const std::optional<double> emoji = r.emoji ? r.emoji->pctMessagesWithEmoji : std::nullopt;
    // Joins up to five emoji with spaces and stays empty when there are none. The note about
    // having no top emoji is put in the map in either case, so a reader must test "emoji" before
    // showing it.
    QString top;
    if (r.emoji && r.emoji->topEmoji && !r.emoji->topEmoji->isEmpty())
        top = r.emoji->topEmoji->mid(0, 5).join(QLatin1Char(' '));
    return { { QStringLiteral("rows"),
                 QVariantList { valueRow(QStringLiteral("No terminal punctuation"), Policy::percentText(punct),
                                    punct.value_or(0), 100, "cyan"),
                     valueRow(QStringLiteral("Messages with emoji"), Policy::percentText(emoji), emoji.value_or(0), 100,
                         "violet") } },
        { QStringLiteral("emoji"), top }, { QStringLiteral("note"), QStringLiteral("No top emoji for this report.") } };
}

// Called only when the report has this section. A missing or zero conversation count returns a map
// with nothing but "unavailable", so that key has to be checked before the others.
QVariantMap initiators(const Report::Initiators &i, bool includeNames)
{
    if (i.conversations.value_or(0) == 0)
        return { { QStringLiteral("unavailable"), QStringLiteral("No conversation starts were detected in this window.") } };
    QVariantList rows;
    // Kept in a local because it is used twice: for the rows and, further down, for namesHidden.
    // That flag is true only when no contact is left and names were excluded; an empty list with
    // names included leaves it false.
    const auto contacts = firstOf(i.perContact, 4);
    for (const auto &c : contacts)
        rows << valueRow(person(c.name),
            Policy::percentText(c.pctYouStart) + QStringLiteral(" of ") + Policy::plainCount(c.conversations),
            c.pctYouStart.value_or(0), 100, "cyan");
    return { { QStringLiteral("figure"), bigNumber(Policy::percentText(i.pctYouStart), QStringLiteral("conversations you start")) },
        { QStringLiteral("lines"),
            QStringList { Policy::compactCount(i.youStarted) + QStringLiteral(" started by you"),
                Policy::compactCount(i.theyStarted) + QStringLiteral(" started by them") } },
        { QStringLiteral("ratio"), i.pctYouStart.value_or(0) }, { QStringLiteral("rows"), rows },
        { QStringLiteral("namesHidden"), contacts.isEmpty() && !includeNames },
        { QStringLiteral("footnote"), QStringLiteral("A text after 16+ hours of thread silence starts a conversation.") } };
}

// Follows the pattern of initiators(): no outbound messages gives a map with only "unavailable".
// The test is on outbound messages and not on double texts, so a window with messages but no
// double texts still gets its figures.
QVariantMap doubleTexts(const Report::DoubleTexts &d, bool includeNames)
{
    if (d.outboundMessages.value_or(0) == 0)
        return { { QStringLiteral("unavailable"), QStringLiteral("No outbound 1:1 messages in this window.") } };
    const auto contacts = firstOf(d.perContact, 4);
    // Bars measure the number of double texts, although the label also gives the rate. Contacts
    // with 3 and 12 share a scale of 12, so the first fills a quarter even if its rate is the
    // higher one.
    double scale = 0;
    for (const auto &c : contacts)
        scale = std::max(scale, double(c.doubleTexts.value_or(0)));
    scale = atLeastOne(scale);
    QVariantList rows;
    for (const auto &c : contacts)
        rows << valueRow(person(c.name),
            Policy::plainCount(c.doubleTexts) + QStringLiteral(" \u00B7 ") + Policy::percentText(c.ratePct),
            double(c.doubleTexts.value_or(0)), scale, "violet");
    return { { QStringLiteral("figures"),
                 QVariantList { bigNumber(Policy::percentText(d.ratePct), QStringLiteral("of your texts double-text")),
                     bigNumber(Policy::compactCount(d.doubleTexts), QStringLiteral("double texts sent")) } },
        { QStringLiteral("rows"), rows }, { QStringLiteral("namesHidden"), contacts.isEmpty() && !includeNames },
        { QStringLiteral("footnote"),
            QStringLiteral("A follow-up 10+ minutes after your own last message, with no reply in between.") } };
}

// Shows how much one-to-one traffic goes to the top people, plus one row for the rest. Every
// person in the list gets a row, with no cap as in the other sections, so the report decides how
// long the list is.
QVariantMap topShare(const Report::TopShare &t, bool includeNames)
{
    if (!t.people || t.people->isEmpty())
        return { { QStringLiteral("note"),
            includeNames ? QStringLiteral("No 1:1 traffic in this window yet.") : QLatin1String(kNamesHidden) } };
    // Adds the listed shares for the headline: 30, 20 and 10 read as 60 for "your top 3". A
    // missing share adds nothing, but the person still counts in the number, which is the size of
    // the list.
    double sum = 0;
    for (const auto &p : *t.people)
        sum += p.pct.value_or(0);
    // Only the first person and the remainder are looked at, which is enough as long as people
    // come largest share first. With 20 for the first person and 55 for the others the scale is
    // 55. The earlier return guarantees that first() exists.
    const double scale = std::max(t.othersPct.value_or(0), t.people->first().pct.value_or(1));
    QVariantList rows;
    for (const auto &p : *t.people)
        rows << valueRow(person(p.name),
            Policy::percentText(p.pct) + QStringLiteral(" \u00B7 ") + Policy::compactCount(p.count), p.pct.value_or(0),
            scale, "cyan");
    // The row for the rest depends on their count, not on their share: a missing or zero count
    // gives no row, even if a percentage is present.
    if (t.othersCount && *t.othersCount >= 1)
        rows << valueRow(QStringLiteral("Everyone else"),
            Policy::percentText(t.othersPct) + QStringLiteral(" \u00B7 ") + Policy::compactCount(t.othersCount),
            t.othersPct.value_or(0), scale, "dimData");
    return { { QStringLiteral("figures"),
                 QVariantList { bigNumber(PrecogFormat::trim(sum) + QLatin1Char('%'),
                                    QStringLiteral("of 1:1 traffic is your top ") + QString::number(t.people->size())),
                     bigNumber(Policy::compactCount(t.total), QStringLiteral("1:1 messages total")) } },
        { QStringLiteral("rows"), rows } };
}

// Holds two independent parts, the busiest day and the streaks. Either may be missing, and the
// result can be an empty map, so readers have to test each key.
QVariantMap records(const Report &r, bool includeNames)
{
    QVariantMap out;
    if (r.busiestDay) {
        const auto &b = *r.busiestDay;
        out.insert(QStringLiteral("busiest"),
            QVariantMap { { QStringLiteral("figure"),
                              bigNumber(Policy::compactCount(b.total),
                                  QStringLiteral("messages on ") + Policy::busiestDayText(b.date)) },
                { QStringLiteral("note"),
                    Policy::compactCount(b.sent) + QStringLiteral(" sent \u00B7 ") + Policy::compactCount(b.received)
                        + QStringLiteral(" received") } });
    }
    // Without a best streak the function ends here, keeping any busiest day already inserted. The
    // note is added only when names were excluded; with names included, the missing "streak" key
    // is the only sign.
    if (!r.streaks || !r.streaks->best) {
        if (!includeNames)
            out.insert(QStringLiteral("note"), QStringLiteral("Streaks need contact names; they're hidden for this report."));
        return out;
    }
    // The headline comes from the report's own best entry and the rows from perContact. They
    // aren't checked against each other, so the headline can appear above an empty list.
    const auto &best = *r.streaks->best;
    const auto entries = firstOf(r.streaks->perContact, 4);
    // The scale is the longest streak among the four entries kept, not the best one in the
    // headline, so a longer best streak does not shorten these bars.
    double scale = 0;
    for (const auto &e : entries)
        scale = std::max(scale, double(e.days.value_or(0)));
    scale = atLeastOne(scale);
    QVariantList rows;
    for (const auto &e : entries)
        rows << valueRow(person(e.name), Policy::plainCount(e.days) + QStringLiteral(" days"),
            double(e.days.value_or(0)), scale, "ice");
    out.insert(QStringLiteral("streak"),
        bigNumber(Policy::plainCount(best.days) + QStringLiteral(" days"),
            QStringLiteral("longest streak \u00B7 ") + person(best.name)));
    out.insert(QStringLiteral("rows"), rows);
    return out;
}

} // namespace

// Gives one map per trend row, in report order. A row with missing members still yields a map,
// with those keys left out, so positions in the output match positions in the report.
QVariantList trendRows(const Report &report)
{
    QVariantList out;
    if (!report.activityTrend || !report.activityTrend->rows)
        return out;
    for (const auto &row : *report.activityTrend->rows) {
        QVariantMap map;
        putStr(map, "period", row.period);
        putStr(map, "label", row.label);
        putInt(map, "sent", row.sent);
        putInt(map, "received", row.received);
        putInt(map, "oneToOneSent", row.oneToOneSent);
        putInt(map, "oneToOneReceived", row.oneToOneReceived);
        putInt(map, "groupSent", row.groupSent);
        putInt(map, "groupReceived", row.groupReceived);
        out << map;
    }
    return out;
}

// Works without a trend as well: if the section or its granularity is missing, the text reads
// "Grouped by period".
QVariantMap trendExtra(const Report &report)
{
    const auto granularity = report.activityTrend ? report.activityTrend->granularity : std::nullopt;
    return { { QStringLiteral("groupedBy"), QStringLiteral("Grouped by ") + granularity.value_or(QStringLiteral("period")) } };
}

namespace {

// Shared by rhythmBuckets() and rhythmExtra(), so the peak has the same keys as the buckets and
// can be matched to one by weekday and hour.
QVariantMap bucketMap(const Report::Rhythm::Bucket &b)
{
    QVariantMap map;
    putInt(map, "weekday", b.weekday);
    putInt(map, "hour", b.hour);
    putInt(map, "sent", b.sent);
    putInt(map, "received", b.received);
    putInt(map, "total", b.total);
    return map;
}

} // namespace

// Passes on only the buckets the report contains, in their order. Gaps in the week are not filled
// in here, so a reader must place each bucket by its weekday and hour, not by its index.
QVariantList rhythmBuckets(const Report &report)
{
    QVariantList out;
    if (report.rhythm && report.rhythm->buckets) {
        for (const auto &b : *report.rhythm->buckets)
            out << bucketMap(b);
    }
    return out;
}

// The map is empty when no peak is given. The peak is taken from the report and not worked out
// from the buckets.
QVariantMap rhythmExtra(const Report &report)
{
    if (report.rhythm && report.rhythm->peakSent)
        return { { QStringLiteral("peakSent"), bucketMap(*report.rhythm->peakSent) } };
    return {};
}

// Like rhythmBuckets(), but by hour alone and with no total, so these maps hold at most three
// keys.
QVariantList hourBuckets(const Report &report)
{
    QVariantList out;
    if (report.hours && report.hours->buckets) {
        for (const auto &b : *report.hours->buckets) {
            QVariantMap map;
            putInt(map, "hour", b.hour);
            putInt(map, "sent", b.sent);
            putInt(map, "received", b.received);
            out << map;
        }
    }
    return out;
}

// "nightOwl" is in the map in every case, worded by percentText() even when the share is absent,
// while "peakHour" is there only when the report has one.
QVariantMap hoursExtra(const Report &report)
{
    QVariantMap out;
    const auto night = report.hours ? report.hours->nightOwlPct : std::nullopt;
    out.insert(QStringLiteral("nightOwl"), Policy::percentText(night));
    if (report.hours && report.hours->peakHour)
        out.insert(QStringLiteral("peakHour"), PrecogFormat::hourText(report.hours->peakHour));
    return out;
}

// Collects the sections into one map. Archetype, comparison, initiators, doubleTexts and topShare
// appear only if the report has them; the other keys are always set. now is passed in, so the
// generated text depends on the caller's clock and not on one read here.
QVariantMap build(const Report &report, bool includeNames, const QDateTime &now)
{
    QVariantMap out;
    out.insert(QStringLiteral("title"), report.windowLabel.value_or(QStringLiteral("Texting analytics")));
    out.insert(QStringLiteral("generated"), Policy::generatedText(report, now));
    out.insert(QStringLiteral("tiles"), tiles(report));
    if (report.archetype) {
        QVariantMap a { { QStringLiteral("name"), report.archetype->name.value_or(QStringLiteral("Texting archetype")) } };
        putStr(a, "verdict", report.archetype->verdict);
        putStr(a, "why", report.archetype->why);
        out.insert(QStringLiteral("archetype"), a);
    }
    // isValid() tells "no comparison" apart from a comparison with an empty metrics list, which is
    // still inserted.
    if (const QVariant c = comparison(report); c.isValid())
        out.insert(QStringLiteral("comparison"), c);
    // The panel list gives the order, and a width of one or two columns, as chosen by
    // detailCharts(). It does not control the sections below: their maps are filled in whether or
    // not a panel refers to them.
    QVariantList panels;
    for (const auto panel : Policy::detailCharts(report))
        panels << QVariantMap { { QStringLiteral("id"), Policy::toString(panel) },
            { QStringLiteral("span"), Policy::spansBothColumns(panel) ? 2 : 1 } };
    out.insert(QStringLiteral("panels"), panels);
    out.insert(QStringLiteral("replySpeed"), replySpeed(report));
    out.insert(QStringLiteral("ballInCourt"), ballInCourt(report));
    out.insert(QStringLiteral("conversationMix"), conversationMix(report));
    out.insert(QStringLiteral("mostMessages"), rankedPeople("Most messages", report.topPeople, includeNames, false, " sent"));
    // The only ranking with byChars set, so both bars and labels count characters, as the suffix
    // says, although the title speaks of words.
    out.insert(QStringLiteral("mostWords"), rankedPeople("Most words", report.topPeopleByChars, includeNames, true, " chars"));
    out.insert(QStringLiteral("recentMomentum"),
        rankedPeople("Recent momentum", report.topPeopleL30, includeNames, false, " sent in last 30 days"));
    out.insert(QStringLiteral("talkListen"), talkListen(report));
    out.insert(QStringLiteral("groupPresence"), groupPresence(report));
    out.insert(QStringLiteral("styleSignals"), styleSignals(report));
    if (report.initiators)
        out.insert(QStringLiteral("initiators"), initiators(*report.initiators, includeNames));
    if (report.doubleTexts)
        out.insert(QStringLiteral("doubleTexts"), doubleTexts(*report.doubleTexts, includeNames));
    if (report.topShare)
        out.insert(QStringLiteral("topShare"), topShare(*report.topShare, includeNames));
    out.insert(QStringLiteral("records"), records(report, includeNames));
    return out;
}

} // namespace zarvo::TextingAnalyticsReportView
