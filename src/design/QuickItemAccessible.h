#pragma once

#include <QString>

class QQuickItem;

namespace zarvo {

// The accessible interface the application's Qt Quick items answer with: Qt Quick's own, with two
// things Qt 6.4 leaves out of it that a screen reader needs. A control drawn disabled reads as
// disabled (and focusable, which is how the desktop bus tells an unavailable control from one
// that is not there), where Qt Quick reads every control as enabled; and static text gives its
// characters through its text interface, where Qt Quick gives it none.
class QuickItemAccessible {
public:
    // Makes Qt Quick items answer with this interface from now on; safe to call more than once.
    // Interfaces made before stay as they are, so it is called before a window shows.
    static void install();

    // The characters a Text item draws, as plain text: its text, less the markup of styled, rich
    // or Markdown text.
    [[nodiscard]] static QString shownCharacters(const QQuickItem *text);
};

} // namespace zarvo
