#pragma once

#include "composition/ToolPane.h"

#include <memory>

namespace zarvo {

class ConsoleNavigation;
class Defaults;
class KeepTabsController;
class KeepTabsStore;
class MessagesViewState;
class RelativeTimeTicker;
class Scheduler;
class ThreadPriorityStore;

// The run's watchlist ("keepTabsStore"): <storage home>/.orrin-mcp/keep-tabs.json, read once now
// and written after every change.
[[nodiscard]] std::unique_ptr<QObject> makeKeepTabsStore();

// The watchlist's controller ("keepTabsController") over the run's thread priorities.
[[nodiscard]] std::unique_ptr<QObject> makeKeepTabsController(
    KeepTabsStore &store, ThreadPriorityStore &priorities, Scheduler &scheduler);

// What Didov reads and acts on in the run.
struct KeepTabsRunServices {
    KeepTabsStore &store;
    KeepTabsController &controller;
    Defaults &defaults;
    Scheduler &scheduler;
    // Where a watched person's conversation opens; either may be missing.
    ConsoleNavigation *nav = nullptr;
    MessagesViewState *viewState = nullptr;
    // The run's one address-book card, shown over the pane's contact search.
    QObject *contactsBanner = nullptr;
    // The run's beat of relative times: the watchlist's days are counted again after midnight.
    RelativeTimeTicker *relativeTimes = nullptr;
};

// Builds Didov, owned by `owner`: the pane over the run's watchlist and its controller, searching
// the address book, with its own Messages access card under its hero.
[[nodiscard]] ToolPane makeKeepTabsPane(const KeepTabsRunServices &services, QObject *owner);

} // namespace zarvo
