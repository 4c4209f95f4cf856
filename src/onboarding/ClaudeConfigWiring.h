#pragma once

#include "models/Platform.h"
#include "services/ClaudeConfigWriteResult.h"
#include "services/HealthChecks.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zarvo {

// What the install check's configuration row offers and says: the transports a write wires, the
// help of a state, and how the outcome of the last write reads.
namespace ClaudeConfigWiring {

// iMessage when on, then WhatsApp when on; possibly none.
[[nodiscard]] QList<Platform> transports(bool imessageEnabled, bool whatsappEnabled);

// Whether the help region shows under the row.
[[nodiscard]] bool helpShown(ClaudeConfigState state);
[[nodiscard]] QString helpText(ClaudeConfigState state);
// "Add to Claude Desktop config" is offered except for a malformed file.
[[nodiscard]] bool addOffered(ClaudeConfigState state);

// One outcome as the view draws it. `tone` is "success", "warning" or "error" (none for
// "alreadyWired", which has no heading); `actions` lists the buttons in order, by id:
// "openClaudeDesktop", "overwrite", "reveal", "tryAgain".
struct Outcome {
    QString tone;
    QString heading;
    QString explanation;
    QStringList actions;
    bool operator==(const Outcome &) const = default;
};
[[nodiscard]] Outcome outcome(const ClaudeConfigWriteResult &result, bool claudeDesktopInstalled);

} // namespace ClaudeConfigWiring
} // namespace zarvo
