#include "messagespane/ConversationRowText.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(ConversationRowText, TheAccessibilityLabelNamesWhatTheRowShows)
{
    const struct {
        ConversationRowText::Facts facts;
        const char *label;
    } cases[] = {
        { { "Ana", false, 0, 0, 0, "" }, "Ana" },
        { { "Ana", true, 2, 1, 0, "5 min. ago" }, "Ana, unread, High priority, 1 draft, 5 min. ago" },
        { { "Ana", false, 1, 3, 1, "" }, "Ana, Urgent priority, 3 drafts, 1 scheduled" },
        { { "Ana", false, 3, 0, 2, "2 days ago" }, "Ana, Elevated priority, 2 scheduled, 2 days ago" },
        // A hand-edited level outside 1 to 3 adds no words.
        { { "Ana", false, 7, 0, 0, "" }, "Ana" },
        { { "Ana", false, -1, 0, 0, "" }, "Ana" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConversationRowText::accessibilityLabel(c.facts), QString::fromUtf8(c.label)) << c.label;
}

TEST(ConversationRowText, EachLabelHasItsMarkAndUnknownNone)
{
    const std::pair<WorkPersonalLabel, const char *> cases[] = {
        { WorkPersonalLabel::Work, "briefcase" },
        { WorkPersonalLabel::Personal, "person" },
        { WorkPersonalLabel::Both, "arrow.left.and.right" },
        { WorkPersonalLabel::Neither, "minus.circle" },
        { WorkPersonalLabel::Business, "storefront" },
        { WorkPersonalLabel::Spam, "xmark.bin" },
        { WorkPersonalLabel::Unknown, "" },
    };
    for (const auto &[label, symbol] : cases)
        EXPECT_EQ(ConversationRowText::labelSymbol(label), QString::fromLatin1(symbol)) << symbol;
}

// A row's line shows at most the first kShownPreviewLength characters of a long last message,
// cut before a whole grapheme and marked as cut; anything shorter reaches it as it is.
TEST(ConversationRowText, ALongPreviewIsCutBeforeAWholeGrapheme)
{
    constexpr qsizetype limit = ConversationRowText::kShownPreviewLength;
    const QString ellipsis(QChar(0x2026));
    const QString a = QStringLiteral("a");
    const QString party = QString::fromUtf8("\xF0\x9F\x8E\x89"); // one emoji, two UTF-16 units
    // A family of four joined by zero-width joiners: one grapheme of eleven UTF-16 units.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                             "\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6");
    const QString acute = QString(QChar(0x0301));
    const struct {
        const char *name;
        QString preview;
        QString shown;
    } cases[] = {
        { "empty", QString(), QString() },
        { "short", QStringLiteral("See you soon ") + party, QStringLiteral("See you soon ") + party },
        { "exactly the limit", a.repeated(limit), a.repeated(limit) },
        { "one over", a.repeated(limit + 1), a.repeated(limit) + ellipsis },
        { "lines after the limit", a.repeated(limit) + QStringLiteral("\nmore"),
            a.repeated(limit) + ellipsis },
        // The limit falls between the two halves of an emoji: the emoji goes whole.
        { "inside an emoji", a.repeated(limit - 1) + party + a, a.repeated(limit - 1) + ellipsis },
        { "after an emoji", a.repeated(limit - 2) + party + a, a.repeated(limit - 2) + party + ellipsis },
        { "inside a joined sequence", a.repeated(limit - 5) + family + a, a.repeated(limit - 5) + ellipsis },
        // A letter keeps its combining mark or goes with it.
        { "before a combining mark", a.repeated(limit) + acute + a, a.repeated(limit - 1) + ellipsis },
        { "emoji throughout", (party + party + QStringLiteral(" ")).repeated(400),
            (party + party + QStringLiteral(" ")).repeated(200) + ellipsis },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConversationRowText::shownPreview(c.preview), c.shown) << c.name;
}

} // namespace
} // namespace zarvo
