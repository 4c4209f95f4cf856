/*
 * Checks the sentence a user reads after a failed send, built from the raw error text and the
 * platform. Two tables feed SendErrorCopy::user and compare its result word for word: the first
 * holds plain errors, where the order of the rules decides, and the second holds errors that carry
 * a warning about unclear delivery, which must survive the rewrite. The rows share nothing but
 * constant strings, so their order in a table does not matter.
 */
#include "drafts/SendErrorCopy.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Expected when there is no text to work from: a missing error, an empty one, or one made of
// whitespace.
const QString kTryAgain = "Couldn't send. Please try again.";
// Has no iMessage twin, because the disconnection rule applies to WhatsApp alone.
const QString kWhatsAppDisconnected = "WhatsApp is disconnected. Reconnect it in Settings, then try again.";
const QString kIMessageNotRunning
    = "The iMessage sender isn't running. Restart it in Settings, then try again.";
const QString kWhatsAppNotRunning
    = "The WhatsApp sender isn't running. Restart it in Settings, then try again.";
const QString kIMessagePermission
    = "Zarvo doesn't have permission to send iMessage. Check Settings, then try again.";
const QString kWhatsAppPermission
    = "Zarvo doesn't have permission to send WhatsApp. Check Settings, then try again.";
// A plain network error gives both sentences of the constant; with the unclear-delivery warning
// behind it, only the first one stays.
const QString kIMessageNetwork = "Network problem reaching iMessage. Check your connection and try again.";
const QString kWhatsAppNetwork = "Network problem reaching WhatsApp. Check your connection and try again.";

struct Case {
    // A missing error and an empty string are distinct inputs, and the table covers both.
    std::optional<QString> error;
    Platform platform;
    QString sentence;
};

TEST(SendErrorCopy, PicksTheFirstMatchingRule)
{
    // Rows that fit two rules pin the order: "network down; permission denied" has a network word
    // and a permission word and must give the permission sentence. Rows such as "request TIMED
    // OUT" need matching that ignores case. Text that fits no rule comes back trimmed but
    // otherwise unchanged, as the -1728 row shows.
    const Case cases[] = {
        { std::nullopt, Platform::IMessage, kTryAgain },
        { QString(), Platform::WhatsApp, kTryAgain },
        { " \n\t ", Platform::IMessage, kTryAgain },
        // Disconnection words mean "disconnected" only for WhatsApp; for iMessage rule 3 takes them.
        { "device was Logged Out", Platform::WhatsApp, kWhatsAppDisconnected },
        { "device was logged out", Platform::IMessage, kIMessageNotRunning },
        { "phone unpaired", Platform::WhatsApp, kWhatsAppDisconnected },
        { "not paired", Platform::WhatsApp, kWhatsAppDisconnected },
        { "socket disconnected", Platform::WhatsApp, kWhatsAppDisconnected },
        { "The WhatsApp daemon is not running", Platform::WhatsApp, kWhatsAppNotRunning },
        { "connect: ECONNREFUSED", Platform::WhatsApp, kWhatsAppNotRunning },
        { "Connection refused", Platform::IMessage, kIMessageNotRunning },
        { "could not connect to the service", Platform::WhatsApp, kWhatsAppNotRunning },
        { "osascript spawn failed: No such file or directory", Platform::IMessage, kIMessageNotRunning },
        // Rule 3 wins over rule 4 and 5 when both would match.
        { "daemon timed out: permission denied", Platform::WhatsApp, kWhatsAppNotRunning },
        { "execution error: Not authorized to send Apple events to Messages. (-1743)", Platform::IMessage,
            kIMessagePermission },
        { "Permission denied", Platform::WhatsApp, kWhatsAppPermission },
        { "needs Full Disk Access", Platform::IMessage, kIMessagePermission },
        { "request TIMED OUT", Platform::IMessage, kIMessageNetwork },
        { "timeout", Platform::WhatsApp, kWhatsAppNetwork },
        { "host unreachable", Platform::IMessage, kIMessageNetwork },
        { "device offline", Platform::WhatsApp, kWhatsAppNetwork },
        { "No Internet", Platform::IMessage, kIMessageNetwork },
        { "network down; permission denied", Platform::IMessage, kIMessagePermission },
        { "  ERROR: chat send=Can't get chat id (errNum=-1728)\n", Platform::IMessage,
            "ERROR: chat send=Can't get chat id (errNum=-1728)" },
        { "This draft sends from another computer. Approve it there, or on your phone, and that computer "
          "will deliver it.",
            Platform::IMessage,
            "This draft sends from another computer. Approve it there, or on your phone, and that computer "
            "will deliver it." },
        { "Zarvo could not record duplicate-send protection, so nothing was sent.", Platform::IMessage,
            "Zarvo could not record duplicate-send protection, so nothing was sent." },
    };
    for (const auto &c : cases) {
        // The rows have no names, so the raw error text identifies the failing one; value_or
        // supplies a label where the error is missing.
        SCOPED_TRACE(c.error.value_or("<none>").toStdString());
        EXPECT_EQ(SendErrorCopy::user(c.error, c.platform), c.sentence);
    }
}

// A failure whose delivery is unclear keeps its warning not to send again, also when the transport
// text before it is rewritten; the rewritten sentence then drops its advice to try again.
TEST(SendErrorCopy, KeepsTheUnclearDeliveryWarningWhenItRewritesTheTransportText)
{
    // Used in both the input and the expected text, so a changed, shortened or doubled warning
    // fails the comparison.
    const QString warning
        = "Zarvo cannot safely retry attachment:1 because its delivery status is unclear. "
          "Check the conversation, then discard this draft and restage only what is missing.";
    // In the first row "Request timed out" fits the network rule. The usual sentence would go on
    // to say "try again", which contradicts the warning, so the expected text is "Network problem
    // reaching iMessage.", one space, then the warning.
    const Case cases[] = {
        { "ERROR: chat send=Request timed out (errNum=-1712) " + warning, Platform::IMessage,
            "Network problem reaching iMessage. " + warning },
        { "execution error: Not authorized to send Apple events to Messages. (-1743) " + warning,
            Platform::IMessage, "Zarvo doesn't have permission to send iMessage. " + warning },
        { "osascript spawn failed: No such file or directory " + warning, Platform::IMessage,
            "The iMessage sender isn't running. " + warning },
        // Nothing to rewrite: the text comes back whole, trimmed.
        { "  ERROR: chat send=Can't get chat id (errNum=-1728) " + warning + "\n", Platform::IMessage,
            "ERROR: chat send=Can't get chat id (errNum=-1728) " + warning },
        { "The send failed. " + warning, Platform::IMessage, "The send failed. " + warning },
        { warning, Platform::IMessage, warning },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error.value_or("<none>").toStdString());
        EXPECT_EQ(SendErrorCopy::user(c.error, c.platform), c.sentence);
    }
}

} // namespace
