/*
 * Checks the birthday nudge rules: the headline text, the ids that name one occurrence, which rows
 * are picked and in what order, and the text form of the dismissed set. Occurrence ids tie these
 * together, since picks drops rows by them and the dismissed text stores them.
 */
#include "birthdays/BirthdayNudgePolicy.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

UpcomingBirthday birthday(const QString &name, int daysUntil)
{
    UpcomingBirthday b;
    b.name = name;
    b.birthday = QStringLiteral("1990-03-02");
    // Only 0 gives 1 March. A row two days away still carries 2 March, so leaving it out of the
    // picks depends on daysUntil and not on this date.
    b.nextOccurrence = daysUntil == 0 ? QStringLiteral("2026-03-01") : QStringLiteral("2026-03-02");
    b.daysUntil = daysUntil;
    b.bestHandle = QStringLiteral("+1555") + name;
    return b;
}

QStringList names(const QList<UpcomingBirthday> &list)
{
    QStringList out;
    for (const UpcomingBirthday &b : list)
        out.append(b.name);
    return out;
}

TEST(BirthdayNudgePolicy, Headlines)
{
    // Only a lower-case final s drops the extra s: "James" becomes "James'", but "JAMES" becomes
    // "JAMES's".
    const struct {
        QString name;
        int daysUntil;
        QString expected;
    } cases[] = {
        { "Ana", 0, "Ana's birthday is today" },
        { "Ana", 1, "Ana's birthday is tomorrow" },
        { "James", 0, "James' birthday is today" },
        { "JAMES", 1, "JAMES's birthday is tomorrow" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(BirthdayNudgePolicy::headline(birthday(c.name, c.daysUntil)), c.expected)
            << c.name.toStdString();
}

TEST(BirthdayNudgePolicy, IdsJoinHandleNameBirthdayAndOccurrence)
{
    UpcomingBirthday b = birthday(QStringLiteral("Ana"), 1);
    EXPECT_EQ(b.occurrenceID(), QStringLiteral("+1555Ana|Ana|1990-03-02|2026-03-02"));
    b.bestHandle.reset();
    b.handles = { QStringLiteral("ana@example.com") };
    // The id uses bestHandle alone. With it unset the first part is empty, even though handles
    // still holds an address that allHandles returns.
    EXPECT_EQ(b.id(), QStringLiteral("|Ana|1990-03-02"));
    EXPECT_EQ(b.allHandles(), QStringList { "ana@example.com" });
}

TEST(BirthdayNudgePolicy, PicksKeepTodayAndTomorrowThatStillNeedAttention)
{
    UpcomingBirthday muted = birthday(QStringLiteral("Muted"), 0);
    muted.muted = true;
    UpcomingBirthday wished = birthday(QStringLiteral("Wished"), 0);
    // The next occurrence falls in 2026, so having 2026 in the list drops the row. A list with
    // only 2025 does not.
    wished.wishedYears = { 2025, 2026 };
    UpcomingBirthday wishedLastYear = birthday(QStringLiteral("LastYear"), 1);
    wishedLastYear.wishedYears = { 2025 };
    const UpcomingBirthday later = birthday(QStringLiteral("Later"), 2);
    const UpcomingBirthday dismissed = birthday(QStringLiteral("Dismissed"), 0);
    const UpcomingBirthday resolved = birthday(QStringLiteral("Resolved"), 1);
    const UpcomingBirthday kept = birthday(QStringLiteral("Kept"), 0);

    const QList<UpcomingBirthday> picks
        = BirthdayNudgePolicy::picks({ muted, wished, wishedLastYear, later, dismissed, resolved, kept },
            { dismissed.occurrenceID() }, { resolved.occurrenceID() });
    // LastYear comes before Kept in the input but after it here, because today sorts ahead of
    // tomorrow.
    EXPECT_EQ(names(picks), (QStringList { "Kept", "LastYear" }));
}

TEST(BirthdayNudgePolicy, PicksOrderByDayThenPinThenMessagesSentStably)
{
    UpcomingBirthday tomorrowPinned = birthday(QStringLiteral("TomorrowPinned"), 1);
    tomorrowPinned.pinned = true;
    UpcomingBirthday few = birthday(QStringLiteral("Few"), 0);
    few.outCount = 2;
    UpcomingBirthday many = birthday(QStringLiteral("Many"), 0);
    many.outCount = 9;
    UpcomingBirthday pinned = birthday(QStringLiteral("Pinned"), 0);
    pinned.pinned = true;
    UpcomingBirthday fewToo = birthday(QStringLiteral("FewToo"), 0);
    fewToo.outCount = 2;

    // The day is compared first, so a pinned row for tomorrow still comes last. Few and FewToo
    // both have 2 messages and keep their input order.
    EXPECT_EQ(names(BirthdayNudgePolicy::picks({ tomorrowPinned, few, many, pinned, fewToo }, {}, {})),
        (QStringList { "Pinned", "Many", "Few", "FewToo", "TomorrowPinned" }));
}

TEST(BirthdayNudgePolicy, DismissedOccurrencesRoundTripSorted)
{
    EXPECT_EQ(
        BirthdayNudgePolicy::parseDismissed(QStringLiteral(",b|x,,a|y,")), (QSet<QString> { "a|y", "b|x" }));
    EXPECT_TRUE(BirthdayNudgePolicy::parseDismissed(QString()).isEmpty());
    EXPECT_EQ(BirthdayNudgePolicy::formatDismissed({ "c", "a", "b" }), QStringLiteral("a,b,c"));
    // A name with a comma (or a percent sign) stays one id.
    const QSet<QString> odd { "|Smith, Jo|1990-03-02|2026-03-02", "|100% Jo|--03-02|2026-03-02" };
    // If the comma were written as it is, parsing would cut the first id into "|Smith" and "
    // Jo|1990-03-02|2026-03-02".
    EXPECT_EQ(BirthdayNudgePolicy::parseDismissed(BirthdayNudgePolicy::formatDismissed(odd)), odd);
}

} // namespace
} // namespace zarvo
