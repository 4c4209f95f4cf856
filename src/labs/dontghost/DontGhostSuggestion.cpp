/*
 * Builds the text identity of a suggestion and gives suggestion lists their order, with
 * sortByRecency() applying byRecency() in place.
 */
#include "labs/dontghost/DontGhostSuggestion.h"

#include <algorithm>

namespace zarvo {

QString DontGhostSuggestion::identity(Platform platform, qint64 threadID)
{
    return toString(platform) + QLatin1Char(':') + QString::number(threadID);
}

QString DontGhostSuggestion::id() const
{
    return identity(platform, threadID);
}

bool byRecency(const DontGhostSuggestion &a, const DontGhostSuggestion &b)
{
    if (a.lastMessageAt != b.lastMessageAt)
        return a.lastMessageAt > b.lastMessageAt;
    if (a.kind != b.kind)
        return a.kind == DontGhostKind::OwedReply;
    return a.threadID < b.threadID;
}

void sortByRecency(QList<DontGhostSuggestion> &suggestions)
{
    // Entries that tie on time, kind and thread number keep their incoming order.
    std::stable_sort(suggestions.begin(), suggestions.end(), byRecency);
}

} // namespace zarvo
