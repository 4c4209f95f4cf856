/*
 * Sends one JSON-RPC request to the WhatsApp service over its local socket and turns the reply
 * line into result bytes or an RPCError. callSync looks for the socket entry, encodes the request,
 * lets sendOneFrame write it and collect the reply, then has decodeReply check the envelope; call
 * does the same on a pool thread. No connection or other state outlives a call, so calls on
 * several threads share nothing here. Failures come back as values, so a caller tests the outcome
 * before reading its value.
 */
#include "whatsapp/WhatsAppRPCClient.h"

#include "core/AppStoragePaths.h"
#include "core/JsonReader.h"
#include "whatsapp/ServiceSocket.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <limits>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zarvo::WhatsAppRPCClient {

using nlohmann::json;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left until the deadline, at least 0.
int remainingMs(SteadyClock::time_point deadline)
{
    // The cast drops fractions, so with 0.4 ms left this gives 0 and poll returns at once instead
    // of waiting.
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits until the descriptor is ready for `events` or the deadline passes; false on timeout.
// Sets errno on a failed poll.
enum class Ready { Yes, TimedOut, Failed };
// Any event poll reports counts as ready, a hang-up or socket error included; the send or recv
// that follows then tells the caller what happened.
Ready waitFor(int fd, short events, SteadyClock::time_point deadline)
{
    for (;;) {
        pollfd entry { fd, events, 0 };
        // Computed anew on every pass, so signals can't stretch the wait: with 10,000 ms to go and
        // an interruption after 4,000, the second poll waits 6,000.
        const int left = remainingMs(deadline);
        const int n = ::poll(&entry, 1, left);
        if (n > 0)
            return Ready::Yes;
        if (n == 0)
            return Ready::TimedOut;
        if (errno != EINTR)
            return Ready::Failed;
    }
}

int timeoutSeconds(const CallOptions &options)
{
    // Whole seconds for the error text, rounded down: 10,000 ms gives 10, 999 ms gives 0.
    return std::max(0, options.timeoutMs / 1000);
}

} // namespace

JsonReadResult parseFrame(QByteArrayView bytes, bool requireObject)
{
    JsonCaps caps;
    caps.maxBytes = std::numeric_limits<qint64>::max();
    caps.maxDepth = 128;
    // Reply envelopes must be objects, but a result on its own may be any JSON value, so the
    // caller decides.
    caps.requireObject = requireObject;
    return JsonReader::parse(bytes, caps);
}

QString socketPath()
{
    return AppStoragePaths::realPeltaDataFolder() + QStringLiteral("/daemon.sock");
}

QByteArray encodeRequest(const QString &method, const json &params)
{
    const json envelope = {
        { "jsonrpc", "2.0" },
        { "id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() },
        { "method", method.toStdString() },
        { "params", params.is_null() ? json::object() : params },
    };
    // Compact output holds no raw line feed (those inside strings are escaped), so the one
    // appended here is the only one and ends the frame. With the replace handler, invalid UTF-8
    // becomes a replacement character; the default handler would throw.
    return QByteArray::fromStdString(envelope.dump(-1, ' ', false, json::error_handler_t::replace)) + '\n';
}

RPCOutcome<QByteArray> sendOneFrame(
    const QString &path, const QByteArray &payload, const CallOptions &options)
{
    using Outcome = RPCOutcome<QByteArray>;
    // The deadline covers the whole exchange after connect.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(std::max(0, options.timeoutMs));
    // Connecting gets the full timeout, yet the deadline is already running: 3 s spent here out of
    // 10 leave 7 s for writing and reading.
    ServiceSocket::Connection connection = ServiceSocket::connect(path, options.timeoutMs);
    if (connection.error)
        return Outcome::failure(*connection.error);
    // Borrowed from the connection, which has to stay in scope until both loops are done.
    const int fd = connection.fd.get();

    qsizetype written = 0;
    while (written < payload.size()) {
        const Ready ready = waitFor(fd, POLLOUT, deadline);
        if (ready == Ready::TimedOut)
            return Outcome::failure(RPCError::timeout(timeoutSeconds(options)));
        if (ready == Ready::Failed)
            return Outcome::failure(RPCError::socketError(errno, QStringLiteral("write()")));
        // MSG_NOSIGNAL: a service that closed early gives EPIPE here instead of killing the app.
        const ssize_t n
            = ::send(fd, payload.constData() + written, size_t(payload.size() - written), MSG_NOSIGNAL);
        if (n > 0) {
            // send may take only part of the payload; the next pass goes on from the first unsent
            // byte.
            written += n;
            continue;
        }
        // A return of 0 sets no errno, so a fixed code stands in for whatever stale value is
        // there.
        const int err = n == 0 ? EIO : errno;
        if (err == EINTR)
            continue;
        if (err == EAGAIN || err == EWOULDBLOCK)
            return Outcome::failure(RPCError::timeout(timeoutSeconds(options)));
        // The service closed before it read the request: it turned this client away, just as
        // when it closes without answering.
        if (err == EPIPE || err == ECONNRESET)
            return Outcome::failure(RPCError::peerAuthRejected());
        return Outcome::failure(RPCError::socketError(err, QStringLiteral("write()")));
    }

    QByteArray reply;
    char chunk[kReadChunkBytes];
    for (;;) {
        const Ready ready = waitFor(fd, POLLIN, deadline);
        if (ready == Ready::TimedOut)
            return Outcome::failure(RPCError::timeout(timeoutSeconds(options)));
        if (ready == Ready::Failed)
            return Outcome::failure(RPCError::socketError(errno, QStringLiteral("read()")));
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            const qsizetype oldSize = reply.size();
            reply.append(chunk, n);
            // Only the new bytes are searched, which keeps a long reply from being scanned again
            // for each chunk. The search comes before the size check so that a finished reply is
            // measured once, after the loop.
            if (reply.indexOf('\n', oldSize) >= 0)
                break;
            if (reply.size() > options.maxReplyBytes)
                return Outcome::failure(RPCError::invalidResponse(
                    QStringLiteral("response larger than %1 bytes").arg(options.maxReplyBytes)));
            continue;
        }
        if (n == 0) {
            // The end of the stream also ends a reply that has no line feed; only a close without
            // a single byte counts as being turned away.
            if (reply.isEmpty())
                return Outcome::failure(RPCError::peerAuthRejected());
            break;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == EAGAIN || err == EWOULDBLOCK)
            return Outcome::failure(RPCError::timeout(timeoutSeconds(options)));
        // A reset after part of a reply has arrived is an ordinary socket error, since the service
        // had already begun to answer.
        if (err == ECONNRESET && reply.isEmpty())
            return Outcome::failure(RPCError::peerAuthRejected());
        return Outcome::failure(RPCError::socketError(err, QStringLiteral("read()")));
    }
    // The two extra bytes leave room for CR and LF: with a limit of 100, a finished reply may be
    // 102 bytes in all, and 103 is refused.
    if (reply.size() > options.maxReplyBytes + 2)
        return Outcome::failure(RPCError::invalidResponse(
            QStringLiteral("response larger than %1 bytes").arg(options.maxReplyBytes)));
    while (!reply.isEmpty() && (reply.endsWith('\n') || reply.endsWith('\r')))
        reply.chop(1);
    return Outcome::success(reply);
}

RPCOutcome<QByteArray> decodeReply(const QByteArray &frame)
{
    using Outcome = RPCOutcome<QByteArray>;
    const JsonReadResult parsed = parseFrame(frame, true);
    if (!parsed)
        return Outcome::failure(RPCError::readError(parsed.error->message));
    const json &envelope = *parsed.value;
    const auto jsonrpc = envelope.find("jsonrpc");
    if (jsonrpc == envelope.end() || !jsonrpc->is_string())
        return Outcome::failure(RPCError::readError(QStringLiteral("jsonrpc: expected a string")));
    // The id is checked for its type only and may be missing; the connection carried a single
    // request, so there is nothing to match it against.
    const auto id = envelope.find("id");
    if (id != envelope.end() && !id->is_string() && !id->is_null())
        return Outcome::failure(RPCError::readError(QStringLiteral("id: expected a string or null")));
    const auto error = envelope.find("error");
    // A null error counts as absent, so {"error": null, "result": 5} goes on to the result.
    if (error != envelope.end() && !error->is_null()) {
        if (!error->is_object())
            return Outcome::failure(RPCError::readError(QStringLiteral("error: expected an object")));
        const auto code = error->find("code");
        const auto message = error->find("message");
        // The range is checked before the code is narrowed to int: 3000000000 is refused rather
        // than turned into another number.
        if (code == error->end() || !code->is_number_integer() || code->get<qint64>() < INT_MIN
            || code->get<qint64>() > INT_MAX)
            return Outcome::failure(RPCError::readError(QStringLiteral("error.code: expected an integer")));
        if (message == error->end() || !message->is_string())
            return Outcome::failure(RPCError::readError(QStringLiteral("error.message: expected a string")));
        return Outcome::failure(RPCError::rpcError(
            int(code->get<qint64>()), QString::fromStdString(message->get<std::string>())));
    }
    const auto result = envelope.find("result");
    if (result == envelope.end() || result->is_null())
        return Outcome::failure(
            RPCError::invalidResponse(QStringLiteral("response had neither `result` nor `error`")));
    return Outcome::success(QByteArray::fromStdString(result->dump()));
}

// A missing socket entry fails before any connection is tried. Transport errors are returned as
// they are; only a received frame reaches decodeReply.
RPCOutcome<QByteArray> callSync(const QString &method, const json &params, const CallOptions &options)
{
    const QString path = options.socketPath.value_or(socketPath());
    // lstat: a dangling link or any other entry counts as present; connect tells the rest.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return RPCOutcome<QByteArray>::failure(RPCError::daemonNotInstalled());
    const QByteArray payload = encodeRequest(method, params);
    RPCOutcome<QByteArray> frame = sendOneFrame(path, payload, options);
    if (!frame)
        return frame;
    return decodeReply(*frame.value);
}

void call(const QString &method, const json &params, QObject *context,
    std::function<void(RPCOutcome<QByteArray>)> done, const CallOptions &options)
{
    // The arguments are captured by copy because the worker may run after this function has
    // returned and the caller's objects are gone.
    runAsync<QByteArray>(
        [method, params, options] { return callSync(method, params, options); }, context, std::move(done));
}

} // namespace zarvo::WhatsAppRPCClient
