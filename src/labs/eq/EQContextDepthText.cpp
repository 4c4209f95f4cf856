/*
 * Gives each context depth its label, its note and its sample size. The label doubles as the raw
 * value: fromString() compares its input with label() of each entry in kAll, so rewording a label
 * also changes which raw texts are accepted.
 */
#include "labs/eq/EQContextDepthText.h"

namespace zarvo::EQContextDepthText {

QString label(EQContextDepth depth)
{
    switch (depth) {
    case EQContextDepth::Recent:
        return QStringLiteral("Recent");
    case EQContextDepth::PastYear:
        return QStringLiteral("Past year");
    case EQContextDepth::ThreadArc:
        return QStringLiteral("Thread arc");
    }
    // Reached only by a value outside the three enumerators.
    return QStringLiteral("Thread arc");
}

std::optional<EQContextDepth> fromString(const QString &raw)
{
    for (const EQContextDepth depth : kAll)
        if (label(depth) == raw)
            return depth;
    return std::nullopt;
}

QString note(EQContextDepth depth)
{
    switch (depth) {
    case EQContextDepth::Recent:
        return QStringLiteral("Uses the latest 80 readable messages. Best for a recent moment or unresolved exchange.");
    case EQContextDepth::PastYear:
        return QStringLiteral("Samples up to 220 messages from the past year. Best for current patterns.");
    case EQContextDepth::ThreadArc:
        return QStringLiteral("Samples older, middle, and recent messages from the full thread. Best for long "
                              "relationships, but still an excerpt.");
    }
    return {};
}

int maximumSample(EQContextDepth depth)
{
    // Indexed by the depth's numeric value, so the sizes must follow enumerator order. note()
    // repeats 80 and 220 in its sentences; change them together.
    static constexpr std::array<int, 3> sizes { 80, 220, 260 };
    return sizes[std::size_t(depth)];
}

} // namespace zarvo::EQContextDepthText
