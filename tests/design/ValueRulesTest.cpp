/*
 * Pins the rules that turn values into what controls show: how a stepper moves within its bounds,
 * and how dates, relative times and byte counts are worded. The stepper rules are plain functions
 * of their arguments. The formatters take a clock, a locale and a time zone, so the tests fix all
 * three and move time by hand instead of depending on the machine.
 */
#include "design/Formatters.h"
#include "design/StepperRules.h"

#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <limits>

namespace zarvo {
namespace {

TEST(StepperRules, StepsStayInRangeAndMoveBackTowardsIt)
{
    struct Case {
        qint64 value, lower, upper;
        bool minusOn, plusOn;
        qint64 afterMinus, afterPlus;
    };
    // Minus looks only at the lower bound and plus only at the upper. With 20 in 1 to 12, minus is
    // on and gives 19, while plus is off and gives the bound, 12. The last row holds the largest
    // qint64, where adding one before comparing would overflow.
    const Case cases[] = {
        { 3, 1, 12, true, true, 2, 4 },
        { 1, 1, 12, false, true, 1, 2 },
        { 12, 1, 12, true, false, 11, 12 },
        { 5, 5, 5, false, false, 5, 5 },
        { 20, 1, 12, true, false, 19, 12 }, // above the range: minus steps by one, not to the bound
        { -4, 0, 10, false, true, 0, -3 }, // below the range: plus steps by one
        { std::numeric_limits<qint64>::max(), 0, std::numeric_limits<qint64>::max(), true, false,
            std::numeric_limits<qint64>::max() - 1, std::numeric_limits<qint64>::max() },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StepperRules::canDecrement(c.value, c.lower), c.minusOn) << c.value;
        EXPECT_EQ(StepperRules::canIncrement(c.value, c.upper), c.plusOn) << c.value;
        EXPECT_EQ(StepperRules::decremented(c.value, c.lower), c.afterMinus) << c.value;
        EXPECT_EQ(StepperRules::incremented(c.value, c.upper), c.afterPlus) << c.value;
    }
}

TEST(StepperRules, ValueText)
{
    EXPECT_EQ(StepperRules::valueText(3, QStringLiteral("weeks")), QStringLiteral("3 weeks"));
    // Without a unit the number stands alone, and thousands are not grouped. A unit that is given
    // but empty still brings its space, as the "0 " below shows.
    EXPECT_EQ(StepperRules::valueText(1200, std::nullopt), QStringLiteral("1200"));
    EXPECT_EQ(StepperRules::valueText(-2, QStringLiteral("days")), QStringLiteral("-2 days"));
    EXPECT_EQ(StepperRules::valueText(0, QString()), QStringLiteral("0 "));
}

class FormattersTest : public ::testing::Test {
protected:
    // The clock has to be declared before the formatter that is built from it, since members are
    // initialised in order of declaration. It starts at the same instant as "when", so "when" is
    // now until a test advances it.
    VirtualClock clock { QDateTime(QDate(2026, 3, 5), QTime(20, 7), Qt::UTC) };
    Formatters us { clock, QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("America/New_York") };
    // 2026-03-05 15:07 in New York.
    QDateTime when { QDate(2026, 3, 5), QTime(20, 7), Qt::UTC };
};

TEST_F(FormattersTest, DateTimeFieldTextsInTheFieldsTimeZone)
{
    EXPECT_EQ(us.monthDayTime(when), QStringLiteral("Mar 5, 3:07 PM"));
    EXPECT_EQ(us.mediumDate(when), QStringLiteral("Mar 5, 2026"));
    EXPECT_EQ(us.shortTime(when), QStringLiteral("3:07 PM"));
    struct Case {
        bool date, time;
        const char *text;
    };
    // Date and time together leave out the year, a date alone shows it, and with neither asked for
    // the time is shown.
    const Case cases[] = { { true, true, "Mar 5, 3:07 PM" }, { true, false, "Mar 5, 2026" },
        { false, true, "3:07 PM" }, { false, false, "3:07 PM" } };
    for (const Case &c : cases)
        EXPECT_EQ(us.dateTimeField(when, c.date, c.time), QString::fromLatin1(c.text)) << c.date << c.time;
    // Another zone and locale.
    Formatters berlin(clock, QLocale(QLocale::German, QLocale::Germany), QTimeZone("Europe/Berlin"));
    // 20:07 UTC is 21:07 in Berlin in early March, an hour ahead, on a 24-hour clock.
    EXPECT_EQ(berlin.shortTime(when), QStringLiteral("21:07"));
    // A session without a language setting: the field reads as its picker, with AM and PM.
    Formatters c(clock, QLocale::c(), QTimeZone("America/New_York"));
    EXPECT_EQ(c.shortTime(when), QStringLiteral("3:07 PM"));
    EXPECT_EQ(c.monthDayTime(when), QStringLiteral("Mar 5, 3:07 PM"));
    EXPECT_TRUE(us.monthDayTime(QDateTime()).isEmpty());
}

TEST_F(FormattersTest, RelativeTimesReadTheInjectedClock)
{
    EXPECT_EQ(us.relative(when.addSecs(-5 * 60)), QStringLiteral("5 min. ago"));
    // The clock advances in milliseconds: this is two hours. The same formatter then words "when"
    // differently, so it reads the clock at each call.
    clock.advance(2 * 3600 * 1000);
    EXPECT_EQ(us.relative(when), QStringLiteral("2 hr. ago"));
    // Counted from the advanced clock; from "when" it would be two hours short of three days.
    EXPECT_EQ(us.relative(clock.now().addDays(3)), QStringLiteral("in 3 days"));
    EXPECT_TRUE(us.relative(QDateTime()).isEmpty());
}

TEST_F(FormattersTest, ByteCountsInDecimalUnits)
{
    struct Case {
        qint64 bytes;
        const char *text;
    };
    // The unit is chosen after rounding: 999,499 stays at 999 KB, but 999,999 would round to 1000
    // KB and so becomes 1 MB. Kilobytes are whole, larger units keep decimals only where they are
    // not zero, and a negative count reads as zero.
    const Case cases[] = {
        { 0, "0 bytes" },
        { 1, "1 byte" },
        { 999, "999 bytes" },
        { 1000, "1 KB" },
        { 12'345, "12 KB" },
        { 999'499, "999 KB" },
        { 999'999, "1 MB" },
        { 1'200'000, "1.2 MB" },
        { 5'000'000, "5 MB" },
        { 1'250'000'000, "1.25 GB" },
        { -7, "0 bytes" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(us.byteCount(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    Formatters german(clock, QLocale(QLocale::German, QLocale::Germany), QTimeZone("Europe/Berlin"));
    // The decimal sign follows the locale, the unit stays the same.
    EXPECT_EQ(german.byteCount(1'200'000), QStringLiteral("1,2 MB"));
}

} // namespace
} // namespace zarvo
