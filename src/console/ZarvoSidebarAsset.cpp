/*
 * Maps console selections to pictures and pictures to file names. A selection goes through
 * forSelection to an asset and through toString to its name. The name then decides more than the
 * file: railImageName and imageInset look for marks inside it, so renaming a picture can change
 * what the rail shows and how it is framed.
 */
#include "console/ZarvoSidebarAsset.h"

#include "shell/ConsoleNavigation.h"

#include <array>
#include <utility>

namespace zarvo {

namespace {

// Read in both directions, so values and names must each stay unique. The lookups go by value, not
// by position.
constexpr std::array<std::pair<ZarvoSidebarAsset, const char *>, 15> kNames { {
    { ZarvoSidebarAsset::shellClassic, "zarvo-shell-mark-polished-v4" },
    { ZarvoSidebarAsset::classic, "zarvo-macos-icon-classic-clean-v3" },
    { ZarvoSidebarAsset::classicBubble, "zarvo-macos-icon-classic-bubble-v3" },
    { ZarvoSidebarAsset::utility, "zarvo-macos-icon-classic-utility-v3" },
    { ZarvoSidebarAsset::approval, "zarvo-feature-scheduled-transparent" },
    { ZarvoSidebarAsset::keepTabs, "zarvo-keep-tabs-scene" },
    { ZarvoSidebarAsset::automations, "zarvo-feature-automations-v2" },
    { ZarvoSidebarAsset::birthday, "zarvo-feature-birthday-texts-transparent" },
    { ZarvoSidebarAsset::dontGhost, "zarvo-feature-dont-ghost-transparent" },
    { ZarvoSidebarAsset::drafts, "zarvo-feature-drafts-transparent" },
    { ZarvoSidebarAsset::vadivozArire, "zarvo-feature-texting-voice-v2" },
    { ZarvoSidebarAsset::toneCheck, "zarvo-feature-eq-transparent" },
    { ZarvoSidebarAsset::chatterfold, "zarvo-feature-chatterfold-v2" },
    { ZarvoSidebarAsset::office, "zarvo-feature-rorivazir-transparent" },
    { ZarvoSidebarAsset::analytics, "zarvo-feature-analytics-transparent" },
} };

} // namespace

QString toString(ZarvoSidebarAsset asset)
{
    for (const auto &[value, name] : kNames) {
        if (value == asset)
            return QString::fromLatin1(name);
    }
    // Reached when a value has no row in kNames.
    return {};
}

std::optional<ZarvoSidebarAsset> zarvoSidebarAssetFromString(const QString &raw)
{
    for (const auto &[value, name] : kNames) {
        // The whole name must match, including case and version suffix.
        if (raw == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

namespace ZarvoSidebarAssets {

ZarvoSidebarAsset forSelection(const ConsoleItem &item)
{
    switch (item.kind()) {
    case ConsoleItem::Kind::messages:
        return ZarvoSidebarAsset::shellClassic;
    case ConsoleItem::Kind::drafts:
        return ZarvoSidebarAsset::drafts;
    case ConsoleItem::Kind::automations:
        return ZarvoSidebarAsset::automations;
    case ConsoleItem::Kind::vadivozArire:
        return ZarvoSidebarAsset::vadivozArire;
    case ConsoleItem::Kind::scheduled:
        return ZarvoSidebarAsset::approval;
    case ConsoleItem::Kind::history:
    case ConsoleItem::Kind::settings:
        return ZarvoSidebarAsset::utility;
    // Tools share one kind and are told apart by their id below.
    case ConsoleItem::Kind::tool:
        break;
    }
    const QString &id = item.toolId();
    if (id == QLatin1String("dontGhost"))
        return ZarvoSidebarAsset::dontGhost;
    if (id == QLatin1String("keepTabs"))
        return ZarvoSidebarAsset::keepTabs;
    if (id == QLatin1String("birthdays"))
        return ZarvoSidebarAsset::birthday;
    if (id == QLatin1String("workPersonal"))
        return ZarvoSidebarAsset::office;
    if (id == QLatin1String("eq"))
        return ZarvoSidebarAsset::toneCheck;
    if (id == QLatin1String("textingAnalytics"))
        return ZarvoSidebarAsset::analytics;
    if (id == QLatin1String("chatterfold"))
        return ZarvoSidebarAsset::chatterfold;
    if (id == QLatin1String("vadivozArire"))
        return ZarvoSidebarAsset::vadivozArire;
    // A tool id not listed above falls back to the classic picture.
    return ZarvoSidebarAsset::classic;
}

QString railImageName(const std::optional<ConsoleItem> &selection, AppExperienceMode mode)
{
    const QString raw = toString(forSelection(ConsoleNavigation::normalizedSelection(selection, mode)));
    // Drafts give "zarvo-feature-drafts-transparent", which is kept; automations give
    // "zarvo-feature-automations-v2", which has no "-transparent" and becomes "zarvo-plain".
    return raw.contains(QLatin1String("-transparent")) ? raw : QStringLiteral("zarvo-plain");
}

double imageInset(ZarvoSidebarAsset asset, double size)
{
    // Feature pictures get 3.5 percent of the size, so 40 gives 1.4. Others, such as
    // "zarvo-keep-tabs-scene", get no margin.
    return toString(asset).contains(QLatin1String("-feature-")) ? size * 0.035 : 0.0;
}

} // namespace ZarvoSidebarAssets
} // namespace zarvo
