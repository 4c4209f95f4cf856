#pragma once

#include "platform/ContactsSource.h"
#include "services/ContactMatch.h"

#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// Name searches of the address book for pickers. Blocking; safe on any thread.
namespace ContactSearch {

// The name a contact is shown by: given and family name, else the nickname, else the
// organisation; empty when it has none of them.
[[nodiscard]] QString displayName(const Contact &contact);

// The match of one contact: the handle to message it by, its contact keys and its birthday text,
// by the contacts export's rules (ContactsExporter). Nothing for a contact without a name.
[[nodiscard]] std::optional<ContactMatch> contactMatch(const Contact &contact);

// The contacts whose name matches the query (trimmed; at least two characters), as matches, in
// the address book's order, without repeats of the same name and best handle, at most `limit`.
// Nothing without access or when the address book cannot be read.
[[nodiscard]] QList<ContactMatch> searchContacts(const ContactsSource &source, const QString &query, int limit);

} // namespace ContactSearch
} // namespace zarvo
