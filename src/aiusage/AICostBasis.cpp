/*
 * Maps each cost basis to its stored text and back, with unknown text giving none.
 */
#include "aiusage/AICostBasis.h"

namespace zarvo {

QString toString(AICostBasis basis)
{
    switch (basis) {
    case AICostBasis::Exact:
        return QStringLiteral("exact");
    case AICostBasis::Estimated:
        return QStringLiteral("estimated");
    case AICostBasis::UnknownPrice:
        return QStringLiteral("unknown_price");
    }
    return {};
}

std::optional<AICostBasis> aiCostBasisFromString(const QString &raw)
{
    // Matching through toString keeps each spelling in one place; a new enumerator must join this
    // list or its text will not read back.
    for (AICostBasis basis : { AICostBasis::Exact, AICostBasis::Estimated, AICostBasis::UnknownPrice }) {
        if (raw == toString(basis))
            return basis;
    }
    return std::nullopt;
}

} // namespace zarvo
