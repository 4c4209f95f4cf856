#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QUrl>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace zarvo {

// One request as the server received it.
struct HttpRequestRecord {
    QByteArray method;
    QByteArray target; // as on the request line, query included
    QByteArray path; // the target without its query
    QByteArray query; // after "?", without it
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;

    // The first header of that name, compared without regard to case.
    QByteArray header(const QByteArray &name) const;
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0; // wait before answering
    bool dropConnection = false; // close without any answer
    // When set, the status line and headers go at once and the body one byte per interval, for
    // clients that must tell a slow transfer from a silent one.
    int dripIntervalMs = 0;

    static HttpResponse json(const QByteArray &body, int status = 200);
    static HttpResponse text(const QByteArray &body, int status = 200);
    static HttpResponse drop();
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests of HTTP clients. Routes
// map a method and a path (query ignored) to a response; queued responses for a route are used
// once each before its standing one; a handler, when set, answers requests no route takes;
// anything else is 404. Each connection serves one request and is closed ("Connection: close").
// Bodies are read by Content-Length; chunked request bodies are refused with 411.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject *parent = nullptr);
    // Serves HTTPS with the given certificate and key instead of plain HTTP.
    explicit LoopbackHttpServer(const QSslConfiguration &tls, QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    [[nodiscard]] bool start();
    quint16 port() const;
    QUrl baseUrl() const;
    QUrl url(const QString &pathAndQuery) const;

    void route(const QByteArray &method, const QByteArray &path, HttpResponse response);
    void enqueue(const QByteArray &method, const QByteArray &path, HttpResponse response);
    void setHandler(std::function<HttpResponse(const HttpRequestRecord &)> handler);
    void setMaxBodyBytes(qsizetype bytes) { m_maxBody = bytes; }

    QList<HttpRequestRecord> requests() const { return m_requests; }

signals:
    void requestReceived(const QByteArray &method, const QByteArray &path);

private:
    void onReadyRead(QTcpSocket *socket);
    HttpResponse responseFor(const HttpRequestRecord &request);
    void respond(QTcpSocket *socket, const HttpResponse &response);

    void acceptConnections();

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QHash<QByteArray, HttpResponse> m_routes;
    QHash<QByteArray, QList<HttpResponse>> m_queued;
    std::function<HttpResponse(const HttpRequestRecord &)> m_handler;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<HttpRequestRecord> m_requests;
    qsizetype m_maxBody = 16 * 1024 * 1024;
};

} // namespace zarvo
