#pragma once

#include "workpersonal/WorkPersonalLabel.h"

#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// What one conversation row says: its label for assistive technology and its small marks. Pure.
namespace ConversationRowText {

struct Facts {
    QString title;
    bool unread = false;
    int priorityLevel = 0; // 1 urgent, 2 high, 3 elevated; anything else: none
    int draftCount = 0; // waiting drafts without a schedule
    int scheduledCount = 0; // waiting drafts with one
    QString relativeDate; // empty without a last-message date
};

// The parts joined with ", ": the title; "unread"; "Urgent priority", "High priority" or
// "Elevated priority"; "1 draft" or "N drafts"; "N scheduled"; the relative date. Parts that do
// not apply are left out.
[[nodiscard]] QString accessibilityLabel(const Facts &facts);

// The most characters of a last message a row hands its one elided line. A row never shows more
// than fits its width, but the line is laid out whole each time the row is made or resized, and
// a message can be tens of thousands of characters long: laying out all of it held the GUI thread
// for a sixth of a second per row (colour emoji glyphs, whose metrics the text engine reads
// again at every line-break opportunity, made it dearer still).
inline constexpr qsizetype kShownPreviewLength = 1000;

// The preview text a row shows: the text itself when it has at most kShownPreviewLength
// characters, else its first kShownPreviewLength characters, shortened to the last whole
// grapheme (an emoji sequence or a letter with its marks is never cut), followed by "…". The
// line is elided at the row's width anyway, so the cut is never what the row shows; the "…"
// keeps it honest where the kept characters would fit the row.
[[nodiscard]] QString shownPreview(const QString &preview);

// The symbol of a Work/Personal label; empty for unknown (no mark).
[[nodiscard]] QString labelSymbol(WorkPersonalLabel label);

// One entry of a row's "Priority" menu: a level (1 to 3) to set, or the clear (level 0), or a
// divider.
struct PriorityMenuEntry {
    QString title;
    int level = 0;
    bool checked = false;
    bool divider = false;
    bool operator==(const PriorityMenuEntry &) const = default;
};

// "Urgent", "High", "Elevated", the current level checked; then, only for a row with a level of
// 1 to 3, a divider and "Clear Priority".
[[nodiscard]] QList<PriorityMenuEntry> priorityMenu(std::optional<int> currentLevel);

} // namespace ConversationRowText
} // namespace zarvo
