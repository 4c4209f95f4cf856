/*
 * Narrows the tool catalogue step by step: the edition's tools, those passing their flags, the lab
 * tools among them in rail order, and last the enabled ones. Routing takes the enabled tools
 * without the lab filter or the sort, while orderedLabTools still includes the disabled ones. The
 * results follow from the arguments, so a changed preference shows up on the next call made with
 * fresh inputs.
 */
#include "console/ConsoleToolPolicy.h"

#include "shell/ToolRegistry.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace zarvo::ConsoleToolPolicy {

namespace {

QList<ConsoleTool> enabledOnly(const QList<ConsoleTool> &tools, const QSet<QString> &enabled)
{
    QList<ConsoleTool> kept;
    for (const ConsoleTool &tool : tools) {
        if (enabled.contains(tool.id))
            kept << tool;
    }
    return kept;
}

} // namespace

QList<ConsoleTool> experienceFlagTools(const ConsoleToolInputs &in)
{
    return ToolRegistry::visibleTools(
        ToolRegistry::toolsForExperienceMode(in.mode), [&in](LMRFeatureFlag flag) {
            return FeatureFlagResolution::resolved(flag, in.overrides, in.remoteValues);
        });
}

QList<ConsoleTool> visibleExperienceTools(const ConsoleToolInputs &in)
{
    return enabledOnly(experienceFlagTools(in), in.enabledToolIDs);
}

QList<ConsoleTool> orderedLabTools(const ConsoleToolInputs &in)
{
    QList<ConsoleTool> labs;
    for (const ConsoleTool &tool : experienceFlagTools(in)) {
        if (tool.isLabTool())
            labs << tool;
    }
    return orderLabTools(labs, labToolOrder(in.labToolOrderRaw));
}

QList<ConsoleTool> visibleTools(const ConsoleToolInputs &in)
{
    // Filtering after the sort keeps the rail order, since enabledOnly preserves the sequence it
    // is given.
    return enabledOnly(orderedLabTools(in), in.enabledToolIDs);
}

std::optional<ConsoleTool> styleTool(AppExperienceMode mode)
{
    for (const ConsoleTool &tool : ToolRegistry::toolsForExperienceMode(mode)) {
        if (tool.item.kind() == ConsoleItem::Kind::vadivozArire)
            return tool;
    }
    return std::nullopt;
}

QStringList labToolOrder(const QString &raw)
{
    return raw.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

int labSidebarRank(const QString &id)
{
    static const QHash<QString, int> ranks {
        { QStringLiteral("dontGhost"), 0 },
        { QStringLiteral("eq"), 1 },
        { QStringLiteral("birthdays"), 2 },
        { QStringLiteral("keepTabs"), 3 },
        { QStringLiteral("chatterfold"), 4 },
        { QStringLiteral("workPersonal"), 5 },
        { QStringLiteral("textingAnalytics"), 6 },
    };
    // The table's size is 7, one past the last rank, so unknown ids tie there and are then sorted
    // by title.
    return ranks.value(id, int(ranks.size()));
}

QList<ConsoleTool> orderLabTools(const QList<ConsoleTool> &tools, const QStringList &saved)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<ConsoleTool> sorted = tools;
    // Saved tools come before unsaved ones, which fall back to the built-in rank. With the saved
    // order "birthdays,eq", the tools dontGhost, eq, birthdays and keepTabs become birthdays, eq,
    // dontGhost, keepTabs.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const ConsoleTool &a, const ConsoleTool &b) {
        if (!saved.isEmpty()) {
            const qsizetype ia = saved.indexOf(a.id);
            const qsizetype ib = saved.indexOf(b.id);
            if (ia >= 0 && ib >= 0)
                return ia < ib;
            if (ia >= 0)
                return true;
            if (ib >= 0)
                return false;
        }
        const int ra = labSidebarRank(a.id);
        const int rb = labSidebarRank(b.id);
        if (ra != rb)
            return ra < rb;
        return collator.compare(a.title, b.title) < 0;
    });
    return sorted;
}

std::optional<QString> movedLabToolOrder(
    const QList<ConsoleTool> &orderedLabTools, const QString &dragged, const QString &target)
{
    if (dragged == target)
        return std::nullopt;
    QStringList ids;
    for (const ConsoleTool &tool : orderedLabTools)
        ids << tool.id;
    const qsizetype i = ids.indexOf(dragged);
    const qsizetype j = ids.indexOf(target);
    if (i < 0 || j < 0)
        return std::nullopt;
    // j is taken before the removal, so the dragged tool ends at the target's old index in either
    // direction. From a,b,c,d, dragging a onto c gives b,c,a,d, and dragging d onto b gives
    // a,d,b,c. When the target is last, j equals the shortened list's length and the insert
    // appends.
    ids.removeAt(i);
    ids.insert(j, dragged);
    return ids.join(QLatin1Char(','));
}

int activeDraftCount(const DraftList &drafts)
{
    // A sent draft counts in neither total, even if it still has its scheduled time, and the two
    // counts never overlap.
    return int(std::count_if(
        drafts.begin(), drafts.end(), [](const Draft &d) { return !d.sent_at && !d.scheduled_send_at; }));
}

int scheduledDraftCount(const DraftList &drafts)
{
    return int(std::count_if(
        drafts.begin(), drafts.end(), [](const Draft &d) { return !d.sent_at && d.scheduled_send_at; }));
}

bool settingsNeedsAttention(
    bool imessageEnabled, bool imessageServiceDown, bool whatsappEnabled, bool whatsappNeedsAttention)
{
    return (imessageEnabled && imessageServiceDown) || (whatsappEnabled && whatsappNeedsAttention);
}

} // namespace zarvo::ConsoleToolPolicy
