/*
 * Checks the pure functions that decide what the Keep Tabs screen shows: who needs attention, how
 * the others are sorted, which recommendations remain and which markers orbit in the hero. Ranking
 * splits the watchlist in two, and the marker builder takes that split together with the overdue
 * map. The wording helpers are tested at the edges of their bands. Nothing here needs a window or
 * a store on disk, and the time is passed in where it matters.
 */
#include "labs/keeptabs/KeepTabsScreenPolicy.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace KeepTabsScreenPolicy;

const QDateTime kScreenNow = QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);

KeepTabsEntry screenEntry(const QString &name, int cadence = 7, std::optional<QString> snooze = std::nullopt)
{
    KeepTabsEntry e;
    e.canonicalKey = name.toLower() + "@x.io";
    e.handle = e.canonicalKey;
    e.displayName = name;
    e.targetFrequencyDays = cadence;
    e.snoozedUntil = snooze;
    return e;
}

// Reduces entries to their names so that a failed comparison prints the order itself.
QStringList names(const QList<KeepTabsEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.displayName;
    return out;
}

TEST(KeepTabsScreenPolicy, OverdueFirstByDaysPastDueNeverContactedFirstOfAll)
{
    // Everyone has a cadence of 7, so 12 days is 5 past due and 37 days is 30. Ann and Di tie at 5
    // and Ann comes first. Flo has no information, which puts her in touch rather than overdue,
    // and ahead of Ed, who is 5 days short of due.
    const QList<KeepTabsEntry> watchlist { screenEntry("Ann"), screenEntry("Bo"), screenEntry("Cy"),
        screenEntry("Di"), screenEntry("Ed"), screenEntry("Flo") };
    QMap<QString, KeepTabsOverdueInfo> overdue {
        { "ann@x.io", { 12, 12, {}, true } }, // 5 past due
        { "bo@x.io", { 37, 37, {}, true } }, // 30 past due
        { "cy@x.io", { {}, {}, {}, true } }, // never
        { "di@x.io", { 12, 12, {}, true } }, // 5 past due
        { "ed@x.io", { 2, 2, {}, false } },
    };
    const Ranked r = rank(watchlist, overdue);
    EXPECT_EQ(names(r.attention), QStringList({ "Cy", "Bo", "Ann", "Di" }));
    EXPECT_EQ(names(r.inTouch), QStringList({ "Flo", "Ed" })) << "no information counts as infinitely past due";
}

TEST(KeepTabsScreenPolicy, TheFrequencySortPutsTheShortestCadenceFirst)
{
    // The two entries with cadence 7 are given with "zed" first, so the expected result shows that
    // ties are broken by name and not by input order.
    const QList<KeepTabsEntry> inTouch { screenEntry("zed", 7), screenEntry("Amy", 7),
        screenEntry("Kit", 3) };
    EXPECT_EQ(names(sortedInTouch(inTouch, InTouchSort::frequency)), QStringList({ "Kit", "Amy", "zed" }));
    EXPECT_EQ(names(sortedInTouch(inTouch, InTouchSort::alphabetical)), QStringList({ "Amy", "Kit", "zed" }));
}

TEST(KeepTabsScreenPolicy, MarkerLabels)
{
    // A label is the first word in upper case, cut at eight characters, and both a hyphen and a
    // full stop end a word. A name with no word in it but some visible characters is kept as it
    // is, and a blank one becomes "SIGNAL". In the cluster case six letters survive the cut, so
    // the bytes before them count as two characters.
    const std::pair<const char *, const char *> cases[] = { { "Mary-Jane Watson", "MARY" }, { "Dr. Who", "DR" },
        { "Bartholomew", "BARTHOLO" }, { "   ", "SIGNAL" }, { "", "SIGNAL" }, { ".-.", ".-." }, { " Zoë ", "ZOË" },
        // Eight characters as the reader counts them: a cluster is never split.
        { "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "abcdefgh",
            "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "ABCDEF" },
        { "Zoe\xCC\x81lle-Marie", "ZOE\xCC\x81LLE" } };
    for (const auto &[name, label] : cases)
        EXPECT_EQ(arcadeLabel(QString::fromUtf8(name)), QString::fromUtf8(label)) << name;
}

TEST(KeepTabsScreenPolicy, FreshRecommendationsLeaveOutTheWatchedAndTheDismissed)
{
    KeepTabsDatabase db;
    db.watchlist.insert("5550102030", screenEntry("Maya"));
    db.dismissed.insert("ines@x.io", "2025-03-01T00:00:00.000Z");
    KeepTabsRecommendResult result;
    auto rec = [](const QString &name, std::optional<QString> handle) {
        return KeepTabsRecommendation { name, handle, 1, 1, {}, {}, 7, "why" };
    };
    // One candidate for each way out: already watched, no handle, dismissed under another letter
    // case, and a handle that yields no key. Rafa is the one left.
    result.recommendations = { rec("Maya", QString("(555) 010-2030")), rec("NoHandle", std::nullopt),
        rec("Ines", QString("INES@x.io")), rec("Bad", QString("no digits")), rec("Rafa", QString("+15550108888")) };
    const auto fresh = freshRecommendations(result, db);
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh.first().name, "Rafa");
}

TEST(KeepTabsScreenPolicy, HeroMarkersFromPeopleThenRecommendationsThenPlaceholders)
{
    const QMap<QString, KeepTabsOverdueInfo> overdue { { "ann@x.io", { 20, 20, {}, true } } };
    // Bo's snooze ends twelve hours after the screen's clock, so his marker is snoozed although
    // the overdue map does not mention him.
    Ranked ranked { { screenEntry("Ann") },
        { screenEntry("Bo", 7, QString("2025-03-11T00:00:00Z")), screenEntry("Cy") } };
    const auto people = heroMarkers(ranked, overdue, std::nullopt, kScreenNow);
    ASSERT_EQ(people.size(), 3);
    EXPECT_EQ(people[0], (ArcadeOrbitMarker { "ann@x.io", "ANN", ArcadeOrbitStatus::due, 0, 0 }));
    EXPECT_EQ(people[1].status, ArcadeOrbitStatus::snoozed);
    EXPECT_EQ(people[2].status, ArcadeOrbitStatus::inTouch);
    // A person's seed is the marker's position times 0.71, which gives 1.42 for the third.
    EXPECT_DOUBLE_EQ(people[2].seed, 2 * 0.71);

    // Nine candidates are offered to show the cap of six. Their shapes start at 2, so the sixth
    // has shape 2 + 5 = 7, and their seeds step by 0.83.
    QList<KeepTabsRecommendation> nine;
    for (int i = 0; i < 9; ++i)
        nine << KeepTabsRecommendation { QString("P%1").arg(i), QString("p%1@x.io").arg(i), 1, 1, {}, {}, 7, "why" };
    const auto candidates = heroMarkers({}, {}, nine, kScreenNow);
    ASSERT_EQ(candidates.size(), 6);
    EXPECT_EQ(candidates[0].shape, 2);
    EXPECT_EQ(candidates[5].shape, 7);
    EXPECT_DOUBLE_EQ(candidates[2].seed, 2 * 0.83);
    EXPECT_EQ(candidates[0].id, "p0@x.io|P0");
    EXPECT_EQ(candidates[0].status, ArcadeOrbitStatus::candidate);

    // With nobody watched and a list of recommendations that is there but empty, the hero still
    // gets three placeholder markers.
    const auto placeholders = heroMarkers({}, {}, QList<KeepTabsRecommendation> {}, kScreenNow);
    ASSERT_EQ(placeholders.size(), 3);
    EXPECT_EQ(placeholders[0], (ArcadeOrbitMarker { "add-signal", "ADD", ArcadeOrbitStatus::candidate, 0, 0.1 }));
    EXPECT_EQ(placeholders[2], (ArcadeOrbitMarker { "orbit", "ORBIT", ArcadeOrbitStatus::unknown, 5, 2.1 }));
}

TEST(KeepTabsScreenPolicy, HumanizedAgoRoundsEachBandHalvesAwayFromZero)
{
    // Days turn to weeks at 14, to months at 60 and to years at 365. Within a band the count is
    // rounded: 24 / 7 is 3.43 and gives 3, 75 / 30 is 2.5 and gives 3, and 1277 / 365 is just
    // under 3.5 and gives 3. Zero and negative ages read "yesterday" here, not "today".
    const struct {
        qint64 days;
        const char *text;
    } cases[] = {
        { -3, "yesterday" }, { 0, "yesterday" }, { 1, "yesterday" }, { 2, "2 days ago" }, { 13, "13 days ago" },
        { 14, "about 2 weeks ago" }, { 24, "about 3 weeks ago" }, { 30, "about 4 weeks ago" },
        { 59, "about 8 weeks ago" }, { 60, "about 2 months ago" }, { 75, "about 3 months ago" },
        { 364, "about 12 months ago" }, { 365, "about a year ago" }, { 547, "about a year ago" },
        { 548, "about 2 years ago" }, { 1277, "about 3 years ago" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(humanizedAgo(c.days), QString::fromUtf8(c.text)) << c.days;
}

TEST(KeepTabsScreenPolicy, TheManualAddContextLineTakesTheFirstRuleThatApplies)
{
    using Days = std::optional<qint64>;
    // A missing suggestion is tested first, so it wins even when the last contact is known. After
    // that comes missing contact, then a last contact well beyond the usual rhythm: 7 days on a
    // rhythm of 7 still gets the usual line, 30 days does not.
    const struct {
        Days suggested;
        Days last;
        const char *line;
    } cases[] = {
        { std::nullopt, 3, "Not enough history to suggest a cadence. Pick one below." },
        { std::nullopt, std::nullopt, "Not enough history to suggest a cadence. Pick one below." },
        { 7, std::nullopt, "No texts or calls on record. Pick a cadence below." },
        { 7, 3, "You're usually in touch about every 7 days." },
        { 1, 0, "You're usually in touch about every 1 day." },
        { 7, 7, "You're usually in touch about every 7 days." },
        { 7, 30, "Last in touch about 4 weeks ago. Pick a cadence to stay in touch." },
    };
    for (const auto &c : cases)
        EXPECT_EQ(manualAddContextLine(c.suggested, c.last), QString::fromUtf8(c.line)) << c.line;
}

TEST(KeepTabsScreenPolicy, TheGlyphShapeIsStablePerKeyAndWithinRange)
{
    // The empty key is included because it must also map to a shape from 0 to 5.
    for (const QString &key : { QStringLiteral("+15550102030"), QStringLiteral("maya@example.com"), QString() }) {
        const int shape = glyphShape(key);
        EXPECT_GE(shape, 0);
        EXPECT_LT(shape, 6);
        EXPECT_EQ(glyphShape(key), shape);
    }
}

} // namespace
} // namespace zarvo
