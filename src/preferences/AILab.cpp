#include "preferences/AILab.h"

namespace zarvo {

QString toString(AILab lab)
{
    switch (lab) {
    case AILab::TextingStyle:
        return QStringLiteral("textingStyle");
    case AILab::DontGhost:
        return QStringLiteral("dontGhost");
    case AILab::Eq:
        return QStringLiteral("eq");
    case AILab::WorkPersonal:
        return QStringLiteral("workPersonal");
    case AILab::DeepRead:
        return QStringLiteral("deepRead");
    }
    return QStringLiteral("textingStyle");
}

std::optional<AILab> aiLabFromString(const QString &raw)
{
    for (AILab lab : kAllAILabs) {
        if (raw == toString(lab))
            return lab;
    }
    return std::nullopt;
}

} // namespace zarvo
