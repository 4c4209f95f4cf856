#pragma once

#include "shell/AppComponents.h"

namespace zarvo {

// The components the application runs with: the shell's own, plus the stores of the areas that
// the shell library does not link (the draft store behind the status badge, the thread
// priorities cleared after each send, the shared state of the Messages pane).
class ZarvoComponents final : public AppComponents {
public:
    std::unique_ptr<DraftCountSource> makeDraftStore() override;
    std::unique_ptr<ThreadPriorityAccess> makeThreadPriorities() override;
    std::unique_ptr<MessagesViewStateAccess> makeMessagesViewState() override;
    std::unique_ptr<QObject> makeConsole(AppDelegate &delegate, QQmlEngine &engine) override;
};

} // namespace zarvo
