/*
 * Pins, character for character, the sentences an RPCError gives to a person and to a developer,
 * and which kinds count as the service being unavailable. Two tables walk the service's numeric
 * codes and the transport kinds, asking for each message in both the Draft and the Reaction
 * context. The next test covers the published reason, which is shared state: publish() sets it,
 * userFacingMessage() picks it up, and it has to be cleared again afterwards. The last table
 * checks how such a reason is chosen from the supervisor's status, its last error and whether the
 * program was found.
 */
#include "whatsapp/RPCError.h"
#include "whatsapp/WhatsAppServiceAvailability.h"

#include <gtest/gtest.h>

using namespace zarvo::WhatsAppRPCClient;
using Ctx = RPCError::SendContext;

namespace {

TEST(RPCErrorTexts, ServiceCodesGiveTheirSentenceInEachContext)
{
    // The draft text serves twice: it is also what localizedDescription() must return, since that
    // call is given no context.
    struct Case {
        int code;
        const char *draft;
        const char *reaction;
    };
    // Rows with two equal columns have a sentence that doesn't depend on what was being sent.
    // -32028 is the one row that passes the service's own message through. -32601 and 0 share a
    // general "Try again." sentence, which lacks the "Check WhatsApp" hint that -32025 gives.
    const Case cases[] = {
        { -32029, "That message is no longer available.",
            "That message is no longer available to react to." },
        { -32028, "exactly what the service said", "exactly what the service said" },
        { -32027, "WhatsApp settings need attention. Open Settings and try again.",
            "WhatsApp settings need attention. Open Settings and try again." },
        { -32026, "This draft no longer exists.", "This draft no longer exists." },
        { -32025, "WhatsApp couldn't send this draft. Check WhatsApp and try again.",
            "WhatsApp couldn't add that reaction. Check WhatsApp and try again." },
        { -32024, "Today's WhatsApp send limit has been reached.",
            "Today's WhatsApp send limit has been reached, so the reaction wasn't sent." },
        { -32023, "You've sent several messages quickly. Try again in a minute.",
            "You've sent a lot at once. Try the reaction again in a minute." },
        { -32022, "Zarvo is spacing out sends. Try again in a moment.",
            "Zarvo is spacing out sends. Try the reaction again in a moment." },
        { -32021, "This draft is still getting ready. Try again in a few seconds.",
            "This draft is still getting ready. Try again in a few seconds." },
        { -32020, "Approve this draft before sending.", "Approve this draft before sending." },
        { -32010, "WhatsApp is not connected. Open Settings to reconnect.",
            "WhatsApp is not connected. Open Settings to reconnect." },
        { -32601, "WhatsApp couldn't send this draft. Try again.",
            "WhatsApp couldn't add that reaction. Try again." },
        { 0, "WhatsApp couldn't send this draft. Try again.",
            "WhatsApp couldn't add that reaction. Try again." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Each row carries the same service message, so a code that let it through by mistake
        // would show this text instead of its fixed sentence and fail the comparison.
        const RPCError error = RPCError::rpcError(c.code, QStringLiteral("exactly what the service said"));
        EXPECT_EQ(error.userFacingMessage(Ctx::Draft), QString::fromUtf8(c.draft));
        EXPECT_EQ(error.userFacingMessage(Ctx::Reaction), QString::fromUtf8(c.reaction));
        EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.draft));
        // A numeric code means some service did answer, so not even -32010, where WhatsApp itself
        // is offline, counts as the service being unavailable.
        EXPECT_FALSE(error.isServiceUnavailable());
    }
}

TEST(RPCErrorTexts, TransportKindsGiveTheirSentenceAndDeveloperText)
{
    // There is one user text per row because both contexts must give the same sentence here. The
    // developer text is checked on its own through description().
    struct Case {
        RPCError error;
        bool unavailable;
        const char *user;
        const char *developer;
    };
    // Socket, read and invalid-response errors all show this one sentence; only their developer
    // texts tell them apart.
    const char *talk = "Zarvo couldn't talk to WhatsApp. Try reconnecting WhatsApp in Settings.";
    // On Linux 111 is ECONNREFUSED, and the developer text spells out both the number and the
    // system's wording for it. timeout() without an argument reports 10s, so that is its default.
    // For daemonNotInstalled and daemonNotRunning the two texts are the same, while a rejected
    // peer gives the developer a different explanation from the one the person sees.
    const Case cases[] = {
        { RPCError::socketError(111, QStringLiteral("connect()")), false, talk,
            "socket connect() failed: errno 111 (Connection refused)" },
        { RPCError::readError(QStringLiteral("bad json")), false, talk,
            "read from daemon socket failed: bad json" },
        { RPCError::invalidResponse(QStringLiteral("response had neither `result` nor `error`")), false, talk,
            "daemon returned a frame that's not valid JSON-RPC 2.0: response had neither `result` nor "
            "`error`" },
        { RPCError::rpcError(-32010, QStringLiteral("offline")), false,
            "WhatsApp is not connected. Open Settings to reconnect.", "daemon RPC error -32010: offline" },
        { RPCError::daemonNotInstalled(), true,
            "WhatsApp isn't running yet. Open Settings and toggle WhatsApp on.",
            "WhatsApp isn't running yet. Open Settings and toggle WhatsApp on." },
        { RPCError::daemonNotRunning(), true,
            "WhatsApp lost its connection. Try toggling WhatsApp off and back on in Settings.",
            "WhatsApp lost its connection. Try toggling WhatsApp off and back on in Settings." },
        { RPCError::peerAuthRejected(), true,
            "WhatsApp rejected the app connection. Restart Zarvo and try again.",
            "Zarvo was rebuilt or re-signed since WhatsApp was last connected. Reinstall the app or contact "
            "support." },
        { RPCError::timeout(), true, "WhatsApp took too long to respond. Try again in a moment.",
            "WhatsApp daemon did not respond within 10s" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.error.kind).toStdString());
        EXPECT_EQ(c.error.isServiceUnavailable(), c.unavailable);
        EXPECT_EQ(c.error.userFacingMessage(Ctx::Draft), QString::fromUtf8(c.user));
        EXPECT_EQ(c.error.userFacingMessage(Ctx::Reaction), QString::fromUtf8(c.user));
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.developer));
    }
}

} // namespace

namespace zarvo::WhatsAppRPCClient {
namespace {

// When the supervisor knows why no service answers, a send says that instead of the generic
// sentences that ask to turn on a WhatsApp that may well be on.
TEST(RPCErrorTexts, ANoServiceSendCarriesTheSupervisorsReasonWhileOneIsPublished)
{
    // The reason is published before any error is made, and nothing hands it to the errors below:
    // userFacingMessage() finds it by itself, in either context.
    WhatsAppServiceAvailability::publish(QStringLiteral("the service isn't installed"));
    for (const RPCError &error : { RPCError::daemonNotInstalled(), RPCError::daemonNotRunning() }) {
        EXPECT_EQ(error.userFacingMessage(RPCError::SendContext::Draft), QStringLiteral("the service isn't installed"));
        EXPECT_EQ(
            error.userFacingMessage(RPCError::SendContext::Reaction), QStringLiteral("the service isn't installed"));
    }
    // A timeout also counts as unavailable, but it isn't one of the two no-service kinds, so a
    // published reason must not replace its sentence.
    EXPECT_EQ(RPCError::timeout(10).userFacingMessage(RPCError::SendContext::Draft),
        QStringLiteral("WhatsApp took too long to respond. Try again in a moment."));
    // Publishing an empty value withdraws the reason and brings the generic sentence back. Without
    // this step the reason would still be set for tests that run later in the same process.
    WhatsAppServiceAvailability::publish({});
    EXPECT_EQ(RPCError::daemonNotInstalled().userFacingMessage(RPCError::SendContext::Draft),
        QStringLiteral("WhatsApp isn't running yet. Open Settings and toggle WhatsApp on."));
}

TEST(WhatsAppServiceAvailability, OnlyAFailedStartHasAReason)
{
    namespace A = WhatsAppServiceAvailability;
    const std::optional<QString> none;
    // Used both as the last error and as the expected reason in the kill switch row, which shows
    // that the text comes through unchanged.
    const QString refused = QStringLiteral("WhatsApp is disabled by the developer (kill switch active).");
    struct Case {
        const char *name;
        DaemonStatus status;
        std::optional<QString> lastError;
        bool executableFound;
        QString expected;
    };
    // A last error alone is not enough: "old" while running and "x" while backing off both give an
    // empty reason. When idle, the error's text is replaced by a fixed one, kServiceMissing if the
    // program wasn't found and kDidNotStart if it was. When stopped or crash looping, the error
    // itself is the reason, and a stop without an error has none.
    const Case cases[] = {
        { "never started", DaemonStatus::idle(), none, true, {} },
        { "running", DaemonStatus::running(7), QStringLiteral("old"), true, {} },
        { "backing off to try again", DaemonStatus::backingOff(2, 1), QStringLiteral("x"), true, {} },
        { "no program", DaemonStatus::idle(), QStringLiteral("could not locate pelta-drafts-daemon binary"), false,
            A::kServiceMissing },
        { "the process did not start", DaemonStatus::idle(), QStringLiteral("proc.run() failed"), true,
            A::kDidNotStart },
        { "kill switch", DaemonStatus::stopped(), refused, true, refused },
        { "crash loop", DaemonStatus::crashLooping(5), QStringLiteral("crashed 5 times"), true,
            QStringLiteral("crashed 5 times") },
        { "stopped on request", DaemonStatus::stopped(), none, true, {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(A::notRunningReason(c.status, c.lastError, c.executableFound), c.expected) << c.name;
}

} // namespace
} // namespace zarvo::WhatsAppRPCClient
