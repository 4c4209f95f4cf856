#pragma once

#include "services/ChatDbAccessState.h"
#include "services/DaemonStatus.h"
#include "services/HealthChecks.h"

#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// One row of the install check: its text and its mark (passed, failed, or not yet known).
struct ProgrammaticCheck {
    QString label;
    std::optional<bool> passing;
    bool operator==(const ProgrammaticCheck &) const = default;
};

// The rows of the setup walkthrough's install check, pure: which companion executables are
// checked, and the label and mark of each service, database and configuration state.
namespace InstallHealth {

struct Executable {
    QString label; // "Zarvo MCP binary"
    QString fileName; // "zarvo-mcp"
};

// The three executables of the iMessage side always, the two of WhatsApp when it is on.
[[nodiscard]] QList<Executable> executables(bool whatsappEnabled);

[[nodiscard]] ProgrammaticCheck whatsappServiceCheck(const DaemonStatus &status);
[[nodiscard]] ProgrammaticCheck whatsappConnectionCheck(
    const DaemonStatus &status, const std::optional<QString> &connectionState);
[[nodiscard]] ProgrammaticCheck imessageServiceRow(const DaemonStatus &status);
// Whether the reader service's help and restart button show.
[[nodiscard]] bool imessageServiceNeedsHelp(const DaemonStatus &status);
[[nodiscard]] ProgrammaticCheck chatDbRow(ChatDbAccessState effective);
[[nodiscard]] ProgrammaticCheck claudeConfigRow(ClaudeConfigState state);

// The row read out as one element: "<label>, passed", ", failed" or ", not yet checked".
[[nodiscard]] QString accessibleLabel(const ProgrammaticCheck &check);

// The help under a service that is down.
[[nodiscard]] QString imessageServiceHelp();

} // namespace InstallHealth
} // namespace zarvo
