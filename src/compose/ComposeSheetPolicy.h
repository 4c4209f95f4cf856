#pragma once

#include "conversations/ComposeRecipient.h"
#include "conversations/DraftThread.h"
#include "drafts/ComposerAutosavePolicy.h"
#include "models/Draft.h"
#include "models/Platform.h"
#include "services/ContactMatch.h"

#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// The compose sheet's decisions about recipients, WhatsApp ids and the autosave draft.
namespace ComposeSheetPolicy {

// With an at sign: also a dot and more than four characters. Otherwise seven or more numeric
// characters (of any script), whatever else the text holds.
[[nodiscard]] bool looksLikeHandle(const QString &text);

// The recipient typed into the search field: id "manual-" + the trimmed text in lower case,
// the trimmed text as title and handle, subtitle "Typed recipient". None unless it looks like a
// handle.
[[nodiscard]] std::optional<ComposeRecipient> manualRecipient(const QString &query);

// A conversation with staged drafts: id "active-" + the thread id, handle, name and chat id
// from its newest draft, its drafts' context (none when empty).
[[nodiscard]] ComposeRecipient activeRecipient(const DraftThread &thread);

// A picked contact: id "contact-<best handle>|<name>"; none without a best handle.
[[nodiscard]] std::optional<ComposeRecipient> contactRecipient(const ContactMatch &match);

// A handle as a WhatsApp id: a user, group or "@lid" id unchanged; an address with any other
// at sign none; otherwise its numeric characters (ten get a leading "1", nine or fewer give
// none) with the user-id suffix.
[[nodiscard]] std::optional<QString> whatsappJID(const QString &handle);

// Where a recipient's unfinished text is kept: its platform (its own, else the chosen one) and
// handle (a WhatsApp id for WhatsApp, none when the handle cannot be one).
struct AutosaveTarget {
    Platform platform = Platform::IMessage;
    QString handle;
    bool operator==(const AutosaveTarget &) const = default;
};
[[nodiscard]] std::optional<AutosaveTarget> autosaveTarget(
    const ComposeRecipient &recipient, Platform selectedPlatform);

// The source of the drafts the sheet stages and of autosaved composer text.
inline constexpr const char *kStagedSource = "Zarvo UI";
inline constexpr const char *kAutosaveSource = ComposerAutosavePolicy::kSource;

} // namespace ComposeSheetPolicy
} // namespace zarvo
