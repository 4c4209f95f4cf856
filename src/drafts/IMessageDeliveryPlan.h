#pragma once

#include "drafts/IMessageDraftPart.h"
#include "models/Draft.h"
#include "models/DraftDeliveryProgress.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace zarvo {

// The parts of a multi-part iMessage send and the write-ahead record kept in the draft file.
// Before a part goes out the record names it as the part whose delivery would be unclear; after
// it went out the record counts it as done and clears the name. A name that survives means that
// part may or may not have been delivered, and the draft is not sent again.
namespace IMessageDeliveryPlan {

// The attachments not yet counted as delivered, in list order, then the body unless it was sent
// or is blank. A negative count reads as 0, one past the list as all delivered.
[[nodiscard]] std::vector<IMessageDraftPart> pendingParts(const Draft &draft);

// Where the part loop starts: the delivered count clamped to the attachments, the body flag, and
// no part in flight.
[[nodiscard]] DraftDeliveryProgress startingProgress(const Draft &draft);

// Written before the part goes out: the part is named as in flight.
[[nodiscard]] DraftDeliveryProgress marked(DraftDeliveryProgress progress, const IMessageDraftPart &part);
// Written after the part went out: counted as delivered, nothing in flight.
[[nodiscard]] DraftDeliveryProgress delivered(DraftDeliveryProgress progress, const IMessageDraftPart &part);
// Written when the part could not even be handed over (its file could not be prepared).
[[nodiscard]] DraftDeliveryProgress cleared(DraftDeliveryProgress progress);

// The "delivery_progress" object as written into the draft file: the count raised to at least 0
// and the part in flight as null when there is none.
[[nodiscard]] nlohmann::ordered_json progressJson(const DraftDeliveryProgress &progress);

// The user texts of the part loop.
inline constexpr const char *kMarkNotWritten
    = "Zarvo could not record duplicate-send protection, so nothing was sent.";
// Whether the record counts any part of the draft as delivered.
[[nodiscard]] bool anyDelivered(const DraftDeliveryProgress &progress);
// What the record says went out and what did not, in part names, e.g. "Already sent: attachment:0.
// Not sent: attachment:1, body."
[[nodiscard]] QString deliveryAccount(const Draft &draft, const DraftDeliveryProgress &progress);
// The next part's mark could not be written: kMarkNotWritten while the record counts nothing as
// delivered, else what was sent and what was not.
[[nodiscard]] QString markNotWritten(const Draft &draft, const DraftDeliveryProgress &progress);
// The draft file was replaced or removed after some parts went out: what was sent and what was
// not.
[[nodiscard]] QString changedWhileSending(const Draft &draft, const DraftDeliveryProgress &progress);
[[nodiscard]] QString cannotSafelyRetry(const IMessageDraftPart &part);
// The same sentence for a part named as the delivery record names it.
[[nodiscard]] QString cannotSafelyRetry(const QString &partName);
// A part whose run failed: its error (or "The send failed."), a space, and the retry sentence.
[[nodiscard]] QString partFailed(const IMessageDraftPart &part, const std::optional<QString> &error);

} // namespace IMessageDeliveryPlan
} // namespace zarvo
