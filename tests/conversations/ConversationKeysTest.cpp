/*
 * Checks how conversations, drafts and new recipients are named and compared, so that a draft ends
 * up on the row of the chat it belongs to. A key is a platform word, a bar and then a numeric
 * thread id or a handle; drafts and listed chats build it separately, and the tests hold both
 * sides to the same spelling. Further tests turn a listed chat into a recipient and a send target,
 * and check that equality of recipients and optimistic messages notices small differences.
 */
#include "ThreadFixtures.h"
#include "conversations/ComposeRecipient.h"
#include "conversations/DraftThread.h"
#include "conversations/MessageConversation.h"
#include "conversations/MessageSendTarget.h"
#include "conversations/OptimisticDirectMessage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zarvo;
using namespace zarvo::testing;

namespace {

// Holds id, body and time fixed, so the three arguments are what can make two draft keys differ.
Draft draft(const QString &toHandle, std::optional<qint64> replyTo, std::optional<Platform> platform)
{
    Draft d;
    d.id = QStringLiteral("d1");
    d.to_handle = toHandle;
    d.body = QStringLiteral("hi");
    d.staged_at = QStringLiteral("2026-03-01T09:00:00Z");
    d.in_reply_to_thread_id = replyTo;
    d.platform = platform;
    return d;
}

} // namespace

TEST(ConversationKeys, DraftThreadKey)
{
    // A thread id takes precedence over the handle, and -3 is used as it is, so a negative id does
    // not count as absent. A draft without a platform gets an imessage key. Without a thread id
    // the handle is lower-cased but otherwise kept: the phone number keeps its outer spaces inside
    // the key, so a differently spaced copy gives another key.
    const struct {
        const char *toHandle;
        std::optional<qint64> replyTo;
        std::optional<Platform> platform;
        const char *expected;
    } cases[] = {
        { "+15551234567", 42, std::nullopt, "imessage|42" },
        { "+15551234567", 42, Platform::WhatsApp, "whatsapp|42" },
        { "+15551234567", -3, Platform::IMessage, "imessage|-3" },
        { " +1 (555) 123-4567 ", std::nullopt, std::nullopt, "imessage| +1 (555) 123-4567 " },
        { "Dana@Example.COM", std::nullopt, Platform::IMessage, "imessage|dana@example.com" },
        { "15551234567@S.WHATSAPP.NET", std::nullopt, Platform::WhatsApp,
            "whatsapp|15551234567@s.whatsapp.net" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DraftThread::threadKey(draft(QString::fromUtf8(c.toHandle), c.replyTo, c.platform)),
            QString::fromUtf8(c.expected))
            << c.expected;
    }
}

TEST(ConversationKeys, MessageAndHandleKeys)
{
    RecentComposeThread chat = thread("imessage-7", 1, Platform::IMessage, "Dana@Example.com");
    // With a thread id set, messageKey uses 7 and leaves the handle to handleKey, so this chat can
    // be reached by two different keys.
    chat.threadID = 7;
    EXPECT_EQ(MessageConversation::messageKey(chat), "imessage|7");
    EXPECT_EQ(MessageConversation::handleKey(chat), "imessage|dana@example.com");

    // No thread id is set here, so messageKey falls back to the handle and both functions give the
    // same key.
    const RecentComposeThread whatsapp
        = thread("whatsapp-1", 1, Platform::WhatsApp, "15551234567@S.whatsapp.net");
    EXPECT_EQ(MessageConversation::messageKey(whatsapp), "whatsapp|15551234567@s.whatsapp.net");
    EXPECT_EQ(MessageConversation::handleKey(whatsapp), MessageConversation::messageKey(whatsapp));

    // A draft replying into a chat meets that chat's row whatever the handles look like.
    EXPECT_EQ(DraftThread::threadKey(draft("someone-else", 7, std::nullopt)),
        MessageConversation::messageKey(chat));
    // A draft addressed by handle finds the chat through the handle key.
    EXPECT_EQ(DraftThread::threadKey(draft("dana@example.com", std::nullopt, std::nullopt)),
        MessageConversation::handleKey(chat));

    MessageConversation row { chat, std::nullopt };
    EXPECT_EQ(row.id(), "imessage-7");
}

TEST(ConversationKeys, RecipientOfAListedConversation)
{
    RecentComposeThread t = thread("imessage-7", 1, Platform::IMessage, "dana@example.com");
    t.subtitle = "dana@example.com";
    t.threadID = 7;
    t.title = "Dana@example.com"; // differs from the handle only in letter case
    ComposeRecipient expected;
    expected.id = "recent-imessage-7";
    expected.title = "Dana@example.com";
    expected.subtitle = "dana@example.com";
    expected.handle = "dana@example.com";
    // The title counts as a name because it is compared with the handle exactly: "D" against "d"
    // is enough to keep it.
    expected.name = "Dana@example.com";
    expected.platform = Platform::IMessage;
    expected.threadID = 7;
    EXPECT_EQ(t.recipient(), expected);

    t.title = t.handle;
    EXPECT_FALSE(t.recipient().name.has_value());
    EXPECT_FALSE(t.recipient().contextMessages.has_value());
}

TEST(ConversationKeys, RecipientGroupTestAndEquality)
{
    ComposeRecipient r;
    r.id = "manual-120363012345678901@g.us";
    // The line break after the suffix must not hide the group id, since the WhatsApp check below
    // still expects a group.
    r.handle = "120363012345678901@g.us\n";
    EXPECT_FALSE(r.isGroupConversation()); // no platform: never a group
    r.platform = Platform::WhatsApp;
    EXPECT_TRUE(r.isGroupConversation());
    r.platform = Platform::IMessage;
    EXPECT_FALSE(r.isGroupConversation());

    ContextMessage m;
    m.guid = "g";
    m.body = "hello";
    ComposeRecipient a = r;
    a.contextMessages = QList<ContextMessage> { m };
    ComposeRecipient b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a, 3), qHash(b, 3));
    b.contextMessages->first().body = "hello!";
    EXPECT_NE(a, b);
    b.contextMessages = QList<ContextMessage> {};
    EXPECT_NE(a, b); // an empty list is not an absent one
    b.contextMessages.reset();
    EXPECT_NE(a, b);
}

TEST(ConversationKeys, SendTargetOfAConversation)
{
    RecentComposeThread t = thread("imessage-7", 1, Platform::IMessage, "+15551234567");
    t.title = "Dana";
    t.threadID = 7;
    t.chatGUID = "iMessage;-;+15551234567";
    // The attached draft thread disagrees with the chat on platform and name. The expected target
    // takes both from the chat, which shows that row.recent decides where a message goes.
    MessageConversation row { t, DraftThread { "imessage|7", Platform::WhatsApp, "Other", "", {} } };

    MessageSendTarget expected;
    expected.conversationID = "imessage-7";
    expected.platform = Platform::IMessage;
    expected.handle = "+15551234567";
    expected.displayName = "Dana";
    expected.recipientName = "Dana";
    expected.threadID = 7;
    expected.imessageChatGUID = "iMessage;-;+15551234567";
    EXPECT_EQ(MessageSendTarget(row), expected);

    // A WhatsApp row never carries a chat GUID to its target; a title equal to the handle is no name.
    row.recent.platform = Platform::WhatsApp;
    row.recent.title = row.recent.handle;
    const MessageSendTarget whatsapp(row);
    // chatGUID is still set on the row at this point, so its absence from the target comes from
    // the platform alone.
    EXPECT_FALSE(whatsapp.imessageChatGUID.has_value());
    EXPECT_FALSE(whatsapp.recipientName.has_value());
    EXPECT_EQ(whatsapp.platform, Platform::WhatsApp);

    row.recent.platform = Platform::IMessage;
    row.recent.chatGUID.reset();
    EXPECT_FALSE(MessageSendTarget(row).imessageChatGUID.has_value());
}

TEST(ConversationKeys, OptimisticMessageEqualityTakesEveryField)
{
    OptimisticDirectMessage base;
    base.id = "0b7e6a52-5f0e-4a55-9a39-2f0d7b1f2f10";
    base.target.conversationID = "imessage-7";
    base.body = "on my way";
    base.createdAt = at(600);
    // Each case alters one field of a copy, by as little as a trailing space in body or one
    // millisecond in createdAt. A field added to the struct needs its own case, as the table does
    // not find it by itself.
    const struct {
        const char *field;
        std::function<void(OptimisticDirectMessage &)> change;
    } cases[] = {
        { "id", [](auto &m) { m.id = "other"; } },
        { "target", [](auto &m) { m.target.handle = "+1"; } },
        { "body", [](auto &m) { m.body = "on my way "; } },
        { "createdAt", [](auto &m) { m.createdAt = m.createdAt.addMSecs(1); } },
        { "state", [](auto &m) { m.state = OptimisticDirectMessageState::Failed; } },
        { "errorMessage", [](auto &m) { m.errorMessage = "Not delivered."; } },
    };
    for (const auto &c : cases) {
        OptimisticDirectMessage changed = base;
        c.change(changed);
        EXPECT_NE(changed, base) << c.field;
    }
    // An unchanged copy must stay equal; a comparison that always said unequal would pass the loop
    // above.
    EXPECT_EQ(base, OptimisticDirectMessage(base));
}
