#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace zarvo {

// One scripted answer of the fake WhatsApp service to one request.
struct FakeRpcReply {
    enum class Kind {
        Result, // {"jsonrpc":"2.0","id":<request id>,"result":...}
        Error, // {"jsonrpc":"2.0","id":<request id>,"error":{"code":..,"message":..}}
        ResultAndError, // both members in one reply
        CloseAtOnce, // close the connection without sending a byte
        NeverAnswer, // keep the connection open and send nothing
        Raw, // send these bytes exactly (garbage, a hand-made frame, ...)
        Subscription, // the subscribe reply, then `frames`, then the connection stays open
    };

    Kind kind = Kind::Result;
    nlohmann::json result = nlohmann::json::object();
    int errorCode = 0;
    std::string errorMessage;
    QByteArray bytes; // for Raw
    std::optional<nlohmann::json> id; // answer with this id instead of the request's
    bool crlf = false; // end the frame with CR LF instead of LF
    bool newline = true; // end the frame with a line end at all
    int chunks = 1; // write the frame in this many pieces...
    int chunkPauseMs = 0; // ...with this pause between them
    int delayMs = 0; // wait before the first byte
    qsizetype padToBytes = 0; // grow a result frame to at least this size (an oversized reply)
    bool closeAfter = true; // close once the frame is written
    QList<QByteArray> frames; // for Subscription: lines written after the reply (LF added)

    static FakeRpcReply ok(nlohmann::json result);
    static FakeRpcReply error(int code, std::string message);
    static FakeRpcReply resultAndError(nlohmann::json result, int code, std::string message);
    static FakeRpcReply closeAtOnce();
    static FakeRpcReply neverAnswer();
    static FakeRpcReply raw(QByteArray bytes);
    static FakeRpcReply garbage() { return raw("this is not json\n"); }
    static FakeRpcReply oversized(qsizetype bytes);
    static FakeRpcReply subscription(std::string subscriptionId, QList<nlohmann::json> notifications = {});

    FakeRpcReply withId(nlohmann::json other) const;
    FakeRpcReply withCrlf() const;
    FakeRpcReply withoutNewline() const;
    FakeRpcReply inChunks(int count, int pauseMs) const;
    FakeRpcReply afterDelay(int ms) const;
};

// What the fake received on one connection.
struct FakeRpcRequest {
    QByteArray line; // the bytes before the first line feed (or all bytes, without one)
    bool newlineTerminated = false;
    QByteArray trailing; // bytes after the first line feed received before the reply
    nlohmann::json envelope; // the parsed line; null when it is not JSON
    QString method;
    nlohmann::json params; // null when absent
    nlohmann::json id; // null when absent
};

// An in-process stand-in for the companion WhatsApp service: JSON-RPC 2.0 over a Unix-domain
// socket, one request line per connection and one reply line, with replies scripted per method.
// Methods without a script answer the JSON-RPC "Method not found" error (-32601); a line that is
// not a JSON object answers "Parse error" (-32700) with a null id.
// It runs on the event loop of the thread that owns it: a client that blocks that thread gets no
// answer, so drive blocking clients from another thread and spin the loop (QTRY_*, QSignalSpy::wait).
class FakeWhatsAppService : public QObject {
    Q_OBJECT
public:
    explicit FakeWhatsAppService(QObject *parent = nullptr);
    ~FakeWhatsAppService() override;

    // Listens at the path (a stale socket file is removed first). Paths must stay under the
    // 108 bytes of a Unix socket address (107 bytes and the terminating zero).
    [[nodiscard]] bool listen(const QString &socketPath);
    void close();
    QString socketPath() const { return m_path; }
    QString errorString() const { return m_error; }

    // The answer to every call of the method, after the queued ones are used up.
    void setReply(const QString &method, FakeRpcReply reply);
    // Answers used once each, in order, before the method's standing reply.
    void enqueueReply(const QString &method, FakeRpcReply reply);
    // Close every connection on accept, before reading (a client the service does not accept).
    void setRejectConnections(bool reject) { m_reject = reject; }
    // Largest request line read; a longer one closes the connection without an answer.
    void setMaxRequestBytes(qsizetype bytes) { m_maxRequestBytes = bytes; }

    // Writes a notification {"jsonrpc":"2.0","method":..,"params":..} to every open subscription.
    void notifySubscribers(const QString &method, const nlohmann::json &params);
    void writeToSubscribers(const QByteArray &bytes);
    int openSubscriptions() const;

    QList<FakeRpcRequest> requests() const { return m_requests; }
    QList<FakeRpcRequest> requests(const QString &method) const;
    int connectionsAccepted() const { return m_accepted; }

signals:
    void requestReceived(const QString &method);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    void answer(QLocalSocket *socket, const FakeRpcRequest &request);
    FakeRpcReply replyFor(const QString &method);
    QByteArray frameFor(const FakeRpcReply &reply, const FakeRpcRequest &request) const;
    void writeChunks(QLocalSocket *socket, QList<QByteArray> chunks, int pauseMs, bool closeAfter,
        QList<QByteArray> thenFrames);

    QLocalServer *m_server = nullptr;
    QString m_path;
    QString m_error;
    QHash<QString, FakeRpcReply> m_replies;
    QHash<QString, QList<FakeRpcReply>> m_queued;
    QList<FakeRpcRequest> m_requests;
    QList<QLocalSocket *> m_subscribers;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    bool m_reject = false;
    qsizetype m_maxRequestBytes = 1 << 20;
    int m_accepted = 0;
};

} // namespace zarvo
