/*
 * Runs one gate through a series of updates and checks after each that the blocked platforms and
 * the reason are those of the latest update alone.
 */
#include "shell/SendGate.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(SendGate, HoldsTheLastUpdate)
{
    SendGate gate;
    EXPECT_FALSE(gate.isBlocked(Platform::IMessage));
    EXPECT_FALSE(gate.isBlocked(Platform::WhatsApp));
    EXPECT_FALSE(gate.reason());

    struct Case {
        bool all;
        QSet<Platform> platforms;
        std::optional<QString> reason;
        bool imessage, whatsapp;
        std::optional<QString> readBack;
    };
    const Case cases[] = {
        { false, { Platform::WhatsApp }, "Paused.", false, true, "Paused." },
        { true, {}, "Update.", true, true, "Update." },
        { false, {}, std::nullopt, false, false, std::nullopt },
        { false, { Platform::IMessage }, QString(), true, false, std::nullopt }, // empty counts as none
    };
    // The rows share one gate, so their order matters: the third can show that an update clears
    // the state only because the second left both platforms blocked and a reason set.
    for (const Case &c : cases) {
        gate.update(c.all, c.platforms, c.reason);
        EXPECT_EQ(gate.isBlocked(Platform::IMessage), c.imessage);
        EXPECT_EQ(gate.isBlocked(Platform::WhatsApp), c.whatsapp);
        EXPECT_EQ(gate.reason(), c.readBack);
    }
    EXPECT_EQ(&SendGate::shared(), &SendGate::shared());
}
