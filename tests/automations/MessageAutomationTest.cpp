/*
 * Checks the values that MessageAutomation derives from its stored fields: parsed and formatted
 * dates, the title to display, cleaned weekdays, the effective interval and the recurrence label.
 * The tests set fields directly on plain objects and need no store or clock. Several cases pin how
 * out-of-range or absent stored values are read.
 */
#include "automations/MessageAutomation.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(MessageAutomationTest, DatesParseWithOrWithoutFractionAndOffset)
{
    const auto plain = MessageAutomation::parseISO(QStringLiteral("2026-01-05T14:00:00Z"));
    const auto offset = MessageAutomation::parseISO(QStringLiteral("2026-01-05T15:00:00+01:00"));
    const auto fraction = MessageAutomation::parseISO(QStringLiteral("2026-01-05T14:00:00.000Z"));
    // The optionals are dereferenced below, so an empty one has to stop the test here.
    ASSERT_TRUE(plain && offset && fraction);
    // 15:00 at one hour ahead of UTC is 14:00 UTC, so both strings name the same instant.
    EXPECT_EQ(*plain, *offset);
    EXPECT_EQ(*plain, *fraction);
    EXPECT_FALSE(MessageAutomation::parseISO(QStringLiteral("2026-01-05")));
    // Output is normalised: the +01:00 input comes back in UTC, with three fraction digits and a
    // Z.
    EXPECT_EQ(MessageAutomation::formatISO(*offset), "2026-01-05T14:00:00.000Z");
}

TEST(MessageAutomationTest, DerivedValues)
{
    MessageAutomation a;
    a.toHandle = QStringLiteral("+15551234567");
    // A title of blanks counts as no title. The recipient's name is used next, and the bare handle
    // when there is no name either.
    a.title = QStringLiteral("   ");
    a.toHandleName = QStringLiteral("Ana");
    EXPECT_EQ(a.displayTitle(), "Ana");
    a.toHandleName.reset();
    EXPECT_EQ(a.displayTitle(), "+15551234567");
    a.title = QStringLiteral(" Mum ");
    EXPECT_EQ(a.displayTitle(), "Mum");

    // Weekdays run from 1 to 7, so 9 and 0 are dropped, and the repeated 2 is kept once.
    a.weekdays = QList<qint64> { 9, 2, 2, 0, 4 };
    EXPECT_EQ(a.normalizedWeekdays(), QList<int>({ 2, 4 }));
    a.weekdays.reset();
    EXPECT_TRUE(a.normalizedWeekdays().isEmpty());

    struct Interval {
        std::optional<qint64> stored;
        AutomationCadence cadence;
        int expected;
    };
    // Stored intervals are held within 1 to 52, so -3 becomes 1 and 60 becomes 52. Only an absent
    // value falls back on the cadence, which gives 2 for biweekly. A stored 1 stays 1 even there.
    const Interval intervals[] = {
        { 0, AutomationCadence::daily, 1 },
        { -3, AutomationCadence::daily, 1 },
        { 60, AutomationCadence::monthly, 52 },
        { std::nullopt, AutomationCadence::biweekly, 2 },
        { std::nullopt, AutomationCadence::weekly, 1 },
        { 1, AutomationCadence::biweekly, 1 },
    };
    for (const Interval &c : intervals)
        EXPECT_EQ(MessageAutomation::effectiveInterval(c.stored, c.cadence), c.expected);
}

TEST(MessageAutomationTest, RecurrenceLabels)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        AutomationCadence cadence;
        std::optional<qint64> interval;
        std::optional<QList<qint64>> weekdays;
        const char *expected;
    };
    // Day 1 is Sunday and day 7 is Saturday, so 2 and 4 read as Mon and Wed. An empty weekday list
    // reads like an absent one. Quarterly intervals are counted in months, so 2 gives 2 * 3 = 6.
    const Case cases[] = {
        { AutomationCadence::daily, 1, std::nullopt, "Daily" },
        { AutomationCadence::daily, 3, std::nullopt, "Every 3 days" },
        { AutomationCadence::weekly, 1, QList<qint64> { 2, 4 }, "Weekly on Mon, Wed" },
        { AutomationCadence::weekly, 1, QList<qint64> {}, "Weekly" },
        { AutomationCadence::weekly, 3, QList<qint64> { 1, 7 }, "Every 3 weeks on Sun, Sat" },
        { AutomationCadence::weekly, 2, std::nullopt, "Every 2 weeks" },
        { AutomationCadence::biweekly, std::nullopt, QList<qint64> { 2 }, "Every 2 weeks on Mon" },
        // Stored with interval 1, a biweekly automation reads as weekly (its schedule still steps two weeks).
        { AutomationCadence::biweekly, 1, QList<qint64> { 2 }, "Weekly on Mon" },
        { AutomationCadence::monthly, 1, std::nullopt, "Monthly" },
        { AutomationCadence::monthly, 2, std::nullopt, "Every 2 months" },
        { AutomationCadence::quarterly, 1, std::nullopt, "Quarterly" },
        { AutomationCadence::quarterly, 2, std::nullopt, "Every 6 months" },
        { AutomationCadence::yearly, 1, std::nullopt, "Yearly" },
        { AutomationCadence::yearly, 4, std::nullopt, "Every 4 years" },
    };
    for (const Case &c : cases) {
        MessageAutomation a;
        a.cadence = c.cadence;
        a.recurrenceInterval = c.interval;
        a.weekdays = c.weekdays;
        EXPECT_EQ(a.recurrenceLabel(english), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(MessageAutomation::weekdayLabel({ 1, 7 }, english), "Sun, Sat");
    // Unlike normalizedWeekdays(), the label does not drop days out of range but moves them to the
    // nearest end: 0 reads as Sunday and 9 as Saturday.
    EXPECT_EQ(MessageAutomation::weekdayLabel({ 0, 9 }, english), "Sun, Sat");
}
