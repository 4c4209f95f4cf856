/*
 * Answers the text interface for text that cannot be edited or selected: content and length come
 * from characters() at the time of the call, and the caret, selection and geometry calls return
 * fixed values or do nothing.
 */
#include "design/StaticAccessibleText.h"

#include <QRect>
#include <algorithm>

namespace zarvo {

void StaticAccessibleText::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int StaticAccessibleText::selectionCount() const
{
    return 0;
}

void StaticAccessibleText::addSelection(int, int) { }
void StaticAccessibleText::removeSelection(int) { }
void StaticAccessibleText::setSelection(int, int, int) { }

int StaticAccessibleText::cursorPosition() const
{
    return 0;
}

void StaticAccessibleText::setCursorPosition(int) { }

QString StaticAccessibleText::text(int startOffset, int endOffset) const
{
    // Taken once, so that the size and the slice belong to the same string.
    const QString all = characters();
    const int size = int(all.size());
    // An end of -1 asks for everything to the end, as readers do for the whole text.
    const int end = endOffset < 0 ? size : std::clamp(endOffset, 0, size);
    // Held to the clamped end, so the length cannot go negative: text(4, 2) on five characters
    // gives an empty string.
    const int start = std::clamp(startOffset, 0, end);
    return all.mid(start, end - start);
}

int StaticAccessibleText::characterCount() const
{
    return int(characters().size());
}

QRect StaticAccessibleText::characterRect(int) const
{
    return {};
}

int StaticAccessibleText::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void StaticAccessibleText::scrollToSubstring(int, int) { }

QString StaticAccessibleText::attributes(int, int *startOffset, int *endOffset) const
{
    // One run without attributes over the whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace zarvo
