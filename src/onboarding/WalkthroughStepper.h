#pragma once

#include "models/Platform.h"
#include "services/ChatDbAccessState.h"

#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// The step model of the setup walkthrough, rebuilt from the walkthrough's state whenever it is
// read: the install check first, then one test step per enabled transport.
struct WalkthroughStepper {
    struct Step {
        enum class Kind { installHealth, test };
        Kind kind = Kind::installHealth;
        Platform transport = Platform::IMessage; // for a test step
        static Step installHealth() { return {}; }
        static Step test(Platform transport) { return { Kind::test, transport }; }
        bool operator==(const Step &other) const
        {
            return kind == other.kind && (kind == Kind::installHealth || transport == other.transport);
        }
    };

    bool imessageEnabled = false;
    bool whatsappEnabled = false;
    int currentStepIndex = 0;
    ChatDbAccessState chatDbAccess = ChatDbAccessState::unknown;
    std::optional<ChatDbAccessState> clientChatDbAccess;
    bool imessageDaemonDown = false;
    std::optional<bool> imessageVerified;
    std::optional<bool> whatsappVerified;

    bool operator==(const WalkthroughStepper &) const = default;

    [[nodiscard]] QList<Step> steps() const;
    // The requested index clamped to the steps.
    [[nodiscard]] int position() const;
    [[nodiscard]] Step currentStep() const;
    // The reported access when there is one, else the application's own probe.
    [[nodiscard]] ChatDbAccessState effectiveChatDbAccess() const;
    // False only on the install step with iMessage on and its service down or access denied.
    [[nodiscard]] bool canAdvance() const;
    // Every enabled transport verified (iMessage also readable, with its service up).
    [[nodiscard]] bool allVerifiedOrSkipped() const;

    // "Check the install", "Test iMessage" or "Test WhatsApp".
    [[nodiscard]] static QString title(const Step &step);
    [[nodiscard]] static QString subtitle(const Step &step);
    // "Step 2 of 3: Test iMessage".
    [[nodiscard]] QString announcement() const;
};

} // namespace zarvo
