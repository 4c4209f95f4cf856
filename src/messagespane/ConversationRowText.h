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
