#include "shell/ConsoleNavigation.h"

namespace zarvo {

void ConsoleNavigation::setSelection(std::optional<ConsoleItem> item)
{
    if (item == m_selection)
        return;
    m_selection = std::move(item);
    emit selectionChanged();
}

} // namespace zarvo
