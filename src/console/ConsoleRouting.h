#pragma once

#include "preferences/AppExperienceMode.h"
#include "shell/ConsoleItem.h"
#include "shell/ConsoleTool.h"

#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// The pane the console's detail area shows.
enum class ConsolePane { messages, drafts, automations, vadivozArire, scheduled, history, settings, tool };

// "messages", "drafts", ..., "tool".
[[nodiscard]] QString toString(ConsolePane pane);

struct ConsoleRoute {
    ConsolePane pane = ConsolePane::messages;
    // For a tool pane: the catalogue tool it shows.
    std::optional<ConsoleTool> tool;
    bool operator==(const ConsoleRoute &) const = default;
};

// Turns the console selection into its pane, and names the feature a pane stands for. Pure.
namespace ConsoleRouting {

// The pane of an item. A tool item shows its tool only while that tool is among
// `visibleExperienceTools` (in the edition, passing its flag, switched on); else the Drafts page.
[[nodiscard]] ConsoleRoute route(const ConsoleItem &item, const QList<ConsoleTool> &visibleExperienceTools);

// The analytics feature name a selection stands for, or none.
[[nodiscard]] std::optional<QString> analyticsFeature(const std::optional<ConsoleItem> &item);

// The value to write back so the selection is valid for the edition, or none when it already is.
[[nodiscard]] std::optional<ConsoleItem> selectionToWrite(
    const std::optional<ConsoleItem> &selection, AppExperienceMode mode);

} // namespace ConsoleRouting
} // namespace zarvo
