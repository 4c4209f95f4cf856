/*
 * Plays a JSON-RPC service on a Unix socket, with replies that a test scripts. A connection
 * carries one request line: onNewConnection gives the socket a buffer, onReadyRead fills it up to
 * the first line feed, then records and announces the request, and answer picks a reply, frames it
 * and writes it in chunks. An entry in m_buffers marks a socket still waiting for its line, while
 * m_subscribers holds those kept open for notifications. Delays and pauses run on timers, so the
 * event loop has to run.
 */
#include "support/FakeWhatsAppService.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zarvo {

using nlohmann::json;

FakeRpcReply FakeRpcReply::ok(json value)
{
    FakeRpcReply reply;
    reply.result = std::move(value);
    return reply;
}

FakeRpcReply FakeRpcReply::error(int code, std::string message)
{
    FakeRpcReply reply;
    reply.kind = Kind::Error;
    reply.errorCode = code;
    reply.errorMessage = std::move(message);
    return reply;
}

FakeRpcReply FakeRpcReply::resultAndError(json value, int code, std::string message)
{
    FakeRpcReply reply = error(code, std::move(message));
    reply.kind = Kind::ResultAndError;
    reply.result = std::move(value);
    return reply;
}

FakeRpcReply FakeRpcReply::closeAtOnce()
{
    FakeRpcReply reply;
    reply.kind = Kind::CloseAtOnce;
    return reply;
}

FakeRpcReply FakeRpcReply::neverAnswer()
{
    FakeRpcReply reply;
    reply.kind = Kind::NeverAnswer;
    return reply;
}

FakeRpcReply FakeRpcReply::raw(QByteArray bytes)
{
    FakeRpcReply reply;
    reply.kind = Kind::Raw;
    reply.bytes = std::move(bytes);
    return reply;
}

FakeRpcReply FakeRpcReply::oversized(qsizetype bytes)
{
    FakeRpcReply reply = ok(json::object());
    reply.padToBytes = bytes;
    return reply;
}

// closeAfter is off so that the connection stays open for later notifications. The given ones are
// stored without a line feed, which writeChunks adds when it sends them after the reply.
FakeRpcReply FakeRpcReply::subscription(std::string subscriptionId, QList<json> notifications)
{
    FakeRpcReply reply = ok({ { "subscription_id", std::move(subscriptionId) } });
    reply.kind = Kind::Subscription;
    reply.closeAfter = false;
    for (const json &notification : notifications)
        reply.frames.append(QByteArray::fromStdString(notification.dump()));
    return reply;
}

// Like the other modifiers below, works on a copy, so calls can be chained and a stored reply is
// not changed.
FakeRpcReply FakeRpcReply::withId(json other) const
{
    FakeRpcReply copy = *this;
    copy.id = std::move(other);
    return copy;
}

FakeRpcReply FakeRpcReply::withCrlf() const
{
    FakeRpcReply copy = *this;
    copy.crlf = true;
    return copy;
}

FakeRpcReply FakeRpcReply::withoutNewline() const
{
    FakeRpcReply copy = *this;
    copy.newline = false;
    return copy;
}

FakeRpcReply FakeRpcReply::inChunks(int count, int pauseMs) const
{
    FakeRpcReply copy = *this;
    copy.chunks = std::max(1, count);
    copy.chunkPauseMs = pauseMs;
    return copy;
}

FakeRpcReply FakeRpcReply::afterDelay(int ms) const
{
    FakeRpcReply copy = *this;
    copy.delayMs = ms;
    return copy;
}

FakeWhatsAppService::FakeWhatsAppService(QObject *parent)
    : QObject(parent)
{
}

FakeWhatsAppService::~FakeWhatsAppService()
{
    close();
}

// A server already running is closed first. On failure the reason is in m_error and no server is
// left behind.
bool FakeWhatsAppService::listen(const QString &socketPath)
{
    close();
    // sun_path has 108 bytes on Linux, so 107 bytes of path leave room for the terminating zero
    // that memcpy below copies along.
    if (QFile::encodeName(socketPath).size() > 107) {
        m_error = QStringLiteral("socket path longer than 107 bytes: %1").arg(socketPath);
        return false;
    }
    // Bound by hand: QLocalServer itself refuses names of 107 bytes, which a socket address holds.
    const QByteArray encoded = QFile::encodeName(socketPath);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()) + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = QStringLiteral("socket(): %1").arg(qt_error_string(errno));
        return false;
    }
    ::unlink(encoded.constData());
    // bind fails if a file is already at the path, hence the unlink before it.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        m_error = QStringLiteral("cannot listen on %1: %2").arg(socketPath, qt_error_string(errno));
        ::close(fd);
        return false;
    }
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, &FakeWhatsAppService::onNewConnection);
    if (!m_server->listen(qintptr(fd))) {
        m_error = m_server->errorString();
        ::close(fd);
        delete m_server;
        m_server = nullptr;
        ::unlink(encoded.constData());
        return false;
    }
    m_path = socketPath;
    return true;
}

// Aborting a socket runs its disconnected handler at once, which still uses m_buffers and
// m_subscribers, so the sockets go before the containers are cleared. Recorded requests and
// scripted replies are kept.
void FakeWhatsAppService::close()
{
    for (QLocalSocket *socket : findChildren<QLocalSocket *>())
        socket->abort();
    m_subscribers.clear();
    m_buffers.clear();
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
        ::unlink(QFile::encodeName(m_path).constData());
        m_path.clear();
    }
}

void FakeWhatsAppService::setReply(const QString &method, FakeRpcReply reply)
{
    m_replies.insert(method, std::move(reply));
}

// Queued replies are used up one by one in order and go before the standing one from setReply.
void FakeWhatsAppService::enqueueReply(const QString &method, FakeRpcReply reply)
{
    m_queued[method].append(std::move(reply));
}

QList<FakeRpcRequest> FakeWhatsAppService::requests(const QString &method) const
{
    QList<FakeRpcRequest> out;
    for (const auto &request : m_requests) {
        if (request.method == method)
            out.append(request);
    }
    return out;
}

int FakeWhatsAppService::openSubscriptions() const
{
    int count = 0;
    for (QLocalSocket *socket : m_subscribers)
        count += socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
    return count;
}

// The frame has no id, which makes it a notification in JSON-RPC. dump writes it on one line, so
// the line feed added here is the only one.
void FakeWhatsAppService::notifySubscribers(const QString &method, const json &params)
{
    const json frame = { { "jsonrpc", "2.0" }, { "method", method.toStdString() }, { "params", params } };
    writeToSubscribers(QByteArray::fromStdString(frame.dump()) + '\n');
}

void FakeWhatsAppService::writeToSubscribers(const QByteArray &bytes)
{
    for (QLocalSocket *socket : m_subscribers) {
        if (socket->state() == QLocalSocket::ConnectedState) {
            socket->write(bytes);
            socket->flush();
        }
    }
}

void FakeWhatsAppService::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        ++m_accepted;
        // Pending sockets belong to the server; taking this one over keeps it from being deleted
        // with m_server.
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // A client that closed before it sent a whole line: keep what it sent.
            const QByteArray pending = m_buffers.take(socket);
            if (!pending.isEmpty()) {
                FakeRpcRequest request;
                request.line = pending;
                m_requests.append(request);
            }
            m_subscribers.removeAll(socket);
            socket->deleteLater();
        });
        // The disconnected handler is already connected, so a rejected socket is still deleted; it
        // has no buffer, so nothing is recorded for it.
        if (m_reject) {
            socket->disconnectFromServer();
            continue;
        }
        m_buffers.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Bytes that arrived before readyRead was connected would otherwise wait for the next
        // signal.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void FakeWhatsAppService::onReadyRead(QLocalSocket *socket)
{
    auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end()) {
        socket->readAll(); // after the request line: ignored
        return;
    }
    buffer->append(socket->readAll());
    const qsizetype end = buffer->indexOf('\n');
    if (end < 0) {
        // The limit applies only while no line feed has come. The buffer is removed before abort
        // so that the disconnected handler does not record the bytes as a request.
        if (buffer->size() > m_maxRequestBytes) {
            m_buffers.remove(socket);
            socket->abort();
        }
        return;
    }
    FakeRpcRequest request;
    request.line = buffer->left(end);
    request.newlineTerminated = true;
    request.trailing = buffer->mid(end + 1);
    // Losing its buffer marks the socket as having had its request. It also invalidates the
    // iterator, so line and trailing are copied first.
    m_buffers.remove(socket);

    request.envelope = json::parse(request.line.toStdString(), nullptr, false);
    // Unreadable JSON becomes null; answer then sends a parse error, as it does for valid JSON
    // that is not an object, such as an array.
    if (request.envelope.is_discarded())
        request.envelope = nullptr;
    if (request.envelope.is_object()) {
        if (auto method = request.envelope.find("method");
            method != request.envelope.end() && method->is_string())
            request.method = QString::fromStdString(method->get<std::string>());
        if (auto params = request.envelope.find("params"); params != request.envelope.end())
            request.params = *params;
        if (auto id = request.envelope.find("id"); id != request.envelope.end())
            request.id = *id;
    }
    m_requests.append(request);
    // A directly connected slot runs before answer, so it can still set the reply for this very
    // request.
    emit requestReceived(request.method);
    answer(socket, request);
}

FakeRpcReply FakeWhatsAppService::replyFor(const QString &method)
{
    auto queued = m_queued.find(method);
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    auto standing = m_replies.find(method);
    if (standing != m_replies.end())
        return *standing;
    return FakeRpcReply::error(-32601, "Method not found");
}

// Raw bytes go out untouched, without an added id or line ending. In the other frames the id
// echoes the request unless withId changed it.
QByteArray FakeWhatsAppService::frameFor(const FakeRpcReply &reply, const FakeRpcRequest &request) const
{
    QByteArray frame;
    if (reply.kind == FakeRpcReply::Kind::Raw) {
        frame = reply.bytes;
    } else {
        json envelope = { { "jsonrpc", "2.0" }, { "id", reply.id ? *reply.id : request.id } };
        if (reply.kind != FakeRpcReply::Kind::Error)
            envelope["result"] = reply.result;
        if (reply.kind == FakeRpcReply::Kind::Error || reply.kind == FakeRpcReply::Kind::ResultAndError)
            envelope["error"] = { { "code", reply.errorCode }, { "message", reply.errorMessage } };
        if (reply.padToBytes > 0 && envelope["result"].is_object()) {
            envelope["result"]["padding"] = "";
            // With id 1 and an otherwise empty result, the envelope is 48 bytes, 49 with its line
            // feed; padToBytes 1000 then gives 951 letters and a frame of 1000. A target below the
            // bare size adds nothing.
            const qsizetype bare = qsizetype(envelope.dump().size()) + 1; // and its line feed
            envelope["result"]["padding"]
                = std::string(size_t(std::max<qsizetype>(0, reply.padToBytes - bare)), 'x');
        }
        frame = QByteArray::fromStdString(envelope.dump());
    }
    if (reply.kind != FakeRpcReply::Kind::Raw && reply.newline)
        frame += reply.crlf ? "\r\n" : "\n";
    return frame;
}

void FakeWhatsAppService::answer(QLocalSocket *socket, const FakeRpcRequest &request)
{
    FakeRpcReply reply = request.envelope.is_object()
        ? replyFor(request.method)
        : FakeRpcReply::error(-32700, "Parse error").withId(nullptr);
    if (reply.kind == FakeRpcReply::Kind::CloseAtOnce) {
        socket->disconnectFromServer();
        return;
    }
    if (reply.kind == FakeRpcReply::Kind::NeverAnswer)
        return;
    // Added before the reply is written, so openSubscriptions counts a connected socket even while
    // a delayed reply is pending.
    if (reply.kind == FakeRpcReply::Kind::Subscription)
        m_subscribers.append(socket);

    const QByteArray frame = frameFor(reply, request);
    QList<QByteArray> chunks;
    const qsizetype size = frame.size();
    // No more chunks than bytes, and at least one for an empty frame. Ten bytes in three chunks
    // are cut at 0, 3 and 6, giving 3, 3 and 4 bytes: multiplying before dividing spreads the
    // remainder without losing any.
    const int count = int(std::min<qsizetype>(reply.chunks, std::max<qsizetype>(1, size)));
    for (int i = 0; i < count; ++i) {
        const qsizetype from = size * i / count;
        chunks.append(frame.mid(from, size * (i + 1) / count - from));
    }
    // The client may go away during the delay and the socket be deleted, which the guard shows as
    // null.
    QPointer<QLocalSocket> guard(socket);
    auto start = [this, guard, chunks, reply] {
        if (guard)
            writeChunks(guard, chunks, reply.chunkPauseMs, reply.closeAfter, reply.frames);
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, start);
    else
        start();
}

// Writes one chunk per call and returns to the event loop between chunks, so the client can
// receive them apart. Notifications follow only after the last chunk.
void FakeWhatsAppService::writeChunks(QLocalSocket *socket, QList<QByteArray> chunks, int pauseMs,
    bool closeAfter, QList<QByteArray> thenFrames)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    if (!chunks.isEmpty()) {
        socket->write(chunks.takeFirst());
        socket->flush();
    }
    if (!chunks.isEmpty()) {
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(pauseMs, this, [=, this] {
            if (guard)
                writeChunks(guard, chunks, pauseMs, closeAfter, thenFrames);
        });
        return;
    }
    for (const QByteArray &frame : thenFrames)
        socket->write(frame + '\n');
    socket->flush();
    // disconnectFromServer sends what is still queued before it closes, unlike abort.
    if (closeAfter)
        socket->disconnectFromServer();
}

} // namespace zarvo
