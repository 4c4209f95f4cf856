/*
 * Checks which typed birthdays are understood and how they are stored and displayed. Each row goes
 * through the parser with 2026 as the current year. An accepted date is compared in its normalized
 * form, with or without a year, and as display text.
 */
#include "birthdays/BirthdayDateParser.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(BirthdayDateParser, ReadsWordAndNumericFormsAndRefusesEverythingElse)
{
    struct Case {
        const char *typed;
        const char *normalized; // nullptr: no result
        const char *display;
    };
    // Numeric dates put the month first unless they open with a four-digit year, so 14/06/1990 is
    // refused. A two-digit year is placed in this century only up to the current year: 26 gives
    // 2026, but 27 gives 1927. February 29 is accepted without a year, and with one only in a leap
    // year. The years 1899 and 2030 are both refused.
    const Case cases[] = {
        { "June 14th, 1990", "1990-06-14", "June 14, 1990" },
        { "14 june", "06-14", "June 14" },
        { "SEPT. 3", "09-03", "September 3" },
        { "sep 3", "09-03", "September 3" },
        { "jan-5", "01-05", "January 5" },
        { "1th may", "05-01", "May 1" },
        { "6/14/90", "1990-06-14", "June 14, 1990" },
        { "6/14/26", "2026-06-14", "June 14, 2026" },
        { "6/14/27", "1927-06-14", "June 14, 1927" },
        { "1990-06-14", "1990-06-14", "June 14, 1990" },
        { "1990/6/14", "1990-06-14", "June 14, 1990" },
        { "6-14-1990", "1990-06-14", "June 14, 1990" },
        { "6.14.1990", "1990-06-14", "June 14, 1990" },
        { "006/014", "06-14", "June 14" },
        { "  2/29 \n", "02-29", "February 29" },
        { "2/29/2024", "2024-02-29", "February 29, 2024" },
        { "2/29/2023", nullptr, nullptr },
        { "feb 30", nullptr, nullptr },
        { "april 31", nullptr, nullptr },
        { "6/14/1899", nullptr, nullptr },
        { "6/14/2030", nullptr, nullptr },
        { "6/14/190", nullptr, nullptr },
        { "6/14/5", nullptr, nullptr },
        { "0/14", nullptr, nullptr },
        { "6/0", nullptr, nullptr },
        { "13/1", nullptr, nullptr },
        { "14/06/1990", nullptr, nullptr },
        { "June", nullptr, nullptr },
        { "June 14 1990 x", nullptr, nullptr },
        { "1990 June 14", nullptr, nullptr },
        { "junee 14", nullptr, nullptr },
        { "st 14", nullptr, nullptr },
        { "june 123", nullptr, nullptr },
        { "6/14/1990/1", nullptr, nullptr },
        { "6", nullptr, nullptr },
        { "\u0666/\u0661\u0664", nullptr, nullptr }, // other number characters are not digits here
        { "", nullptr, nullptr },
        { "   ", nullptr, nullptr },
    };
    for (const Case &c : cases) {
        // The current year is passed in, so the two-digit cases keep their meaning when the real
        // year changes.
        const auto parsed = BirthdayDateParser::parse(QString::fromUtf8(c.typed), 2026);
        if (!c.normalized) {
            // The message shows what the parser made of text it should have refused.
            EXPECT_FALSE(parsed) << c.typed << " gave " << (parsed ? parsed->normalized().toStdString() : "");
            continue;
        }
        // Stops the whole test, not just this row, because the lines below dereference the result.
        ASSERT_TRUE(parsed) << c.typed;
        EXPECT_EQ(parsed->normalized(), QString::fromLatin1(c.normalized)) << c.typed;
        EXPECT_EQ(parsed->displayText(), QString::fromLatin1(c.display)) << c.typed;
    }
}

} // namespace
} // namespace zarvo
