/*
 * Checks that each notification preview style survives the trip to its stored string and back,
 * that the three spellings stay fixed, and that a change of case, separator or trailing space
 * makes parsing return nothing.
 */
#include "models/NotificationPreviewStyle.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(NotificationPreviewStyle, RawValuesRoundTripAndOnlyExactSpellingsParse)
{
    for (NotificationPreviewStyle style : kAllNotificationPreviewStyles)
        EXPECT_EQ(notificationPreviewStyleFromString(toString(style)), style);
    EXPECT_EQ(toString(NotificationPreviewStyle::ShortPreview), "short_preview");
    EXPECT_EQ(toString(NotificationPreviewStyle::ThreadOnly), "thread_only");
    EXPECT_EQ(toString(NotificationPreviewStyle::CountOnly), "count_only");
    for (const char *bad : { "", "Short_Preview", "shortPreview", "count-only", "thread_only " })
        EXPECT_FALSE(notificationPreviewStyleFromString(QString::fromUtf8(bad)).has_value()) << bad;
}
