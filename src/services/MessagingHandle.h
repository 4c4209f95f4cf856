#pragma once

#include <QString>

namespace zarvo {

// The form in which a handle taken from the address book is stored and messaged: the way the
// Messages database writes its handles, so that a draft to it joins the person's conversation
// instead of starting a row of its own. Pure.
namespace MessagingHandle {

// The handle trimmed of white space:
// - with "@" (an e-mail address or a WhatsApp id): in lower case;
// - a phone number written with nothing but number characters, blanks, brackets, dashes, dots
//   and slashes, and at most one "+" in front: its number characters (kept as written), after
//   the "+" when it had one ("+1 (617) 555-0103" gives "+16175550103");
// - anything else (letters, an extension, a second "+"): as written, so nothing is dropped from
//   it that could change whom it reaches.
[[nodiscard]] QString normalized(const QString &handle);

} // namespace MessagingHandle
} // namespace zarvo
