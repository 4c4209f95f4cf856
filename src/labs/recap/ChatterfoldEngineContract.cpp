/*
 * Builds the engine's command line and turns the ways a run can fail into a Failure with its
 * sentence, access flag and analytics category.
 */
#include "labs/recap/ChatterfoldEngineContract.h"

#include "platform/PlatformWording.h"

namespace zarvo::ChatterfoldEngineContract {

QStringList arguments(const QString &pagePath, bool includeNames)
{
    QStringList out { QStringLiteral("--out"), pagePath };
    if (!includeNames)
        out << QStringLiteral("--no-people");
    return out;
}

std::optional<Failure> failureFor(int exitStatus, bool markerSeen)
{
    if (exitStatus == 0)
        return std::nullopt;
    // Status 0 has already returned, so a marker seen during a successful run does not fail it.
    // Status 1 with the marker counts as a database failure; without it, the sentence names code 1
    // and the category is "unknown".
    if (exitStatus == kDatabaseUnreadableStatus || markerSeen)
        return Failure { PlatformWording::chatterfoldDatabaseUnreadable(), true, QStringLiteral("full_disk_access") };
    return Failure { QStringLiteral("The Chatterfold engine exited with an error (code %1).").arg(exitStatus), false,
        QStringLiteral("unknown") };
}

Failure startFailure(const QString &description)
{
    return { QLatin1String(kStartFailurePrefix) + description, false, QStringLiteral("unknown") };
}

Failure timeoutFailure()
{
    return { QLatin1String(kTimeoutText), false, QStringLiteral("timeout") };
}

} // namespace zarvo::ChatterfoldEngineContract
