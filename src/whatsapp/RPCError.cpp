/*
 * Builds the errors of calls to the WhatsApp daemon and turns them into text. The factories go
 * through make, which sets the kind, and then fill in just the fields that kind uses; the text
 * functions switch on the kind before reading those fields. description gives the more technical
 * wording, with the errno, code or detail, while userFacingMessage gives advice fitted to the send
 * context and lets a reason published for the service's absence take precedence.
 */
#include "whatsapp/RPCError.h"

#include "whatsapp/WhatsAppServiceAvailability.h"

#include <cstring>

namespace zarvo::WhatsAppRPCClient {

namespace {
RPCError make(RPCError::Kind kind)
{
    RPCError error;
    error.kind = kind;
    return error;
}

// Shared by description and userFacingMessage, so both give the same text for these two kinds
// unless a published reason replaces it in the latter.
const QString kNotInstalled
    = QStringLiteral("WhatsApp isn't running yet. Open Settings and toggle WhatsApp on.");
const QString kNotRunning
    = QStringLiteral("WhatsApp lost its connection. Try toggling WhatsApp off and back on in Settings.");
} // namespace

// The errno value comes in as an argument because the global one can be overwritten by the next
// library call; capture it straight after the failing call.
RPCError RPCError::socketError(int errnoValue, QString op)
{
    RPCError error = make(Kind::SocketError);
    error.errnoValue = errnoValue;
    error.op = std::move(op);
    return error;
}

RPCError RPCError::readError(QString detail)
{
    RPCError error = make(Kind::ReadError);
    error.detail = std::move(detail);
    return error;
}

RPCError RPCError::invalidResponse(QString detail)
{
    RPCError error = make(Kind::InvalidResponse);
    error.detail = std::move(detail);
    return error;
}

RPCError RPCError::rpcError(int code, QString message)
{
    RPCError error = make(Kind::RpcError);
    error.code = code;
    error.message = std::move(message);
    return error;
}

RPCError RPCError::daemonNotInstalled()
{
    return make(Kind::DaemonNotInstalled);
}
RPCError RPCError::daemonNotRunning()
{
    return make(Kind::DaemonNotRunning);
}
RPCError RPCError::peerAuthRejected()
{
    return make(Kind::PeerAuthRejected);
}

RPCError RPCError::timeout(int seconds)
{
    RPCError error = make(Kind::Timeout);
    error.timeoutSeconds = seconds;
    return error;
}

// Groups the kinds that mean no usable service, as opposed to a failed exchange (socket, read,
// invalid response) or an error the daemon itself returned. A timeout counts too, so true does not
// prove that the daemon never received the request.
bool RPCError::isServiceUnavailable() const
{
    return kind == Kind::DaemonNotInstalled || kind == Kind::DaemonNotRunning
        || kind == Kind::PeerAuthRejected || kind == Kind::Timeout;
}

QString RPCError::description() const
{
    switch (kind) {
    case Kind::SocketError:
        return QStringLiteral("socket %1 failed: errno %2 (%3)")
            .arg(op)
            .arg(errnoValue)
            .arg(QString::fromLocal8Bit(std::strerror(errnoValue)));
    case Kind::ReadError:
        return QStringLiteral("read from daemon socket failed: ") + detail;
    case Kind::InvalidResponse:
        return QStringLiteral("daemon returned a frame that's not valid JSON-RPC 2.0: ") + detail;
    case Kind::RpcError:
        // The message goes in last, so a "%1" inside the daemon's own text is left as it is and
        // not taken for a placeholder.
        return QStringLiteral("daemon RPC error %1: %2").arg(code).arg(message);
    case Kind::DaemonNotInstalled:
        return kNotInstalled;
    case Kind::DaemonNotRunning:
        return kNotRunning;
    case Kind::PeerAuthRejected:
        return QStringLiteral("Zarvo was rebuilt or re-signed since WhatsApp was last connected. Reinstall "
                              "the app or contact support.");
    case Kind::Timeout:
        return QStringLiteral("WhatsApp daemon did not respond within %1s").arg(timeoutSeconds);
    }
    return {};
}

// Works in three steps: a published reason for the two daemon-absent kinds, then a fixed text by
// kind, then, for RpcError, a text by the daemon's code. The context changes the wording of some
// codes; it has no effect on the texts chosen by kind.
QString RPCError::userFacingMessage(SendContext context) const
{
    const bool reaction = context == SendContext::Reaction;
    // No service answered: when the supervisor knows why, that is what the user needs to hear.
    if (kind == Kind::DaemonNotInstalled || kind == Kind::DaemonNotRunning) {
        // An empty reason means none was published, and the fixed texts below are used instead.
        if (const QString reason = WhatsAppServiceAvailability::published(); !reason.isEmpty())
            return reason;
    }
    switch (kind) {
    case Kind::SocketError:
    case Kind::ReadError:
    case Kind::InvalidResponse:
        return QStringLiteral("Zarvo couldn't talk to WhatsApp. Try reconnecting WhatsApp in Settings.");
    case Kind::DaemonNotInstalled:
        return kNotInstalled;
    case Kind::DaemonNotRunning:
        return kNotRunning;
    case Kind::PeerAuthRejected:
        return QStringLiteral("WhatsApp rejected the app connection. Restart Zarvo and try again.");
    case Kind::Timeout:
        return QStringLiteral("WhatsApp took too long to respond. Try again in a moment.");
    // The one kind that leaves this switch without returning, because its text depends on the code
    // examined next.
    case Kind::RpcError:
        break;
    }
    switch (code) {
    case -32029:
        return reaction ? QStringLiteral("That message is no longer available to react to.")
                        : QStringLiteral("That message is no longer available.");
    case -32028:
        // The daemon's message is shown to the user word for word, so for this code its wording,
        // language and possible emptiness are the daemon's.
        return message;
    case -32027:
        return QStringLiteral("WhatsApp settings need attention. Open Settings and try again.");
    case -32026:
        return QStringLiteral("This draft no longer exists.");
    case -32025:
        return reaction ? QStringLiteral("WhatsApp couldn't add that reaction. Check WhatsApp and try again.")
                        : QStringLiteral("WhatsApp couldn't send this draft. Check WhatsApp and try again.");
    case -32024:
        return reaction
            ? QStringLiteral("Today's WhatsApp send limit has been reached, so the reaction wasn't sent.")
            : QStringLiteral("Today's WhatsApp send limit has been reached.");
    case -32023:
        return reaction ? QStringLiteral("You've sent a lot at once. Try the reaction again in a minute.")
                        : QStringLiteral("You've sent several messages quickly. Try again in a minute.");
    case -32022:
        return reaction ? QStringLiteral("Zarvo is spacing out sends. Try the reaction again in a moment.")
                        : QStringLiteral("Zarvo is spacing out sends. Try again in a moment.");
    case -32021:
        return QStringLiteral("This draft is still getting ready. Try again in a few seconds.");
    case -32020:
        return QStringLiteral("Approve this draft before sending.");
    case -32010:
        return QStringLiteral("WhatsApp is not connected. Open Settings to reconnect.");
    // Codes without their own case end here, including JSON-RPC's standard ones: -32601 (method
    // not found) with a Reaction context gives the "couldn't add that reaction" text. The daemon's
    // message is not shown; description still carries it.
    default:
        return reaction ? QStringLiteral("WhatsApp couldn't add that reaction. Try again.")
                        : QStringLiteral("WhatsApp couldn't send this draft. Try again.");
    }
}

QString toString(RPCError::Kind kind)
{
    switch (kind) {
    case RPCError::Kind::SocketError:
        return QStringLiteral("socketError");
    case RPCError::Kind::ReadError:
        return QStringLiteral("readError");
    case RPCError::Kind::InvalidResponse:
        return QStringLiteral("invalidResponse");
    case RPCError::Kind::RpcError:
        return QStringLiteral("rpcError");
    case RPCError::Kind::DaemonNotInstalled:
        return QStringLiteral("daemonNotInstalled");
    case RPCError::Kind::DaemonNotRunning:
        return QStringLiteral("daemonNotRunning");
    case RPCError::Kind::PeerAuthRejected:
        return QStringLiteral("peerAuthRejected");
    case RPCError::Kind::Timeout:
        return QStringLiteral("timeout");
    }
    // Reached just for a value outside the enumeration, which gives a null string. With no default
    // case above, compilers that check enum switches can warn when a new kind is left out.
    return {};
}

} // namespace zarvo::WhatsAppRPCClient
