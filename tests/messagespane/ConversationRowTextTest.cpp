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

} // namespace
} // namespace zarvo
