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

} // namespace
} // namespace zarvo
