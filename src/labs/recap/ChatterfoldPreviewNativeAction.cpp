/*
 * Holds the look of each toolbar button in one switch and finds a button by its id through that
 * same switch, so the ids are written down only once.
 */
#include "labs/recap/ChatterfoldPreviewNativeAction.h"

#include "platform/PlatformWording.h"

namespace zarvo {

ChatterfoldPreviewNativeActionLook look(ChatterfoldPreviewNativeAction action)
{
    switch (action) {
    case ChatterfoldPreviewNativeAction::exit:
        return { QStringLiteral("exit"), QStringLiteral("Exit"), QStringLiteral("xmark"), false };
    case ChatterfoldPreviewNativeAction::share:
        return { QStringLiteral("share"), QStringLiteral("Share"), QStringLiteral("square.and.arrow.up"), true };
    case ChatterfoldPreviewNativeAction::exportCard:
        // The id differs from the enumerator: "export" finds this action, "exportCard" finds none.
        return { QStringLiteral("export"), QStringLiteral("Export"), QStringLiteral("arrow.down.to.line"), true };
    case ChatterfoldPreviewNativeAction::showInFinder:
        // This title comes from the platform wording, while the other four are fixed here.
        return { QStringLiteral("showInFinder"), PlatformWording::chatterfoldRevealPageAction(), QStringLiteral("folder"),
            false };
    case ChatterfoldPreviewNativeAction::openInBrowser:
        return { QStringLiteral("openInBrowser"), QStringLiteral("Open in Browser"), QStringLiteral("safari"), false };
    }
    return {};
}

std::optional<ChatterfoldPreviewNativeAction> chatterfoldPreviewNativeActionFromId(const QString &id)
{
    for (const ChatterfoldPreviewNativeAction action : kAllChatterfoldPreviewNativeActions) {
        // The first match wins, so ids must stay unique. Letter case counts, and an empty id
        // matches none of the five.
        if (look(action).id == id)
            return action;
    }
    return std::nullopt;
}

} // namespace zarvo
