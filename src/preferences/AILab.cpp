/*
 * Maps each AI lab to its stored identifier and its on-screen name, and turns a stored identifier
 * back into a lab. The reverse lookup compares against toString, so the identifiers are spelled in
 * one place.
 */
#include "preferences/AILab.h"
#include "preferences/AILabDisplayName.h"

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

QString displayName(AILab lab)
{
    switch (lab) {
    case AILab::TextingStyle:
        return QStringLiteral("Texting Style");
    case AILab::DontGhost:
        return QStringLiteral("Don't Ghost");
    case AILab::Eq:
        return QStringLiteral("EQ");
    case AILab::WorkPersonal:
        return QStringLiteral("Rorivazir");
    case AILab::DeepRead:
        return QStringLiteral("Chatterfold Deep Read");
    }
    return {};
}

std::optional<AILab> aiLabFromString(const QString &raw)
{
    // Letter case counts: "eq" gives AILab::Eq, while "EQ", its display name, gives none. A lab
    // left out of kAllAILabs would not be found here.
    for (AILab lab : kAllAILabs) {
        if (raw == toString(lab))
            return lab;
    }
    return std::nullopt;
}

} // namespace zarvo
