/*
 * Pins down the rules of WalkthroughStepper, which works out its steps, position and verdicts from
 * plain public fields. Each test sets those fields on a new stepper and asks for the result,
 * mostly from a table of cases, so no services or event loop are needed. The tables also fix which
 * input wins when two disagree.
 */
#include "onboarding/WalkthroughStepper.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Step = WalkthroughStepper::Step;
using Access = ChatDbAccessState;

TEST(WalkthroughStepper, StepsFollowTheEnabledTransports)
{
    struct Case {
        bool imessage;
        bool whatsapp;
        QList<Step> steps;
    };
    // The install step is there even with both transports off, and iMessage comes before WhatsApp;
    // whole lists are compared, so the order matters.
    const Case cases[] = {
        { false, false, { Step::installHealth() } },
        { true, false, { Step::installHealth(), Step::test(Platform::IMessage) } },
        { false, true, { Step::installHealth(), Step::test(Platform::WhatsApp) } },
        { true, true, { Step::installHealth(), Step::test(Platform::IMessage), Step::test(Platform::WhatsApp) } },
    };
    for (const Case &c : cases) {
        WalkthroughStepper stepper;
        stepper.imessageEnabled = c.imessage;
        stepper.whatsappEnabled = c.whatsapp;
        EXPECT_EQ(stepper.steps(), c.steps);
    }
}

TEST(WalkthroughStepper, ThePositionIsAlwaysClamped)
{
    WalkthroughStepper stepper;
    stepper.imessageEnabled = true;
    // One enabled transport gives two steps, so the valid indexes are 0 and 1: a request for -3
    // ends at 0 and one for 7 at 1.
    for (const auto &[requested, position] : { std::pair { -3, 0 }, { 0, 0 }, { 1, 1 }, { 7, 1 } }) {
        stepper.currentStepIndex = requested;
        EXPECT_EQ(stepper.position(), position) << requested;
    }
    stepper.currentStepIndex = 9;
    // The field holds 9, yet the step and the text follow the clamped index 1; the announcement
    // counts from one, hence "Step 2 of 2".
    EXPECT_EQ(stepper.currentStep(), Step::test(Platform::IMessage));
    EXPECT_EQ(stepper.announcement(), QStringLiteral("Step 2 of 2: Test iMessage"));
}

TEST(WalkthroughStepper, OnlyAFlaggedInstallStepHoldsBackNext)
{
    struct Case {
        const char *name;
        bool imessage;
        int index;
        bool daemonDown;
        Access probe;
        std::optional<Access> reported;
        bool canAdvance;
    };
    // A reported access replaces the probe in both directions, and of the access values only
    // permissionDenied blocks; notFound and unknown let the user go on. With iMessage off, or at
    // index 1, a stopped service and a denied probe no longer matter.
    const Case cases[] = {
        { "all well", true, 0, false, Access::ok, {}, true },
        { "service down", true, 0, true, Access::ok, {}, false },
        { "access denied", true, 0, false, Access::permissionDenied, {}, false },
        { "reported denial wins over the probe", true, 0, false, Access::ok, Access::permissionDenied, false },
        { "reported access wins over a denied probe", true, 0, false, Access::permissionDenied, Access::ok, true },
        { "no database never blocks", true, 0, false, Access::notFound, {}, true },
        { "unknown never blocks", true, 0, false, Access::unknown, {}, true },
        { "iMessage off", false, 0, true, Access::permissionDenied, {}, true },
        { "a test step", true, 1, true, Access::permissionDenied, {}, true },
    };
    for (const Case &c : cases) {
        WalkthroughStepper stepper;
        stepper.imessageEnabled = c.imessage;
        stepper.whatsappEnabled = true;
        stepper.currentStepIndex = c.index;
        stepper.imessageDaemonDown = c.daemonDown;
        stepper.chatDbAccess = c.probe;
        stepper.clientChatDbAccess = c.reported;
        EXPECT_EQ(stepper.canAdvance(), c.canAdvance) << c.name;
    }
}

TEST(WalkthroughStepper, AllSetNeedsEveryEnabledTransportVerified)
{
    struct Case {
        const char *name;
        bool imessage;
        bool whatsapp;
        std::optional<bool> imessageVerified;
        std::optional<bool> whatsappVerified;
        bool daemonDown;
        std::optional<Access> reported;
        bool done;
    };
    // An enabled transport counts only when its flag holds true; empty and false both mean not
    // yet. iMessage also needs its service up and no reported denial, so a verified transport can
    // still leave the result false. With both off the result is true even though the service is
    // down and access is denied.
    const Case cases[] = {
        { "both off", false, false, {}, {}, true, Access::permissionDenied, true },
        { "iMessage waiting", true, false, {}, {}, false, {}, false },
        { "iMessage verified", true, false, true, {}, false, {}, true },
        { "iMessage verified, service down", true, false, true, {}, true, {}, false },
        { "iMessage verified, access denied", true, false, true, {}, false, Access::permissionDenied, false },
        { "WhatsApp not seen", false, true, {}, false, false, {}, false },
        { "WhatsApp verified", false, true, {}, true, false, {}, true },
        { "both verified", true, true, true, true, false, Access::ok, true },
        { "one of two", true, true, true, {}, false, Access::ok, false },
    };
    for (const Case &c : cases) {
        WalkthroughStepper stepper;
        stepper.imessageEnabled = c.imessage;
        stepper.whatsappEnabled = c.whatsapp;
        stepper.imessageVerified = c.imessageVerified;
        stepper.whatsappVerified = c.whatsappVerified;
        stepper.imessageDaemonDown = c.daemonDown;
        stepper.clientChatDbAccess = c.reported;
        EXPECT_EQ(stepper.allVerifiedOrSkipped(), c.done) << c.name;
    }
}

} // namespace
} // namespace zarvo
