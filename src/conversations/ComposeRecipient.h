#pragma once

#include "models/ContextMessage.h"
#include "models/Platform.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// Whom a transcript load or a new draft is for.
struct ComposeRecipient {
    // By origin: "recent-<thread id>" for a listed conversation, "active-<draft thread id>" for
    // a conversation with staged drafts, "contact-<best handle>|<name>" for a picked contact,
    // "manual-<typed handle, trimmed and lower-cased>" for a typed handle.
    QString id;
    QString title;
    QString subtitle;
    // Phone number, e-mail, WhatsApp id or chat identifier.
    QString handle;
    // The person's name when one is known apart from the handle.
    std::optional<QString> name;
    // None while the platform is not decided (a typed handle or a picked contact).
    std::optional<Platform> platform;
    std::optional<qint64> threadID;
    // Transcript messages already known for the recipient.
    std::optional<QList<ContextMessage>> contextMessages;

    // Only a WhatsApp recipient whose handle is a group id; without a platform, never.
    [[nodiscard]] bool isGroupConversation() const;

    bool operator==(const ComposeRecipient &) const = default;
};

// Consistent with equality (messages are hashed by their transcript identity).
size_t qHash(const ComposeRecipient &recipient, size_t seed = 0);

} // namespace zarvo
