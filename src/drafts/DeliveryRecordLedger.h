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
// process can write the file, so a record is believed only when it is the one this application
// wrote last for that very version; a record no send of this run wrote (an AI client's, or one
// left by an earlier run) is not, nor is a file whose record is gone while the last one written
// for that version is still known. Safe from any thread.
class DeliveryRecordLedger {
public:
    // The ledger of this run, shared by every sender.
    static DeliveryRecordLedger &shared();

    // The record just written into the draft file, for its version with that payload digest.
    void remember(
        const QString &draftPath, const QString &payloadDigest, const DraftDeliveryProgress &record);

    // Whether the record the draft file holds for that version (none when it holds none) can be
    // believed.
    [[nodiscard]] bool believes(const QString &draftPath, const QString &payloadDigest,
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
