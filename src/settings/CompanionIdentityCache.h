#pragma once

#include "services/HealthChecks.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

namespace zarvo {

// The signing identifiers of companion executables, remembered by path together with the size
// and modification time of the executable and of the signed companion list and its signature, so that an
// unchanged file is never hashed and validated again. Safe to use from several threads.
class CompanionIdentityCache {
public:
    // The identifier `checks` gives for the executable, from the cache while neither file changed.
    [[nodiscard]] std::optional<QString> identifier(const HealthChecks &checks, const QString &path);
    // How many lookups had to examine the files (for tests).
    [[nodiscard]] int computations() const;

private:
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        qint64 listSize = -1;
        QDateTime listModified;
        qint64 signatureSize = -1;
        QDateTime signatureModified;
        bool operator==(const Stamp &) const = default;
    };
    struct Entry {
        Stamp stamp;
        std::optional<QString> identifier;
    };
    static Stamp stampOf(const HealthChecks &checks, const QString &path);

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    int m_computations = 0;
};

} // namespace zarvo
