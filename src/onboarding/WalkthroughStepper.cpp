/*
 * Derives the setup walkthrough's steps, position, texts and gating from a handful of plain
 * fields. The step list is built anew on each read, and position() fits the requested index to it,
 * so switching a transport off cannot leave the current step out of range.
 */
#include "onboarding/WalkthroughStepper.h"

#include "platform/PlatformWording.h"

#include <algorithm>

namespace zarvo {

QList<WalkthroughStepper::Step> WalkthroughStepper::steps() const
{
    // This unconditional first entry keeps the list from being empty, which position() needs: the
    // upper bound of its clamp would otherwise be -1, below the lower one.
    QList<Step> list { Step::installHealth() };
    if (imessageEnabled)
        list << Step::test(Platform::IMessage);
    if (whatsappEnabled)
        list << Step::test(Platform::WhatsApp);
    return list;
}

int WalkthroughStepper::position() const
{
    // With one transport enabled there are two steps, so index 5 reads as 1 and -1 as 0;
    // currentStepIndex itself stays unchanged.
    return std::clamp(currentStepIndex, 0, int(steps().size()) - 1);
}

WalkthroughStepper::Step WalkthroughStepper::currentStep() const
{
    return steps().at(position());
}

ChatDbAccessState WalkthroughStepper::effectiveChatDbAccess() const
{
    return clientChatDbAccess.value_or(chatDbAccess);
}

bool WalkthroughStepper::canAdvance() const
{
    // Only permissionDenied blocks; notFound and unknown let the user go on.
    const bool blocked = currentStep().kind == Step::Kind::installHealth && imessageEnabled
        && (imessageDaemonDown || effectiveChatDbAccess() == ChatDbAccessState::permissionDenied);
    return !blocked;
}

bool WalkthroughStepper::allVerifiedOrSkipped() const
{
    // Comparing the optional with true treats both empty and false as not verified.
    const bool imessageDone = !imessageEnabled
        || (imessageVerified == true && effectiveChatDbAccess() != ChatDbAccessState::permissionDenied
            && !imessageDaemonDown);
    const bool whatsappDone = !whatsappEnabled || whatsappVerified == true;
    return imessageDone && whatsappDone;
}

QString WalkthroughStepper::title(const Step &step)
{
    if (step.kind == Step::Kind::installHealth)
        return QStringLiteral("Check the install");
    return QStringLiteral("Test ") + displayName(step.transport);
}

QString WalkthroughStepper::subtitle(const Step &step)
{
    if (step.kind == Step::Kind::installHealth)
        return PlatformWording::flaggedChecksRunAutomaticallyCaption();
    return QStringLiteral("Send a test prompt to Claude — we'll watch for the MCP call and confirm it landed.");
}

QString WalkthroughStepper::announcement() const
{
    return QStringLiteral("Step %1 of %2: %3").arg(position() + 1).arg(steps().size()).arg(title(currentStep()));
}

} // namespace zarvo
