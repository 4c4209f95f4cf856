/*
 * Checks that the reported system family is "linux" or "macos".
 */
#include "platform/PlatformInfo.h"

#include <gtest/gtest.h>

TEST(PlatformInfo, NamesTheFamily)
{
    const QString family = zarvo::PlatformInfo::osFamily();
    EXPECT_TRUE(family == "linux" || family == "macos");
}
