/*
 * Checks what a message bubble in the context transcript says and how it is styled: sender label,
 * body text, video links, timestamps, spoken label, colours and ticks. A ContextMessage goes in
 * and plain text or flags come out. The spoken label joins several of these results, so it depends
 * on the others being right. Time tests pass in the current time, zone and locale, so the expected
 * strings do not vary with the machine.
 */
#include "design/ContextBubblePolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// The strings passed in end in Z, so they are read as UTC whatever the local zone is.
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Locale data differs between Qt builds: some put a narrow no-break space (U+202F) before AM or PM
// instead of a plain one. Both forms are accepted.
bool isShortTime(const QString &text, const char *clock)
{
    QString spaced = QString::fromLatin1(clock);
    QString narrow = spaced;
    narrow.replace(QLatin1Char(' '), QChar(0x202F));
    return text == spaced || text == narrow;
}

} // namespace

TEST(ContextBubblePolicy, SenderLabelAndTextBubble)
{
    ContextMessage m;
    // The fallbacks are filled in from last to first: nothing gives Unknown, then the handle is
    // used, and a name replaces the handle.
    EXPECT_EQ(ContextBubblePolicy::senderLabel(m), QStringLiteral("Unknown"));
    m.sender_handle = QStringLiteral("+15550100");
    EXPECT_EQ(ContextBubblePolicy::senderLabel(m), QStringLiteral("+15550100"));
    m.sender_name = QStringLiteral("Ada");
    EXPECT_EQ(ContextBubblePolicy::senderLabel(m), QStringLiteral("Ada"));

    EXPECT_TRUE(ContextBubblePolicy::showsSenderLabel(m, true));
    EXPECT_FALSE(ContextBubblePolicy::showsSenderLabel(m, false));
    m.from_me = true;
    EXPECT_FALSE(ContextBubblePolicy::showsSenderLabel(m, true)) << "own messages never carry a sender label";

    struct Case {
        std::optional<QString> body;
        bool bubble;
    };
    // Spaces alone still make a bubble, but an attachment placeholder (U+FFFC) does not count as
    // text. With a placeholder in the body the rest is trimmed first, so two of them around a
    // space leave nothing, while "Look" survives.
    const Case cases[] = { { std::nullopt, false }, { QString(), false }, { QStringLiteral("   "), true },
        { QStringLiteral("\n\t\u00A0\u2003"), true }, { QStringLiteral("hi"), true },
        { QStringLiteral(" hi "), true }, { QStringLiteral("\uFFFC"), false },
        { QStringLiteral("\uFFFC \uFFFC"), false }, { QStringLiteral("Look\uFFFC"), true } };
    for (const Case &c : cases) {
        m.body = c.body;
        EXPECT_EQ(ContextBubblePolicy::hasTextBubble(m), c.bubble)
            << c.body.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(ContextBubblePolicy, TheAttachmentPlaceholderIsNeverDrawnAsText)
{
    struct Case {
        QString body;
        QString drawn;
    };
    const Case cases[] = {
        { QStringLiteral("\uFFFC"), QString() }, { QStringLiteral("\uFFFC\uFFFC"), QString() },
        { QStringLiteral("Look at this \uFFFC"), QStringLiteral("Look at this") },
        { QStringLiteral("\uFFFC\nFrom the beach"), QStringLiteral("From the beach") },
        { QStringLiteral("before \uFFFC after"), QStringLiteral("before  after") },
        { QStringLiteral("  spaced  "), QStringLiteral("  spaced  ") }, // untouched without a placeholder
    };
    for (const Case &c : cases) {
        ContextMessage m;
        m.body = c.body;
        EXPECT_EQ(ContextBubblePolicy::bodyText(m), c.drawn) << c.body.toStdString();
    }
    ContextMessage photo;
    photo.sender_name = QStringLiteral("Ada");
    photo.body = QStringLiteral("\uFFFC");
    // The body holds nothing but the placeholder, so it is spoken as empty. No time is set on the
    // message, so none is spoken.
    EXPECT_EQ(ContextBubblePolicy::accessibilityLabel(photo, at("2026-03-12T10:00:00Z")),
        QStringLiteral("Ada, empty message"));
}

TEST(ContextBubblePolicy, VideoLinksOnlyForBodiesNamingTheSites)
{
    struct Case {
        std::optional<QString> body;
        QStringList ids;
    };
    // A site's name without a link yields nothing, and neither does a familiar video path on
    // another host. Upper-case hosts match, the same video linked twice is listed once, and links
    // keep their order in the text.
    const Case cases[] = {
        { std::nullopt, {} },
        { QStringLiteral("see https://example.org/watch?v=dQw4w9WgXcQ"), {} },
        { QStringLiteral("HTTPS://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ twice https://youtu.be/dQw4w9WgXcQ"),
            { QStringLiteral("youtube:dQw4w9WgXcQ") } },
        { QStringLiteral("https://vimeo.com/123456 and https://youtu.be/abcdefghijk"),
            { QStringLiteral("vimeo:123456"), QStringLiteral("youtube:abcdefghijk") } },
        { QStringLiteral("I like youtube a lot"), {} },
    };
    for (const Case &c : cases) {
        ContextMessage m;
        m.body = c.body;
        QStringList ids;
        for (const VideoLink &link : ContextBubblePolicy::videoLinks(m))
            ids.append(link.id());
        EXPECT_EQ(ids, c.ids) << c.body.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(ContextBubblePolicy, TimestampsByDistanceFromNow)
{
    const QDateTime now = at("2026-03-12T15:00:00Z");
    const QTimeZone utc = QTimeZone::utc();
    // This time lies 45 minutes after now, yet gets the short form: what counts is the same
    // calendar day, not the time elapsed.
    EXPECT_TRUE(isShortTime(
        ContextBubblePolicy::timestamp(at("2026-03-12T15:45:00Z"), now, utc, kEnglish), "3:45 PM"));
    EXPECT_EQ(ContextBubblePolicy::timestamp(at("2026-03-11T09:05:00Z"), now, utc, kEnglish),
        QStringLiteral("Mar 11, 9:05 AM"))
        << "yesterday shows month and day, not a word";
    // Less than three months back, but in another year, so the year is added.
    EXPECT_EQ(ContextBubblePolicy::timestamp(at("2025-12-31T21:30:00Z"), now, utc, kEnglish),
        QStringLiteral("Dec 31, 2025, 9:30 PM"));
}

TEST(ContextBubblePolicy, SpokenLabel)
{
    const QDateTime now = at("2026-03-12T15:00:00Z");
    const QTimeZone utc = QTimeZone::utc();
    ContextMessage m;
    EXPECT_EQ(ContextBubblePolicy::accessibilityLabel(m, now, utc, kEnglish),
        QStringLiteral("Unknown, empty message"));

    m.sender_name = QStringLiteral("Ada");
    m.body = QStringLiteral("Lunch?");
    m.sent_at = QStringLiteral("2026-03-11T09:05:00Z");
    MessageReaction like;
    like.kind = MessageReaction::Kind::Liked;
    like.from_me = true;
    m.reactions = { like };
    // The order is sender, body, reactions, time. A reaction of one's own is spoken as You.
    EXPECT_EQ(ContextBubblePolicy::accessibilityLabel(m, now, utc, kEnglish),
        QStringLiteral("Ada, Lunch?, Liked by You, Mar 11, 9:05 AM"));

    m.from_me = true;
    // A time that cannot be parsed is left out, along with its comma. The name Ada is still set,
    // but from_me takes precedence and gives You.
    m.sent_at = QStringLiteral("not a time");
    m.reactions.clear();
    EXPECT_EQ(ContextBubblePolicy::accessibilityLabel(m, now, utc, kEnglish), QStringLiteral("You, Lunch?"));
}

TEST(ContextBubblePolicy, StylesAndTicks)
{
    using S = ContextBubblePolicy::Style;
    EXPECT_EQ(ContextBubblePolicy::style(true, Platform::IMessage), S::OutgoingIMessage);
    EXPECT_EQ(ContextBubblePolicy::style(true, Platform::WhatsApp), S::OutgoingWhatsApp);
    EXPECT_EQ(ContextBubblePolicy::style(false, Platform::IMessage), S::IncomingIMessage);
    EXPECT_EQ(ContextBubblePolicy::style(false, Platform::WhatsApp), S::IncomingWhatsApp);
    // Ticks need both conditions, one's own message and WhatsApp; the two lines below drop one
    // condition at a time.
    EXPECT_TRUE(ContextBubblePolicy::timeLineHasTicks(true, Platform::WhatsApp));
    EXPECT_FALSE(ContextBubblePolicy::timeLineHasTicks(false, Platform::WhatsApp));
    EXPECT_FALSE(ContextBubblePolicy::timeLineHasTicks(true, Platform::IMessage));
}
