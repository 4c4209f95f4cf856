/*
 * Checks how the title and body of a message notification follow from the preview style, the
 * platform, the conversation title and the waiting messages. The first test runs a table through
 * `MessageNotificationPolicy::preview`, with two small builders turning optional bodies into
 * messages. The other tests check that the title is handed through untouched and that each style
 * and its raw text convert into each other exactly.
 */
#include "priorities/MessageNotificationPolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Sets the body alone and leaves the other fields at their defaults. `std::nullopt` makes a
// message without a body, which the table keeps apart from a null or blank string.
ContextMessage message(std::optional<QString> body)
{
    ContextMessage m;
    m.body = std::move(body);
    return m;
}

// Keeps the order of the braces, which matters because the short preview looks at the first
// message alone.
QList<ContextMessage> messages(std::initializer_list<std::optional<QString>> bodies)
{
    QList<ContextMessage> out;
    for (const auto &body : bodies)
        out.append(message(body));
    return out;
}

} // namespace

TEST(MessageNotificationPolicy, TitleAndBodyForEachStyle)
{
    // Serves as both input and expected body, so cutting even one of the 5000 characters would
    // fail the case.
    const QString longBody = QString(5000, u'x');
    struct Case {
        const char *what;
        NotificationPreviewStyle style;
        Platform platform;
        QList<ContextMessage> messages;
        QString title;
        QString body;
    };
    // Trimming takes whitespace off both ends, U+2028 included, and keeps the line break between
    // "line one" and "line two". When nothing is left, the body falls back to a sentence naming
    // the platform. The count has a floor of one: an empty list gives "1 new iMessage message". A
    // message without a body still counts, so "a" plus an absent body gives "2 new iMessage
    // messages".
    const Case cases[] = {
        { "short: trimmed first body", NotificationPreviewStyle::ShortPreview, Platform::IMessage,
            messages({ QStringLiteral("  \tSee you at 6\n") }), QStringLiteral("Ana Lima"),
            QStringLiteral("See you at 6") },
        { "short: inner line breaks stay", NotificationPreviewStyle::ShortPreview, Platform::WhatsApp,
            messages({ QStringLiteral("\nline one\nline two \u2028") }), QStringLiteral("Ana Lima"),
            QStringLiteral("line one\nline two") },
        { "short: a long body is passed whole", NotificationPreviewStyle::ShortPreview, Platform::IMessage,
            messages({ longBody }), QStringLiteral("Ana Lima"), longBody },
        { "short: empty body on WhatsApp", NotificationPreviewStyle::ShortPreview, Platform::WhatsApp,
            messages({ QString() }), QStringLiteral("Ana Lima"), QStringLiteral("New WhatsApp message") },
        { "short: blank body", NotificationPreviewStyle::ShortPreview, Platform::WhatsApp,
            messages({ QStringLiteral(" \n\r\n\t ") }), QStringLiteral("Ana Lima"),
            QStringLiteral("New WhatsApp message") },
        { "short: absent body", NotificationPreviewStyle::ShortPreview, Platform::IMessage,
            messages({ std::nullopt }), QStringLiteral("Ana Lima"), QStringLiteral("New iMessage message") },
        { "short: no messages", NotificationPreviewStyle::ShortPreview, Platform::IMessage, {},
            QStringLiteral("Ana Lima"), QStringLiteral("New iMessage message") },
        { "short: only the first message counts", NotificationPreviewStyle::ShortPreview, Platform::IMessage,
            messages({ std::nullopt, QStringLiteral("later text") }), QStringLiteral("Ana Lima"),
            QStringLiteral("New iMessage message") },
        { "thread only hides the text", NotificationPreviewStyle::ThreadOnly, Platform::IMessage,
            messages({ QStringLiteral("secret plans") }), QStringLiteral("Ana Lima"),
            QStringLiteral("New iMessage message") },
        { "thread only on WhatsApp without messages", NotificationPreviewStyle::ThreadOnly,
            Platform::WhatsApp, {}, QStringLiteral("Family"), QStringLiteral("New WhatsApp message") },
        { "count: none counts as one", NotificationPreviewStyle::CountOnly, Platform::IMessage, {},
            QStringLiteral("Zarvo"), QStringLiteral("1 new iMessage message") },
        { "count: one", NotificationPreviewStyle::CountOnly, Platform::IMessage,
            messages({ QStringLiteral("hi") }), QStringLiteral("Zarvo"),
            QStringLiteral("1 new iMessage message") },
        { "count: three on WhatsApp", NotificationPreviewStyle::CountOnly, Platform::WhatsApp,
            messages({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }),
            QStringLiteral("Zarvo"), QStringLiteral("3 new WhatsApp messages") },
        { "count: two", NotificationPreviewStyle::CountOnly, Platform::IMessage,
            messages({ QStringLiteral("a"), std::nullopt }), QStringLiteral("Zarvo"),
            QStringLiteral("2 new iMessage messages") },
    };
    for (const Case &c : cases) {
        // The count style expects the fixed title "Zarvo", so the expected title cannot double as
        // the input there. A name with spaces and markup goes in instead, to show that none of it
        // reaches the title.
        const QString conversation
            = c.style == NotificationPreviewStyle::CountOnly ? QStringLiteral("  Ana <b>Lima</b> ") : c.title;
        const NotificationPreview got
            = MessageNotificationPolicy::preview(c.style, conversation, c.platform, c.messages);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the case's
        // label tells which one failed.
        EXPECT_EQ(got.title, c.title) << c.what;
        EXPECT_EQ(got.body, c.body) << c.what;
    }
}

TEST(MessageNotificationPolicy, ConversationTitlePassesThroughUnchanged)
{
    // The spaces, tags and line break must all survive, because trimming applies to the body and
    // not to the title. The count style is left out of the loop below, since it ignores the
    // conversation title.
    const QString title = QStringLiteral("  <b>Ana</b>\n");
    for (const NotificationPreviewStyle style :
        { NotificationPreviewStyle::ShortPreview, NotificationPreviewStyle::ThreadOnly }) {
        EXPECT_EQ(MessageNotificationPolicy::preview(
                      style, title, Platform::IMessage, messages({ QStringLiteral("x") }))
                      .title,
            title);
    }
}

TEST(NotificationPreviewStyle, RawValuesAreExactAndCaseSensitive)
{
    const std::pair<NotificationPreviewStyle, const char *> raw[] = {
        { NotificationPreviewStyle::ShortPreview, "short_preview" },
        { NotificationPreviewStyle::ThreadOnly, "thread_only" },
        { NotificationPreviewStyle::CountOnly, "count_only" },
    };
    for (const auto &[style, text] : raw) {
        EXPECT_EQ(toString(style), QString::fromLatin1(text));
        EXPECT_EQ(notificationPreviewStyleFromString(QString::fromLatin1(text)), style);
    }
    // Near misses of the real values: other case, a hyphen for the underscore, a leading space, an
    // empty string and the camel-case name. Parsing must neither fold case nor trim, so each one
    // has to give no style at all.
    for (const char *other :
        { "Short_Preview", "THREAD_ONLY", "count-only", " count_only", "", "shortPreview" })
        EXPECT_FALSE(notificationPreviewStyleFromString(QString::fromLatin1(other))) << other;
}
