#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// How the user moves through the story page, as the page reports it over the script bridge. The
// raw values are the page's own words.
enum class ChatterfoldPreviewTelemetryAction {
    loaded,
    advance,
    share,
    shareAll,
    toggleWindow,
};

inline constexpr std::array kAllChatterfoldPreviewTelemetryActions {
    ChatterfoldPreviewTelemetryAction::loaded,
    ChatterfoldPreviewTelemetryAction::advance,
    ChatterfoldPreviewTelemetryAction::share,
    ChatterfoldPreviewTelemetryAction::shareAll,
    ChatterfoldPreviewTelemetryAction::toggleWindow,
};

// "loaded", "advance", "share", "share_all", "toggle_window".
[[nodiscard]] QString toString(ChatterfoldPreviewTelemetryAction action);
// The action of a raw value; letter case matters, anything else is none.
[[nodiscard]] std::optional<ChatterfoldPreviewTelemetryAction> chatterfoldPreviewTelemetryActionFromString(
    const QString &raw);

} // namespace zarvo
