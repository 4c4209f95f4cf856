#pragma once

#include "models/DraftDeliveryProgress.h"

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace zarvo {

// The delivery records this application wrote into iMessage draft files in this run, one per
// draft file: the last record written and the payload digest of the version it was written for.
//
// A record in a draft file says which parts went out already, and a send skips those parts. Any
// process can write the file. Records carry the application's tag (DeliveryRecordAuthenticator),
// which no other writer can make; but a tagged record copied back over a later one, or a record
// removed, would have parts sent twice. So while this run knows what it wrote last for a version,
// only exactly that record is believed for it. Safe from any thread.
class DeliveryRecordLedger {
public:
    // The ledger of this run, shared by every sender.
    static DeliveryRecordLedger &shared();

    // The record just written into the draft file, for its version with that payload digest.
    void remember(
        const QString &draftPath, const QString &payloadDigest, const DraftDeliveryProgress &record);

    // Whether the record the draft file holds for that version (none when it holds none) is the
    // one this run wrote last for it; none when this run wrote nothing for that version.
    [[nodiscard]] std::optional<bool> matchesWritten(const QString &draftPath, const QString &payloadDigest,
        const std::optional<DraftDeliveryProgress> &inFile) const;

    // The payload digest of the version of the draft file a record was last written for: the
    // version last being sent. None when no send of this run wrote into the file.
    [[nodiscard]] std::optional<QString> versionLastSent(const QString &draftPath) const;

private:
    struct Written {
        QString payloadDigest;
        DraftDeliveryProgress record;
    };

    mutable std::mutex m_mutex;
    QHash<QString, Written> m_written;
};

} // namespace zarvo
