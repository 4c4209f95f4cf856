#pragma once

#include "models/Draft.h"
#include "models/DraftList.h"
#include "preferences/AppExperienceMode.h"
#include "preferences/FeatureFlagResolution.h"
#include "shell/ConsoleTool.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>

namespace zarvo {

// What the console's tool lists are computed from, read afresh from the shared stores.
struct ConsoleToolInputs {
    AppExperienceMode mode = AppExperienceMode::Full;
    FeatureFlagValues overrides;
    FeatureFlagValues remoteValues;
    QSet<QString> enabledToolIDs;
    QString labToolOrderRaw; // the "labToolOrder" preference
};

// Which tools the console shows, in which rail order, and the rail's counts. Pure.
namespace ConsoleToolPolicy {

// The edition's tools that pass their flags, in catalogue order.
[[nodiscard]] QList<ConsoleTool> experienceFlagTools(const ConsoleToolInputs &in);
// experienceFlagTools restricted to enabled tools; routing uses it.
[[nodiscard]] QList<ConsoleTool> visibleExperienceTools(const ConsoleToolInputs &in);
// Every flag-passing lab tool of the edition, enabled or not, in rail order.
[[nodiscard]] QList<ConsoleTool> orderedLabTools(const ConsoleToolInputs &in);
// orderedLabTools restricted to enabled tools.
[[nodiscard]] QList<ConsoleTool> visibleTools(const ConsoleToolInputs &in);
// The Style tool of the edition (flags and the enabled set are not consulted).
[[nodiscard]] std::optional<ConsoleTool> styleTool(AppExperienceMode mode);

// The saved order as ids: split at every comma, empty pieces dropped, nothing trimmed.
[[nodiscard]] QStringList labToolOrder(const QString &raw);
// The tools sorted, stably, into rail order: saved ids first by their first position, then the
// built-in rank, then the title, case-insensitively in the user's locale.
[[nodiscard]] QList<ConsoleTool> orderLabTools(const QList<ConsoleTool> &tools, const QStringList &saved);
// The built-in rail rank of a lab tool id; ids outside the table rank after all others.
[[nodiscard]] int labSidebarRank(const QString &id);

// The new "labToolOrder" value after dragging `dragged` onto `target`, or none when nothing
// moves (the same id, or either id not among the ordered lab tools).
[[nodiscard]] std::optional<QString> movedLabToolOrder(
    const QList<ConsoleTool> &orderedLabTools, const QString &dragged, const QString &target);

// Drafts waiting for review: neither sent nor scheduled.
[[nodiscard]] int activeDraftCount(const DraftList &drafts);
// Scheduled drafts not yet sent.
[[nodiscard]] int scheduledDraftCount(const DraftList &drafts);
// The Settings row's red mark: a switched-on transport whose service needs the user.
[[nodiscard]] bool settingsNeedsAttention(
    bool imessageEnabled, bool imessageServiceDown, bool whatsappEnabled, bool whatsappNeedsAttention);

} // namespace ConsoleToolPolicy
} // namespace zarvo
