/*
 * Accepts loopback connections, gathers bytes per socket until one whole request is in, picks a
 * scripted response for it and writes that back before closing. Data flows from the accept loop
 * through onReadyRead, responseFor and respond, all driven by the event loop of the server's
 * thread. An entry in m_buffers means the socket still owes a request; removing it marks the
 * request as settled, so later bytes are dropped. Refused requests get an error reply but are
 * neither recorded nor signalled.
 */
#include "support/LoopbackHttpServer.h"

#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace zarvo {

namespace {

// Builds the key shared by routes, queues and lookups: "get" and "/a" give "GET /a". The path
// keeps its case, and as requests are looked up without their query, a path registered with "?"
// never matches.
QByteArray routeKey(const QByteArray &method, const QByteArray &path)
{
    return method.toUpper() + ' ' + path;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

QByteArray HttpRequestRecord::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpResponse HttpResponse::json(const QByteArray &body, int status)
{
    // The values are positional: no delay and no drop, while dripIntervalMs keeps its default of
    // 0.
    return { status, { { "Content-Type", "application/json" } }, body, 0, false };
}

HttpResponse HttpResponse::text(const QByteArray &body, int status)
{
    return { status, { { "Content-Type", "text/plain; charset=utf-8" } }, body, 0, false };
}

HttpResponse HttpResponse::drop()
{
    HttpResponse response;
    response.dropConnection = true;
    return response;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    acceptConnections();
}

LoopbackHttpServer::LoopbackHttpServer(const QSslConfiguration &tls, QObject *parent)
    : QObject(parent)
    , m_tls(true)
{
    // Held in a typed local because setSslConfiguration does not exist on the QTcpServer type of
    // m_server.
    auto *server = new QSslServer(this);
    server->setSslConfiguration(tls);
    m_server = server;
    acceptConnections();
}

void LoopbackHttpServer::acceptConnections()
{
    // Connections count once they are usable: for TLS, after the handshake.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // Loops until the queue is empty, since several connections may be waiting by the time the
        // signal is handled.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            m_buffers.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                // Deferred, because the socket is still emitting the signal that runs this lambda.
                socket->deleteLater();
            });
            // Bytes that came in before readyRead was connected raise no new signal by themselves,
            // so they are handled here.
            if (socket->bytesAvailable() > 0)
                onReadyRead(socket);
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::start()
{
    // Calling it again while listening succeeds and keeps the port. Port 0 lets the system choose
    // a free one, so port() and the URLs mean something only after a successful start.
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port()));
}

QUrl LoopbackHttpServer::url(const QString &pathAndQuery) const
{
    // Plain joining, and baseUrl() ends in the port number, so the argument must begin with "/".
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void LoopbackHttpServer::route(const QByteArray &method, const QByteArray &path, HttpResponse response)
{
    m_routes.insert(routeKey(method, path), std::move(response));
}

void LoopbackHttpServer::enqueue(const QByteArray &method, const QByteArray &path, HttpResponse response)
{
    m_queued[routeKey(method, path)].append(std::move(response));
}

void LoopbackHttpServer::setHandler(std::function<HttpResponse(const HttpRequestRecord &)> handler)
{
    m_handler = std::move(handler);
}

// Runs again for each arriving piece and parses the buffer from its start every time; nothing but
// the buffer is kept between calls.
void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end()) {
        socket->readAll();
        return;
    }
    buffer->append(socket->readAll());
    const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // The limit of 65536 bytes applies only while the blank line that ends the headers has not
        // been found.
        if (buffer->size() > 64 * 1024) {
            m_buffers.remove(socket);
            respond(socket, HttpResponse::text("header too large", 400));
        }
        return;
    }

    HttpRequestRecord request;
    // Splitting at LF leaves a CR at the end of each line, which trimmed() takes off.
    const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) {
        m_buffers.remove(socket);
        respond(socket, HttpResponse::text("bad request line", 400));
        return;
    }
    request.method = requestLine[0];
    request.target = requestLine[1];
    const qsizetype question = request.target.indexOf('?');
    // For "/a?x=1" the question mark is at index 2, giving path "/a" and query "x=1".
    request.path = question < 0 ? request.target : request.target.left(question);
    request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    if (!request.header("Transfer-Encoding").isEmpty()) {
        m_buffers.remove(socket);
        respond(socket, HttpResponse::text("chunked bodies are not supported", 411));
        return;
    }
    bool ok = true;
    const QByteArray lengthText = request.header("Content-Length");
    // A missing header counts as an empty body. Text that is not a number clears ok and is refused
    // below; a length equal to m_maxBody still passes.
    const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || length < 0 || length > m_maxBody) {
        m_buffers.remove(socket);
        respond(socket, HttpResponse::text("bad or too large Content-Length", 413));
        return;
    }
    // The 4 skips the CR LF CR LF found at headerEnd.
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer->size() - bodyStart < length)
        return; // wait for the rest of the body
    request.body = buffer->mid(bodyStart, length);
    m_buffers.remove(socket);

    // Recorded before the signal, so a directly connected slot already finds the request in
    // requests(). The response is chosen after the signal, so such a slot can still script the
    // answer.
    m_requests.append(request);
    emit requestReceived(request.method, request.path);
    respond(socket, responseFor(request));
}

HttpResponse LoopbackHttpServer::responseFor(const HttpRequestRecord &request)
{
    const QByteArray key = routeKey(request.method, request.path);
    auto queued = m_queued.find(key);
    // A used-up queue stays in the hash as an empty list, hence the second test before falling
    // through to the standing route.
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    auto standing = m_routes.find(key);
    if (standing != m_routes.end())
        return *standing;
    if (m_handler)
        return m_handler(request);
    return HttpResponse::text("not found", 404);
}

void LoopbackHttpServer::respond(QTcpSocket *socket, const HttpResponse &response)
{
    // The client may disconnect during a delay or a drip and the socket be deleted; the guard then
    // turns null. The lambda copies the response because it can outlive the caller's reference.
    QPointer<QTcpSocket> guard(socket);
    auto write = [guard, response] {
        if (!guard)
            return;
        if (response.dropConnection) {
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + reasonPhrase(response.status) + "\r\n";
        for (const auto &[name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        // Both headers are added here, so a response that lists them itself would send them twice.
        out += "Content-Length: " + QByteArray::number(response.body.size())
            + "\r\nConnection: close\r\n\r\n";
        if (response.dripIntervalMs <= 0) {
            out += response.body;
            guard->write(out);
            // Closes only after the pending bytes are written, unlike abort() above, which
            // discards them.
            guard->disconnectFromHost();
            return;
        }
        guard->write(out);
        // The socket owns the timer, so a lost connection also ends the drip.
        auto *drip = new QTimer(guard.data());
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(drip, &QTimer::timeout, guard.data(), [guard, drip, sent, body = response.body] {
            // Tested before writing, so the close comes one interval after the last byte: 3 bytes
            // at 10 ms go out at 10, 20 and 30 ms, and the connection closes at 40.
            if (*sent >= body.size()) {
                drip->stop();
                guard->disconnectFromHost();
                return;
            }
            guard->write(body.mid((*sent)++, 1));
        });
        drip->start(response.dripIntervalMs);
    };
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, this, write);
    else
        write();
}

} // namespace zarvo
