#pragma once

#include "shell/ConsoleItem.h"
#include "preferences/LMRFeatureFlag.h"

#include <QString>
#include <optional>

namespace zarvo {

// One entry of the console's tool catalogue. Immutable; identified by `id`.
struct ConsoleTool {
    QString id;
    QString title; // full display name
    QString sidebarTitle; // the short label of the icon rail
    QString systemImage; // symbol name of the tool
    ConsoleItem item; // the console item that opens the tool
    bool requiresAPIKey = false; // its work calls a model with one of the user's own keys
    std::optional<LMRFeatureFlag> featureFlag; // the tool exists only while this flag is on
    QString introSummary;
    QString introHowItWorks;
    QString introPrivacyNote;
    bool hasIntroView = false; // whether the tool has an introduction card

    // A lab tool is shown by a tool(id) item; Messages and Style have rows of their own.
    [[nodiscard]] bool isLabTool() const { return item.kind() == ConsoleItem::Kind::tool; }

    bool operator==(const ConsoleTool &) const = default;
};

} // namespace zarvo
