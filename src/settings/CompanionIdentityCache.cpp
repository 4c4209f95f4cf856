/*
 * Answers lookups of a companion's identifier from a table guarded by a mutex, and asks the given
 * checks again only when the stamp of the executable, the companion list or its signature differs
 * from the stored one.
 */
#include "settings/CompanionIdentityCache.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace zarvo {

CompanionIdentityCache::Stamp CompanionIdentityCache::stampOf(const HealthChecks &checks, const QString &path)
{
    Stamp stamp;
    const QFileInfo file(path);
    if (file.exists()) {
        stamp.size = file.size();
        stamp.modified = file.lastModified();
    }
    const QFileInfo list(checks.bundleBinaryPrefix + QLatin1String(HealthChecks::kCompanionListName));
    if (list.exists()) {
        stamp.listSize = list.size();
        stamp.listModified = list.lastModified();
    }
    const QFileInfo signature(checks.bundleBinaryPrefix + QLatin1String(HealthChecks::kCompanionSignatureName));
    if (signature.exists()) {
        stamp.signatureSize = signature.size();
        stamp.signatureModified = signature.lastModified();
    }
    return stamp;
}

std::optional<QString> CompanionIdentityCache::identifier(const HealthChecks &checks, const QString &path)
{
    const QString key = checks.bundleBinaryPrefix + QLatin1Char('\n') + path;
    // Taken before the examination: a file replaced meanwhile leaves the older stamp on the entry,
    // so the next lookup examines it again.
    const Stamp stamp = stampOf(checks, path);
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_entries.constFind(key);
        if (found != m_entries.constEnd() && found->stamp == stamp)
            return found->identifier;
    }
    // Runs unlocked, so a slow examination holds up no other lookup; two threads that miss
    // together both compute, and the later insert stays.
    const std::optional<QString> identifier = checks.codesignIdentifier(path);
    QMutexLocker lock(&m_mutex);
    ++m_computations;
    m_entries.insert(key, { stamp, identifier });
    return identifier;
}

int CompanionIdentityCache::computations() const
{
    QMutexLocker lock(&m_mutex);
    return m_computations;
}

} // namespace zarvo
