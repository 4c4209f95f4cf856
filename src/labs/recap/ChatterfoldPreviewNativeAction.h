#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The fixed buttons of the story's toolbar. The title is also the tooltip and the accessible name.
enum class ChatterfoldPreviewNativeAction { exit, share, exportCard, showInFinder, openInBrowser };

inline constexpr std::array<ChatterfoldPreviewNativeAction, 5> kAllChatterfoldPreviewNativeActions {
    ChatterfoldPreviewNativeAction::exit,
    ChatterfoldPreviewNativeAction::share,
    ChatterfoldPreviewNativeAction::exportCard,
    ChatterfoldPreviewNativeAction::showInFinder,
    ChatterfoldPreviewNativeAction::openInBrowser,
};

struct ChatterfoldPreviewNativeActionLook {
    QString id; // the QML side's name: "exit", "share", "export", "showInFinder", "openInBrowser"
    QString title;
    QString symbol; // symbol catalogue name
    bool prominent = false;
};

[[nodiscard]] ChatterfoldPreviewNativeActionLook look(ChatterfoldPreviewNativeAction action);
[[nodiscard]] std::optional<ChatterfoldPreviewNativeAction> chatterfoldPreviewNativeActionFromId(const QString &id);

} // namespace zarvo
