#pragma once

#include "drafts/DeliveryRecordTrust.h"
#include "models/Draft.h"
#include "models/DraftDeliveryProgress.h"

#include <QString>
#include <optional>

namespace zarvo {

class ApprovalAuthenticator;
class DeliveryRecordLedger;

// Makes the delivery records the iMessage send writes into draft files recognisable as the
// application's own, in this run and every later one. Draft files are also written by AI
// clients, so a record is only believed with its tag: the HMAC-SHA256, under a key derived from
// the approval key for this purpose alone, of the draft's id, its payload digest and the record's
// three fields. A record copied from another draft, from another version of the same draft, or
// changed in any field no longer verifies. Safe from any thread.
class DeliveryRecordAuthenticator {
public:
    static constexpr const char *kPurpose = "zarvo-delivery-record-v1";

    explicit DeliveryRecordAuthenticator(const ApprovalAuthenticator &approvals);

    // Each element as its length in UTF-8 bytes, ":" and the element, joined with "|": the id, the
    // payload digest, the delivered count in decimal, "1" or "0" for the body, and "none" or
    // "part:" followed by the part in flight. The record's own tag is not part of it.
    [[nodiscard]] static QString canonicalMessage(
        const QString &draftId, const QString &payloadDigest, const DraftDeliveryProgress &record);

    // The record with its tag for the draft as it stands; the record without one when no key can
    // be had (a locked keyring), which is then believed only for the rest of this run.
    [[nodiscard]] DraftDeliveryProgress sealed(const Draft &draft, DraftDeliveryProgress record) const;

    // Whether the draft holds a record whose tag verifies for its id and payload digest.
    [[nodiscard]] bool isOwn(const Draft &draft) const;

    // How far the draft's record, read from `path`, can be believed: what this run wrote into that
    // file for this version decides first; otherwise the record's tag.
    [[nodiscard]] DeliveryRecordTrust trust(
        const Draft &draft, const QString &path, const DeliveryRecordLedger &writtenThisRun) const;

private:
    const ApprovalAuthenticator &m_approvals;
};

} // namespace zarvo
