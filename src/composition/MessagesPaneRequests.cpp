/*
 * Returns a callback that leaves the handles in the view state and then selects the Messages pane,
 * so the request is already waiting when the selection changes.
 */
#include "composition/MessagesPaneRequests.h"

#include "shell/ConsoleNavigation.h"
#include "viewstate/MessagesViewState.h"

namespace zarvo {

std::function<void(const QStringList &handles)> openInMessagesPane(ConsoleNavigation *nav, MessagesViewState *viewState)
{
    return [nav, viewState](const QStringList &handles) {
        if (viewState)
            viewState->setPendingConversationHandles(handles);
        if (nav)
            nav->setSelection(ConsoleItem::messages());
    };
}

} // namespace zarvo
