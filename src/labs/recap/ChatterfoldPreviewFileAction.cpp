/*
 * Maps each file action to its raw message string and back, and sorts the actions into shares and
 * exports.
 */
#include "labs/recap/ChatterfoldPreviewFileAction.h"

namespace zarvo {

QString toString(ChatterfoldPreviewFileAction action)
{
    switch (action) {
    case ChatterfoldPreviewFileAction::shareCard:
        return QStringLiteral("share_card");
    case ChatterfoldPreviewFileAction::shareAll:
        return QStringLiteral("share_all");
    case ChatterfoldPreviewFileAction::exportCard:
        return QStringLiteral("export_card");
    case ChatterfoldPreviewFileAction::exportAll:
        return QStringLiteral("export_all");
    }
    // Only a value outside the enum gets here.
    return {};
}

std::optional<ChatterfoldPreviewFileAction> chatterfoldPreviewFileActionFromString(const QString &raw)
{
    // Compares against toString itself, so a new action can be read once it has a case there and
    // an entry in the array.
    for (const ChatterfoldPreviewFileAction action : kAllChatterfoldPreviewFileActions) {
        if (toString(action) == raw)
            return action;
    }
    return std::nullopt;
}

bool isShare(ChatterfoldPreviewFileAction action)
{
    return action == ChatterfoldPreviewFileAction::shareCard || action == ChatterfoldPreviewFileAction::shareAll;
}

} // namespace zarvo
