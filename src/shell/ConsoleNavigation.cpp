/*
 * Holds the selected pane, announces real changes, and maps a requested pane to one the edition
 * offers.
 */
#include "shell/ConsoleNavigation.h"

namespace zarvo {

void ConsoleNavigation::setSelection(std::optional<ConsoleItem> item)
{
    // Writing the current pane again emits nothing, so bound views are not refreshed without a
    // change.
    if (item == m_selection)
        return;
    m_selection = std::move(item);
    emit selectionChanged();
}

ConsoleItem ConsoleNavigation::normalizedSelection(
    const std::optional<ConsoleItem> &item, AppExperienceMode mode)
{
    switch (mode) {
    case AppExperienceMode::Full:
        return item.value_or(ConsoleItem::messages());
    case AppExperienceMode::ChatterfoldOnly:
        if (item && (*item == ConsoleItem::settings() || *item == recapTool()))
            return *item;
        return recapTool();
    }
    return item.value_or(ConsoleItem::messages());
}

} // namespace zarvo
