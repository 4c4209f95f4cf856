#pragma once

#include "drafts/DeliveryRecordTrust.h"
#include "models/Draft.h"

#include <QString>
#include <optional>

namespace zarvo {

// What an iMessage draft's delivery record means for the draft, from the moment it is read: whether
// it may be sent, and what its bubble tells the user. The send road refuses with `refusal`; the
// review bubble shows `notice` in place of the hold, so a draft that cannot go out never plays a
// hold before it is refused. Pure: the record's trust is judged by the caller.
struct DraftDeliveryStanding {
    enum class Kind {
        Clear, // no record, or one that counts nothing as sent: an ordinary pending draft
        PartlySent, // the application's record: some parts went out, the rest may still go
        Unclear, // the application's record names a part whose delivery is unclear
        Unconfirmed, // a record the application did not write, or not as it now stands
        DoesNotFit, // a record that cannot belong to this draft's parts
    };

    static constexpr const char *kNotOurs
        = "Zarvo can't confirm who wrote this draft's delivery record, so it cannot tell what was already "
          "sent. Check the conversation, then discard this draft and restage only what is missing.";
    static constexpr const char *kDoesNotFit
        = "This draft's delivery record does not match its parts, so Zarvo cannot tell what was already "
          "sent. Check the conversation, then discard this draft and restage only what is missing.";

    Kind kind = Kind::Clear;
    // The part named as unclear by the record, as it names it ("body", "attachment:1").
    std::optional<QString> unclearPart;
    // The sentence a send of the draft is refused with; none when the record lets it go out.
    std::optional<QString> refusal;
    // What the bubble says in place of an ordinary pending draft's line: what was sent, what is
    // unclear and what to do. Empty for a clear draft.
    QString notice;
    // The bubble's short status line ("Delivery unclear"); empty for a clear draft.
    QString statusLabel;

    [[nodiscard]] bool blocksSending() const { return refusal.has_value(); }

    // The standing of the draft's record, trusted as the caller found. A WhatsApp draft, whose
    // record the application never writes, and a draft already marked sent are always clear.
    [[nodiscard]] static DraftDeliveryStanding of(const Draft &draft, DeliveryRecordTrust trust);

    bool operator==(const DraftDeliveryStanding &) const = default;
};

} // namespace zarvo
