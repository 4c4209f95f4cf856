/*
 * Checks how BirthdayInboxPolicy divides birthday rows into four splits and how sets of ids hide
 * suggestions and contact gaps. Rows are built in memory and passed straight to static functions,
 * so the tests share no state. Comparing names in list order checks both which rows a split keeps
 * and their sequence.
 */
#include "birthdays/BirthdayInboxPolicy.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

UpcomingBirthday inboxRow(
    const QString &name, bool pinned, bool muted, bool suggested, const QString &handle = "h")
{
    UpcomingBirthday r;
    r.name = name;
    r.birthday = QStringLiteral("06-14");
    // An empty handle leaves bestHandle unset instead of storing an empty string, which gives a
    // row without a handle.
    if (!handle.isEmpty())
        r.bestHandle = handle;
    r.pinned = pinned;
    r.muted = muted;
    r.suggested = suggested;
    return r;
}

QStringList inboxNames(const QList<UpcomingBirthday> &rows)
{
    QStringList out;
    for (const UpcomingBirthday &r : rows)
        out << r.name;
    return out;
}

TEST(BirthdayInboxPolicy, EveryFlagCombinationLandsInOneSplit)
{
    struct Case {
        bool pinned, muted, suggested;
        const char *split;
    };
    // All eight combinations of the three flags. Muted outranks pinned, and pinned outranks
    // suggested: true, false, true is approved, while true, true, true is dismissed.
    const Case cases[] = {
        { false, false, false, "other" },
        { false, false, true, "suggestions" },
        { true, false, false, "approved" },
        { true, false, true, "approved" },
        { false, true, false, "dismissed" },
        { false, true, true, "dismissed" },
        { true, true, false, "dismissed" },
        { true, true, true, "dismissed" },
    };
    for (const Case &c : cases) {
        const QList<UpcomingBirthday> rows { inboxRow("A", c.pinned, c.muted, c.suggested) };
        // Gathers every split that holds the row, so the comparison fails if the row is lost as
        // well as if it shows up twice.
        const QStringList where = [&] {
            QStringList w;
            if (!BirthdayInboxPolicy::approved(rows).isEmpty())
                w << "approved";
            if (!BirthdayInboxPolicy::suggestions(rows, {}).isEmpty())
                w << "suggestions";
            if (!BirthdayInboxPolicy::otherUpcoming(rows).isEmpty())
                w << "other";
            if (!BirthdayInboxPolicy::dismissed(rows).isEmpty())
                w << "dismissed";
            return w;
        }();
        EXPECT_EQ(where, QStringList { c.split }) << c.pinned << c.muted << c.suggested;
    }
}

TEST(BirthdayInboxPolicy, SplitsKeepEngineOrderAndSnoozesHideByRowID)
{
    const QList<UpcomingBirthday> rows { inboxRow("A", false, false, false),
        inboxRow("B", false, true, false), inboxRow("C", false, false, false) };
    EXPECT_EQ(inboxNames(BirthdayInboxPolicy::otherUpcoming(rows)), QStringList({ "A", "C" }));
    EXPECT_EQ(inboxNames(BirthdayInboxPolicy::dismissed(rows)), QStringList({ "B" }));

    // Without a handle the id begins with "|", so one snooze hides every row of that name and date.
    const QList<UpcomingBirthday> suggested { inboxRow("Sam", false, false, true, ""),
        inboxRow("Sam", false, false, true, ""), inboxRow("Sam", false, false, true, "+1555") };
    EXPECT_EQ(suggested.first().id(), "|Sam|06-14");
    EXPECT_EQ(
        inboxNames(BirthdayInboxPolicy::suggestions(suggested, { "|Sam|06-14" })), QStringList({ "Sam" }));
}

TEST(BirthdayInboxPolicy, GapsSharingAnIDAreHiddenTogether)
{
    GapContact a { "Jo", std::nullopt, 1, 0, {} };
    GapContact b { "Jo", std::nullopt, 9, 2, { "texts a lot" } };
    GapContact c { "Jo", QString("+1"), 1, 0, {} };
    EXPECT_EQ(a.id(), "|Jo");
    // Either set can hide a gap. "|Jo" in the first set removes a and b, though their other fields
    // differ; "+1|Jo" in the second removes only c.
    EXPECT_EQ(BirthdayInboxPolicy::visibleGaps({ a, b, c }, { "|Jo" }, {}), QList<GapContact>({ c }));
    EXPECT_EQ(BirthdayInboxPolicy::visibleGaps({ a, b, c }, {}, { "+1|Jo" }), QList<GapContact>({ a, b }));
}

} // namespace
} // namespace zarvo
