#pragma once

#include "services/ContactPredicate.h"

#include <QString>
#include <optional>

namespace zarvo {

// Contact keys: the one rule that turns any written form of a handle (phone numbers with or
// without country code and punctuation, e-mail addresses in any letter case, WhatsApp ids)
// into the key under which conversations, drafts, avatars and other records of one person
// meet. Both functions are pure and safe on any thread.
class ContactAvatarStore {
public:
    static constexpr const char *kWhatsAppUserSuffix = "@s.whatsapp.net";
    static constexpr const char *kWhatsAppGroupSuffix = "@g.us";

    // The handle trimmed of white space:
    // - empty, or a WhatsApp group id: none;
    // - a WhatsApp user id: the last ten number characters of the part before the first "@"
    //   (all of them when fewer; none when there are none);
    // - any other text with "@": the trimmed handle in lower case;
    // - otherwise the last ten number characters (none when there are none).
    // Number characters are those Unicode counts as numbers, kept as written.
    [[nodiscard]] static std::optional<QString> canonicalKey(const QString &handle);

    // The address-book query for a handle, trimmed as above: empty or a WhatsApp group id gives
    // none; a WhatsApp user id gives the phone number "+" and all number characters before the
    // "@" (none when there are none); other text with "@" gives the e-mail address as written;
    // any other handle with at least one number character gives the phone number as written.
    [[nodiscard]] static std::optional<ContactPredicate> predicate(const QString &handle);
};

} // namespace zarvo
