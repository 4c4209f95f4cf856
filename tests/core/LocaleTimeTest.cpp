#include "core/LocaleTime.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The C locale reads as English (no seconds); a real locale keeps its own short form.
TEST(LocaleTime, TheShortTimeOfTheCLocaleReadsAsEnglish)
{
    const QTime time(5, 34, 51);
    const QString c = LocaleTime::shortTime(QLocale::c(), time);
    EXPECT_TRUE(c == QStringLiteral("5:34 AM") || c == QStringLiteral("5:34\u202FAM")) << c.toStdString();
    EXPECT_EQ(LocaleTime::shortTime(QLocale(QLocale::German, QLocale::Germany), time), QStringLiteral("05:34"));
    EXPECT_EQ(LocaleTime::shortTime(QLocale(QLocale::German, QLocale::Germany), QTime(17, 2)), QStringLiteral("17:02"));
}

// A date with its time reads in the same form as the times around it: in the C locale, the
// English date and 12-hour time, never "2026-12-17 15:43:00" beside "3:43 PM".
TEST(LocaleTime, ADateWithItsTimeTakesTheSameFormAsTheTimes)
{
    const QDateTime moment(QDate(2026, 12, 17), QTime(15, 43, 12));
    const QString c = LocaleTime::shortDateTime(QLocale::c(), moment);
    EXPECT_TRUE(c == QStringLiteral("12/17/26 3:43 PM") || c == QStringLiteral("12/17/26 3:43\u202FPM"))
        << c.toStdString();
    EXPECT_EQ(LocaleTime::shortDate(QLocale::c(), moment.date()), QStringLiteral("12/17/26"));
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(LocaleTime::shortDateTime(german, moment), german.toString(moment.date(), QLocale::ShortFormat) + " 15:43");
}

} // namespace
} // namespace zarvo
