#pragma once

#include "conversations/ContactNameResolver.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// How a listed conversation is titled from the chat's own name, the contact name of its handle
// and its participants.
namespace ConversationTitlePolicy {

// Runs of white space and line breaks become one space, leading and trailing ones vanish; an
// absent or blank name is absent.
[[nodiscard]] std::optional<QString> cleanDisplayName(const std::optional<QString> &name);

// The pieces between white space, "-" and "_", empty pieces dropped ("Mary-Jane Smith": 3).
[[nodiscard]] QStringList nameParts(const QString &name);

// Whether the contact's name is a fuller form of the chat's own name: it has more parts and,
// folded for case and diacritics, begins with the chat name and a space or shares its first part.
[[nodiscard]] bool shouldPreferResolvedName(const QString &chatName, const QString &resolvedName);

// The cleaned chat name, replaced by the cleaned contact name when that is a fuller form of it;
// without a chat name the contact name, else `fallback` unchanged.
[[nodiscard]] QString preferredDisplayTitle(const std::optional<QString> &chatName,
    const std::optional<QString> &resolvedName, const QString &fallback);

// The first three participants' labels (a resolved contact's first name, else the handle) joined
// with ", ", then " +N" for the N others.
[[nodiscard]] QString groupTitle(const QStringList &participants, const ContactNameResolver &resolver);

} // namespace ConversationTitlePolicy
} // namespace zarvo
