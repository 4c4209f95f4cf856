#pragma once

#include "conversations/MessageSendTarget.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// The progress of a direct send shown by its bubble.
enum class OptimisticDirectMessageState { Sending, Sent, Failed };

// The bubble that stands for a directly sent message until the transcript shows it.
struct OptimisticDirectMessage {
    // A fresh UUID per send, in lower-case text form.
    QString id;
    MessageSendTarget target;
    QString body;
    QDateTime createdAt;
    OptimisticDirectMessageState state = OptimisticDirectMessageState::Sending;
    // The failure text shown under a failed bubble.
    std::optional<QString> errorMessage;

    bool operator==(const OptimisticDirectMessage &) const = default;
};

} // namespace zarvo
