/*
 * Maps the two kinds to and from text in two spellings: camel case, which can be read back, and
 * snake case, which is written only. Matching is exact and case-sensitive, so "FollowUp" gives
 * none.
 */
#include "labs/dontghost/DontGhostKind.h"

namespace zarvo {

QString toString(DontGhostKind kind)
{
    return kind == DontGhostKind::OwedReply ? QStringLiteral("owedReply") : QStringLiteral("followUp");
}

std::optional<DontGhostKind> dontGhostKindFromString(const QString &raw)
{
    if (raw == QLatin1String("owedReply"))
        return DontGhostKind::OwedReply;
    if (raw == QLatin1String("followUp"))
        return DontGhostKind::FollowUp;
    return std::nullopt;
}

QString promptWord(DontGhostKind kind)
{
    return kind == DontGhostKind::OwedReply ? QStringLiteral("owed_reply") : QStringLiteral("follow_up");
}

} // namespace zarvo
