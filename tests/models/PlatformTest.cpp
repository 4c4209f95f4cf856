/*
 * Checks that platform ids survive the trip to string and back, that parsing ignores neither case
 * nor spaces, and that display names are separate from ids.
 */
#include "models/Platform.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(Platform, RawValuesRoundTripAndNothingElseParses)
{
    for (Platform p : kAllPlatforms)
        EXPECT_EQ(platformFromString(toString(p)), p);
    for (const char *bad : { "", "iMessage", "WHATSAPP", " imessage", "sms" })
        EXPECT_FALSE(platformFromString(QString::fromUtf8(bad)).has_value()) << bad;
    EXPECT_EQ(displayName(Platform::WhatsApp), "WhatsApp");
    EXPECT_EQ(displayName(Platform::IMessage), "iMessage");
}
