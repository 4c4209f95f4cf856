/*
 * Pins down what makes two compose threads equal, when a thread counts as a group, and how message
 * lookbacks map to text, seconds and hashes. The equality tests start from one filled-in thread,
 * alter a copy and compare it with the untouched one. The group and lookback tests walk tables
 * that hold each input beside its expected answer. Equality and hashing are checked together
 * because a hashed container needs equal threads to have equal hashes.
 */
#include "conversations/RecentComposeThread.h"
#include "ThreadFixtures.h"
#include "conversations/MessageLookback.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zarvo;
using namespace zarvo::testing;

namespace {

// The optional fields that the cases reset hold values here, and the sibling list has one entry,
// so resetting, clearing or editing them yields a thread that really differs.
RecentComposeThread fullThread()
{
    RecentComposeThread t;
    t.id = QStringLiteral("imessage-7");
    t.platform = Platform::IMessage;
    t.handle = QStringLiteral("+15551234567");
    t.title = QStringLiteral("Dana");
    t.subtitle = QStringLiteral("+15551234567");
    t.threadID = 7;
    t.lastMessageDate = at(600);
    t.unreadCount = 2;
    t.isGroup = false;
    t.chatGUID = QStringLiteral("iMessage;-;+15551234567");
    t.serviceName = QStringLiteral("iMessage");
    t.lastMessagePreview = QStringLiteral("see you");
    t.lastMessageFromMe = true;
    t.consolidatedSiblings = { thread(QStringLiteral("imessage-9"), 500) };
    return t;
}

} // namespace

TEST(RecentComposeThread, EveryFieldTakesPartInEquality)
{
    const struct {
        const char *field;
        std::function<void(RecentComposeThread &)> change;
    } cases[] = {
        { "id", [](auto &t) { t.id = "imessage-8"; } },
        { "platform", [](auto &t) { t.platform = Platform::WhatsApp; } },
        { "handle", [](auto &t) { t.handle = "+15551234568"; } },
        { "title", [](auto &t) { t.title = "dana"; } },
        { "subtitle", [](auto &t) { t.subtitle = ""; } },
        { "threadID", [](auto &t) { t.threadID.reset(); } },
        { "lastMessageDate", [](auto &t) { t.lastMessageDate = t.lastMessageDate->addMSecs(1); } },
        { "lastMessageDate absent", [](auto &t) { t.lastMessageDate.reset(); } },
        { "unreadCount", [](auto &t) { t.unreadCount = 3; } },
        { "isGroup", [](auto &t) { t.isGroup = true; } },
        { "chatGUID", [](auto &t) { t.chatGUID.reset(); } },
        { "serviceName", [](auto &t) { t.serviceName = "SMS"; } },
        { "lastMessagePreview", [](auto &t) { t.lastMessagePreview = "see you!"; } },
        { "lastMessageFromMe", [](auto &t) { t.lastMessageFromMe = false; } },
        { "siblings", [](auto &t) { t.consolidatedSiblings.clear(); } },
        { "sibling field", [](auto &t) { t.consolidatedSiblings[0].unreadCount = 1; } },
    };
    const RecentComposeThread base = fullThread();
    EXPECT_EQ(base, fullThread());
    // Both sides use the same seed, since hashes made with different seeds can't be compared.
    EXPECT_EQ(qHash(base, 11), qHash(fullThread(), 11));
    for (const auto &c : cases) {
        // A new copy for each case keeps the changes from piling up; otherwise an earlier
        // difference would hide a field that equality ignores.
        RecentComposeThread changed = base;
        c.change(changed);
        EXPECT_NE(changed, base) << c.field;
        // Not a promise of the hash, but a hash that ignores a field would collide here.
        EXPECT_NE(qHash(changed, 11), qHash(base, 11)) << c.field;
    }
}

TEST(RecentComposeThread, SameInstantInAnotherZoneIsEqualAndHashesAlike)
{
    RecentComposeThread a = fullThread();
    RecentComposeThread b = fullThread();
    // 10:00 UTC becomes 11:00 at offset +01:00: other clock digits, same instant. A hash built
    // from the clock digits or the offset would break the match with equality.
    b.lastMessageDate = a.lastMessageDate->toOffsetFromUtc(3600);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}

TEST(RecentComposeThread, GroupConversation)
{
    // For WhatsApp the handle decides: surrounding whitespace is ignored, the suffix must match in
    // lower case, and it must stand at the very end, so "@g.us.example" is no group.
    const struct {
        Platform platform;
        bool isGroup;
        const char *handle;
        bool expected;
    } cases[] = {
        { Platform::IMessage, true, "chat123456", true },
        { Platform::IMessage, false, "chat123456", false },
        // A Messages row is a group only by its flag, whatever its handle looks like.
        { Platform::IMessage, false, "120363012345678901@g.us", false },
        { Platform::WhatsApp, false, "120363012345678901@g.us", true },
        { Platform::WhatsApp, false, "  120363012345678901@g.us\n", true },
        { Platform::WhatsApp, false, "120363012345678901@G.US", false },
        { Platform::WhatsApp, false, "15551234567@s.whatsapp.net", false },
        { Platform::WhatsApp, false, "120363012345678901@g.us.example", false },
    };
    for (const auto &c : cases) {
        RecentComposeThread t = thread("x", std::nullopt, c.platform, QString::fromUtf8(c.handle));
        t.isGroup = c.isGroup;
        EXPECT_EQ(t.isGroupConversation(), c.expected) << c.handle;
    }
}

TEST(MessageLookback, RawValuesReachAndHash)
{
    // The seconds are whole days of 86,400, so three days give 259,200. All time has no number,
    // which stands for no limit rather than a reach of zero.
    const struct {
        MessageLookback lookback;
        const char *raw;
        std::optional<qint64> seconds;
    } cases[] = {
        { MessageLookback::ThreeDays, "threeDays", 259200 },
        { MessageLookback::SevenDays, "sevenDays", 604800 },
        { MessageLookback::ThirtyDays, "thirtyDays", 2592000 },
        { MessageLookback::NinetyDays, "ninetyDays", 7776000 },
        { MessageLookback::AllTime, "allTime", std::nullopt },
    };
    // Stops the test on a mismatch, because the loop uses one index for both lists and could
    // otherwise run past the end of the shorter one.
    ASSERT_EQ(std::size(cases), kAllMessageLookbacks.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        EXPECT_EQ(kAllMessageLookbacks[i], c.lookback);
        EXPECT_EQ(toString(c.lookback), QString::fromUtf8(c.raw));
        EXPECT_EQ(messageLookbackFromString(QString::fromUtf8(c.raw)), c.lookback);
        EXPECT_EQ(reachSeconds(c.lookback), c.seconds);
        // A lookback hashes exactly like its raw text under the same seed, so changing a raw text
        // changes the hash too.
        EXPECT_EQ(qHash(c.lookback, 5), qHash(QString::fromUtf8(c.raw), 5));
    }
    // Parsing takes the exact raw text only: other letter case, a bare number of days or a leading
    // space gives no value instead of a default.
    for (const char *bad : { "", "ThreeDays", "threedays", "3", "7", "all time", " allTime" })
        EXPECT_FALSE(messageLookbackFromString(QString::fromUtf8(bad)).has_value()) << bad;
}
