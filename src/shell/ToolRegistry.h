#pragma once

#include "preferences/AppExperienceMode.h"
#include "shell/ConsoleTool.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace zarvo {

// The one fixed catalogue of the ten console tools and its pure filters.
namespace ToolRegistry {

using FlagResolver = std::function<bool(LMRFeatureFlag)>;

// The ten tools in catalogue order, built once.
[[nodiscard]] const QList<ConsoleTool> &all();
// The catalogue tool with exactly this id (case-sensitive), or none.
[[nodiscard]] const ConsoleTool *find(const QString &id);

// The whole catalogue in the full edition; the recap tool alone in the recap-only edition.
[[nodiscard]] QList<ConsoleTool> toolsForExperienceMode(AppExperienceMode mode);

// The tools, in their order, without a flag or whose flag `resolved` answers true for. The
// resolver is asked once per flagged tool, in list order, and never for an unflagged one.
[[nodiscard]] QList<ConsoleTool> visibleTools(const QList<ConsoleTool> &tools, const FlagResolver &resolved);

// The tool ids the first-run screen may offer, in its own fixed order; never the Style tool.
[[nodiscard]] QStringList visibleChoosableToolIDs(const FlagResolver &resolved);

} // namespace ToolRegistry
} // namespace zarvo
