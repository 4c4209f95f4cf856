#pragma once

#include "models/Draft.h"
#include "models/Platform.h"

#include <QList>
#include <QString>

namespace zarvo {

// The staged drafts of one conversation. Holds at least one draft, and all its drafts share
// one thread key.
struct DraftThread {
    // The thread key shared by all its drafts.
    QString id;
    // The platform of the thread's last draft (iMessage when that draft has none).
    Platform platform = Platform::IMessage;
    // The recipient's display name, from the thread's last draft.
    QString displayName;
    // The recipient's handle; empty for group drafts and drafts that carry a recipient name.
    QString subtitle;
    // Oldest first.
    QList<Draft> drafts;

    // The conversation key of one draft: the platform word ("whatsapp", else "imessage"), "|",
    // and the chat row id it replies into when it has one, else its recipient handle in lower
    // case (nothing trimmed or removed).
    [[nodiscard]] static QString threadKey(const Draft &draft);
};

} // namespace zarvo
