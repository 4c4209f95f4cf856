#pragma once

#include <QStringList>
#include <functional>

namespace zarvo {

class ConsoleNavigation;
class MessagesViewState;

// What a tool's "open the conversation" does in the run: the Messages pane is asked for the
// conversation of these handles and is selected on the console. Either may be missing (that
// part is skipped).
[[nodiscard]] std::function<void(const QStringList &handles)> openInMessagesPane(
    ConsoleNavigation *nav, MessagesViewState *viewState);

} // namespace zarvo
