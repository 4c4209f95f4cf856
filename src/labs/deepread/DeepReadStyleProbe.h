#pragma once

#include <QStringView>

namespace zarvo {

// The counts and flags a message's text is reduced to as soon as it is read.
namespace DeepReadStyleProbe {

struct Shape {
    int chars = 0; // user-perceived characters (grapheme clusters)
    bool lowercaseStart = false; // the first letter is lower case; false without a letter
    bool endsPeriod = false;
    bool endsExclaim = false;
    bool endsQuestion = false;
    bool hasEmoji = false;

    bool operator==(const Shape &) const = default;
};

// The shape of the text trimmed of white space and line breaks at both ends.
[[nodiscard]] Shape measure(QStringView text);

// True when a scalar has Emoji_Presentation, or has Emoji and is U+1F000 or above (so digits,
// "#", "*" and text-default symbols such as U+2764 do not count, with or without U+FE0F).
[[nodiscard]] bool containsEmoji(QStringView text);

} // namespace DeepReadStyleProbe
} // namespace zarvo
