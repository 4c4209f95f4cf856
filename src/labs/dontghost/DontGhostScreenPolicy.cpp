/*
 * Chooses the screen's wording from a few flags, with no state of its own. Where several flags are
 * set, the order of the tests decides which text wins, and the empty title and empty message use
 * the same precedence so that they describe the same situation.
 */
#include "labs/dontghost/DontGhostScreenPolicy.h"

#include "preferences/AIUsageEstimate.h"

namespace zarvo::DontGhostScreenPolicy {

QString statusSubtitle(bool hasKey, bool boostEnabled)
{
    // Tested first, so a boost switch left on without a key still shows the on-device text.
    if (!hasKey)
        return QString::fromUtf8("Ranking on-device \u2014 no API key needed. Add a Claude or ChatGPT key in Settings to "
                                 "enable AI boost.");
    if (boostEnabled)
        return QString::fromUtf8(
            "AI boost on \u2014 the LLM refines which threads surface. The score is a priority signal, not a certainty.");
    return QString::fromUtf8(
        "AI boost off \u2014 ranking is fully on-device. Toggle it on to let the LLM refine the picks.");
}

std::optional<QString> costLine(const std::optional<LabModelSelection> &selection, bool boostEnabled)
{
    if (!boostEnabled || !selection)
        return std::nullopt;
    // Any provider other than Anthropic is labelled ChatGPT, so a further provider would need its
    // own case here.
    const QString provider = selection->provider == VadivozArireProvider::Anthropic ? QStringLiteral("Claude")
                                                                                    : QStringLiteral("ChatGPT");
    return provider + QLatin1Char(' ') + selection->modelID + QStringLiteral(". ")
        + AIUsageEstimate::label(AILab::DontGhost, selection->provider, selection->modelID) + QLatin1Char('.');
}

QString emptyTitle(bool busy, bool loadingCache, bool hasRun)
{
    // Loading the cache outranks a running scan: with both flags set the title speaks of cached
    // results, as emptyMessage does.
    if (busy || loadingCache)
        return loadingCache ? QStringLiteral("Loading cached results...") : QStringLiteral("Looking for ghosts...");
    return hasRun ? QStringLiteral("No ghosts here. You're all caught up.") : QStringLiteral("Ready when you are");
}

QString emptyMessage(bool busy, bool loadingCache, bool hasRun)
{
    // Same precedence as emptyTitle: loading, then busy, then a finished run, then the initial
    // prompt. Change both together.
    if (loadingCache)
        return QStringLiteral(
            "Reopening the last scan and checking whether any cached threads now have a newer reply from you.");
    if (busy)
        return QStringLiteral(
            "Looking for replies you still owe and quiet threads where a check-in would feel natural.");
    if (hasRun)
        return QStringLiteral(
            "You can scan again later. Dismissed threads stay hidden until a new inbound message arrives.");
    return QStringLiteral(
        "Press Look for ghosts to scan and rank recent threads on-device. Nothing runs in the background.");
}

} // namespace zarvo::DontGhostScreenPolicy
