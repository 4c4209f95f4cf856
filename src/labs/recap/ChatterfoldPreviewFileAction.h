#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// What the page or the toolbar asks to be done with a card PNG.
enum class ChatterfoldPreviewFileAction {
    shareCard, // "share_card"
    shareAll, // "share_all"
    exportCard, // "export_card"
    exportAll, // "export_all"
};

inline constexpr std::array<ChatterfoldPreviewFileAction, 4> kAllChatterfoldPreviewFileActions {
    ChatterfoldPreviewFileAction::shareCard,
    ChatterfoldPreviewFileAction::shareAll,
    ChatterfoldPreviewFileAction::exportCard,
    ChatterfoldPreviewFileAction::exportAll,
};

[[nodiscard]] QString toString(ChatterfoldPreviewFileAction action);
// The exact raw value (letter case matters); anything else is none.
[[nodiscard]] std::optional<ChatterfoldPreviewFileAction> chatterfoldPreviewFileActionFromString(const QString &raw);
// The share actions write into the share folder, the export actions into the exports folder.
[[nodiscard]] bool isShare(ChatterfoldPreviewFileAction action);

} // namespace zarvo
