#include "core/AppleDate.h"

#include <gtest/gtest.h>
#include <limits>

using namespace zarvo;

TEST(AppleDate, UnitFollowsMagnitude)
{
    struct Case {
        qint64 raw;
        const char *utc; // ISO text of the expected instant
    };
    const Case cases[] = {
        { 0, "1970-01-01T00:00:00.000Z" }, { 100000000, "1973-03-03T09:46:40.000Z" }, // seconds since 1970
        { 100000001, "2004-03-03T09:46:41.000Z" }, // seconds since 2001
        { 10000000000001, "2001-01-01T02:46:40.000Z" }, // nanoseconds since 2001
        { -5, "1969-12-31T23:59:55.000Z" }, // negative, same table
        { -100000001, "1997-10-31T14:13:19.000Z" }, // seconds before 2001
        { 700000000123456789, "2023-03-08T20:26:40.123Z" }, // typical current value
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppleDate::toDateTime(c.raw).toString(Qt::ISODateWithMs).toStdString(), c.utc) << c.raw;
    EXPECT_DOUBLE_EQ(AppleDate::toUnixSeconds(-5), -5.0);
    // 10^13 is the last value read as seconds since 2001.
    EXPECT_DOUBLE_EQ(AppleDate::toUnixSeconds(10000000000000), 10000000000000.0 + 978307200.0);
    // The one value without a representable magnitude is read as nanoseconds.
    EXPECT_NEAR(AppleDate::toUnixSeconds(std::numeric_limits<qint64>::min()),
        -9223372036.854775808 + 978307200.0, 1e-3);
}

TEST(AppleDate, CursorsTruncateTowardZeroAndSaturate)
{
    EXPECT_EQ(AppleDate::chatDbCursor(978307200.0), 0);
    EXPECT_EQ(AppleDate::chatDbCursor(978307201.5), 1500000000);
    EXPECT_EQ(AppleDate::chatDbCursor(978307199.9999999999), 0); // rounds to 978307200 in double
    EXPECT_EQ(AppleDate::chatDbCursor(1e12), std::numeric_limits<qint64>::max());
    EXPECT_EQ(AppleDate::chatDbCursor(-1e12), std::numeric_limits<qint64>::min());
    EXPECT_EQ(AppleDate::millisecondsCursor(1.9999), 1999);
    EXPECT_EQ(AppleDate::millisecondsCursor(-1.9999), -1999);
    // A cursor round-trips through the reading rule.
    EXPECT_DOUBLE_EQ(AppleDate::toUnixSeconds(AppleDate::chatDbCursor(1700000000.0)), 1700000000.0);
}
