#pragma once

#include <QAccessible>

namespace zarvo {

// The text interface of static text, which assistive technology reads characters, words and lines
// through: the characters `characters()` gives, with no caret, no selection and no attributes.
// Offsets out of range are held to the text's ends.
class StaticAccessibleText : public QAccessibleTextInterface {
public:
    // The characters as they are read now.
    [[nodiscard]] virtual QString characters() const = 0;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;

    int cursorPosition() const override;
    void setCursorPosition(int position) override;

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;

    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;
};

} // namespace zarvo
