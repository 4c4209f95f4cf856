/*
 * Checks how LUMARO_HOME redirects the storage paths: the tests set the variable for one scope and
 * compare the paths asked for inside it and, in one case, after it.
 */
#include "core/AppStoragePaths.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(AppStoragePaths, BlankOrMissingOverrideMeansNone)
{
    for (const char *value : {"", "   ", "\n\t  \r\n"}) {
        ScopedEnv env("LUMARO_HOME", value);
        EXPECT_FALSE(AppStoragePaths::homeOverridePath().has_value()) << '"' << value << '"';
    }
    ScopedEnv unset("LUMARO_HOME", nullptr);
    EXPECT_FALSE(AppStoragePaths::homeOverridePath().has_value());
}

TEST(AppStoragePaths, OverrideIsTrimmedAndReadOnEveryCall)
{
    ScopedEnv home("HOME", "/home/real");
    {
        ScopedEnv env("LUMARO_HOME", "  /tmp/demo home \n");
        ASSERT_EQ(AppStoragePaths::homeOverridePath(), QString("/tmp/demo home"));
        EXPECT_EQ(AppStoragePaths::orrinDataFolder(), "/tmp/demo home/.orrin-mcp");
        EXPECT_EQ(AppStoragePaths::messagesDatabasePath(), "/tmp/demo home/Library/Messages/chat.db");
        // The real folder follows HOME even while the override is active.
        EXPECT_EQ(AppStoragePaths::realOrrinDataFolder(), "/home/real/.orrin-mcp");
    }
    // The inner ScopedEnv has ended, so a path remembered from the calls above would show up here.
    EXPECT_EQ(AppStoragePaths::orrinDataFolder(), "/home/real/.orrin-mcp");
}

TEST(AppStoragePaths, TildeIsNotExpanded)
{
    ScopedEnv env("LUMARO_HOME", "~/demo");
    EXPECT_EQ(AppStoragePaths::homeOverridePath(), QString("~/demo"));
}
