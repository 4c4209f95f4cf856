/*
 * Maps the actions to the page's words and back; the switch in toString() is the only table, so
 * changing a word there also changes what the reverse lookup accepts.
 */
#include "labs/recap/ChatterfoldPreviewTelemetryAction.h"

namespace zarvo {

QString toString(ChatterfoldPreviewTelemetryAction action)
{
    switch (action) {
    case ChatterfoldPreviewTelemetryAction::loaded:
        return QStringLiteral("loaded");
    case ChatterfoldPreviewTelemetryAction::advance:
        return QStringLiteral("advance");
    case ChatterfoldPreviewTelemetryAction::share:
        return QStringLiteral("share");
    case ChatterfoldPreviewTelemetryAction::shareAll:
        return QStringLiteral("share_all");
    case ChatterfoldPreviewTelemetryAction::toggleWindow:
        return QStringLiteral("toggle_window");
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return {};
}

std::optional<ChatterfoldPreviewTelemetryAction> chatterfoldPreviewTelemetryActionFromString(const QString &raw)
{
    // An action left out of this array could not be found from its word.
    for (ChatterfoldPreviewTelemetryAction action : kAllChatterfoldPreviewTelemetryActions) {
        if (toString(action) == raw)
            return action;
    }
    return std::nullopt;
}

} // namespace zarvo
