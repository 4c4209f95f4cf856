#pragma once

#include "textingstyle/VadivozArireProfile.h"
#include "textingstyle/VadivozArireResult.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo::VadivozArireBuilder {

struct LoadedProfiles {
    std::optional<VadivozArireProfile> base;
    QList<VadivozArireProfileSummary> specific;
    QList<VadivozArireProfileSummary> types;
    QHash<QString, QString> guides; // GUIDE.md, else VOICE.md, by profile id
    std::optional<QDateTime> modifiedAt; // the newest fingerprint.json read

    bool operator==(const LoadedProfiles &) const = default;
};

struct Done {
    bool operator==(const Done &) const = default;
};

// fingerprint.json and VOICE.md of one profile into `directory` (created when missing),
// each replaced atomically, mode 0600; GUIDE.md is left alone. Fails with writeFailed,
// also when the voice root or the folder is a symbolic link.
[[nodiscard]] VadivozArireResult<Done> write(
    const VadivozArireProfile &profile, const QString &voice, const QString &directory);

// GUIDE.md of one profile (the base folder for "base"). An id other than "base" must be a
// safe profile id: the id of an edited guide comes from a file any process may write.
[[nodiscard]] VadivozArireResult<Done> writeGuide(const QString &profileID, const QString &markdown);

// Every guide in turn; the first failure stops the loop, the guides before it stay.
[[nodiscard]] VadivozArireResult<Done> writeGuides(const QHash<QString, QString> &guides);

// The voice folder as the screen lists it. Never fails: unreadable or undecodable profile
// folders are skipped silently and nothing is moved aside.
[[nodiscard]] LoadedProfiles loadProfilesFromDisk();

// Every readable profile, the base one first, then larger samples first, then by stored name.
[[nodiscard]] QList<VadivozArireProfile> loadFullProfilesFromDisk();

// The summary sort: larger sample first, then display name in plain string order; stable.
void sortSummaries(QList<VadivozArireProfileSummary> &summaries);

} // namespace zarvo::VadivozArireBuilder
