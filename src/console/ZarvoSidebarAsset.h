#pragma once

#include "preferences/AppExperienceMode.h"
#include "shell/ConsoleItem.h"

#include <QString>
#include <optional>

namespace zarvo {

// The brand pictures of the rail, named by their file names without the ".png".
enum class ZarvoSidebarAsset {
    shellClassic,
    classic,
    classicBubble,
    utility,
    approval,
    keepTabs,
    automations,
    birthday,
    dontGhost,
    drafts,
    vadivozArire,
    toneCheck,
    chatterfold,
    office,
    analytics,
};

[[nodiscard]] QString toString(ZarvoSidebarAsset asset);
[[nodiscard]] std::optional<ZarvoSidebarAsset> zarvoSidebarAssetFromString(const QString &raw);

namespace ZarvoSidebarAssets {

// The asset of a console selection.
[[nodiscard]] ZarvoSidebarAsset forSelection(const ConsoleItem &item);
// The picture the rail's brand mark shows: the asset's own for a "-transparent" picture, else
// "zarvo-plain". The selection is normalised for the edition first.
[[nodiscard]] QString railImageName(const std::optional<ConsoleItem> &selection, AppExperienceMode mode);
// The inner margin of the framed mark's picture.
[[nodiscard]] double imageInset(ZarvoSidebarAsset asset, double size);

} // namespace ZarvoSidebarAssets
} // namespace zarvo
