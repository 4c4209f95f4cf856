#pragma once

#include "models/ContextMessage.h"
#include "platform/AccessibilityDriver.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace zarvo {

class Scheduler;

// Sends an iMessage reaction by driving the Messages application through the accessibility
// interface: opens the conversation in the background, proves that its window is on screen,
// finds the one bubble with the message's text in the message's direction and performs that
// bubble's reaction action. It never guesses: without exactly one matching bubble in the right
// window nothing is sent. Main thread only.
namespace IMessageTapbackAutomation {

inline constexpr const char *kMessagesBundleIdentifier = "com.apple.MobileSMS";
inline constexpr int kLaunchWaits = 20;
inline constexpr int kSearchAttempts = 24;
inline constexpr qint64 kStepMs = 250;
inline constexpr int kNodeBudget = 8000;
inline constexpr int kAncestorDepth = 3;
inline constexpr int kMinimumTitleDigits = 7;

struct AutomationError {
    enum class Kind {
        UnsupportedEmoji,
        ActionUnavailable,
        ActionFailed,
        UnsupportedGroup,
        MissingBody,
        BadConversationURL,
        AccessibilityPermissionRequired,
        MessagesDidNotLaunch,
        TargetNotVisible,
        AmbiguousTarget,
    };
    AutomationError(Kind k, QString t = {}, int c = 0)
        : kind(k)
        , text(std::move(t))
        , code(c)
    {
    }

    Kind kind = Kind::TargetNotVisible;
    QString text; // the emoji or the action name
    int code = 0; // the interface's error of a rejected action

    [[nodiscard]] QString description() const;
    friend bool operator==(const AutomationError &, const AutomationError &) = default;
};

// The reaction action named by an emoji: the six standard ones by name, any other text trimmed
// as it is; none for blank text.
[[nodiscard]] std::optional<QString> actionName(const QString &emoji);
// "imessage:" and the trimmed handle (percent-encoded when it is not a link as it is).
[[nodiscard]] std::optional<QUrl> conversationURL(const QString &handle);
// Whether a window title names the conversation: the display name or the handle, ignoring
// case, accents and character width, or the same phone number (at least seven digits, one
// ending with the other).
[[nodiscard]] bool conversationTitleMatchesTarget(
    const QString &title, const std::optional<QString> &displayName, const QString &handle);
// The decimal digits of a text (any script), in order.
[[nodiscard]] QString digits(const QString &text);

using Completion = std::function<void(std::optional<AutomationError> error)>;

// Reacts to the message; `done` gets nothing on success, else the reason. It is called once,
// later, never from inside this call, unless `context` is destroyed first.
void sendReaction(AccessibilityDriver &driver, Scheduler &scheduler, QObject *context, const QString &handle,
    const std::optional<QString> &displayName, const ContextMessage &message, const QString &emoji,
    bool isGroupConversation, Completion done);

} // namespace IMessageTapbackAutomation
} // namespace zarvo
