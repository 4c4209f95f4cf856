#pragma once

#include <QString>
#include <optional>

namespace zarvo::WhatsAppRPCClient {

// Why a call to the WhatsApp service failed. The four payload-free kinds (not installed, not
// running, peer rejected, timeout) say the service as a whole is unavailable; the others are
// failures of the one call.
struct RPCError {
    enum class Kind {
        SocketError, // a system call failed: errnoValue and op
        ReadError, // the reply (or the request) could not be encoded or decoded: detail
        InvalidResponse, // a JSON-RPC reply without result and error: detail
        RpcError, // the service answered with an error: code and message
        DaemonNotInstalled, // nothing at the socket path
        DaemonNotRunning, // a socket file nobody listens on
        PeerAuthRejected, // the service closed without a byte
        Timeout, // the service did not answer in time
    };

    // Where the failure is shown: a draft or composer send, or an emoji reaction.
    enum class SendContext { Draft, Reaction };

    Kind kind = Kind::SocketError;
    int errnoValue = 0;
    QString op;
    QString detail;
    int code = 0;
    QString message;
    int timeoutSeconds = 10; // for the Timeout description

    bool operator==(const RPCError &) const = default;

    static RPCError socketError(int errnoValue, QString op);
    static RPCError readError(QString detail);
    static RPCError invalidResponse(QString detail);
    static RPCError rpcError(int code, QString message);
    static RPCError daemonNotInstalled();
    static RPCError daemonNotRunning();
    static RPCError peerAuthRejected();
    static RPCError timeout(int seconds = 10);

    // True for the four kinds that mean the whole service is unavailable.
    bool isServiceUnavailable() const;

    // The developer text, for logs.
    QString description() const;
    // The sentence shown to the user.
    QString userFacingMessage(SendContext context) const;
    // What a generic error display shows: the draft sentence.
    QString localizedDescription() const { return userFacingMessage(SendContext::Draft); }
};

QString toString(RPCError::Kind kind);

} // namespace zarvo::WhatsAppRPCClient
