/*
 * Tests a fake daemon that answers JSON-RPC over a local socket, taking one line-feed-terminated
 * request per connection. Most tests script replies per method, connect as a bare client, let the
 * event loop run until the bytes or the close arrive, and compare them with the script and with
 * the service's own record of requests. Ordinary replies end with the service closing the
 * connection, which is how the client here knows an answer is complete; subscriptions and silent
 * replies leave it open. The fixture gives its tests a fresh service on a socket in a temporary
 * directory.
 */
#include "support/FakeWhatsAppService.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zarvo;
using nlohmann::json;

namespace {

// A client that speaks to the socket by hand and keeps every piece it receives.
class RawClient {
public:
    explicit RawClient(const QString &path)
    {
        // Both handlers are attached before connecting, so neither early data nor an immediate
        // close can go unseen.
        QObject::connect(
            &m_socket, &QLocalSocket::readyRead, [this] { m_chunks.append(m_socket.readAll()); });
        QObject::connect(&m_socket, &QLocalSocket::disconnected, [this] { m_closed = true; });
        m_socket.connectToServer(path);
    }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // dump() without an indent writes no line breaks and escapes those inside strings, so the
    // added line feed is the only one and marks the end of the request.
    void request(const json &envelope) { send(QByteArray::fromStdString(envelope.dump()) + '\n'); }

    bool waitClosed(int ms = 5000)
    {
        // Spins the event loop while waiting, because the socket's signals, which fill m_closed
        // and m_chunks, depend on it. False means the time ran out.
        return QTest::qWaitFor([this] { return m_closed; }, ms);
    }
    bool waitFor(const QByteArray &part, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return received().contains(part); }, ms);
    }

    QByteArray received() const { return m_chunks.join(); }
    QList<QByteArray> chunks() const { return m_chunks; }
    bool closed() const { return m_closed; }
    QLocalSocket &socket() { return m_socket; }

private:
    QLocalSocket m_socket;
    // One entry per readyRead, so the boundaries follow timing as well as the sender's writes;
    // received() joins them when only the content matters.
    QList<QByteArray> m_chunks;
    bool m_closed = false;
};

json call(const std::string &method, const json &params = json::object(), const std::string &id = "REQ-1")
{
    return { { "jsonrpc", "2.0" }, { "id", id }, { "method", method }, { "params", params } };
}

class FakeWhatsApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("daemon.sock");
        ASSERT_TRUE(m_service.listen(m_path)) << m_service.errorString().toStdString();
    }

    // One whole exchange: the reply bytes once the service has closed the connection.
    QByteArray exchange(const json &envelope)
    {
        RawClient client(m_path);
        client.request(envelope);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns bytes. After a timeout, the bytes received so far are returned.
        EXPECT_TRUE(client.waitClosed());
        return client.received();
    }

    // Declared before the service, so it is destroyed after it and the socket's directory outlives
    // the listener.
    QTemporaryDir m_dir;
    QString m_path;
    FakeWhatsAppService m_service;
};

// Four exchanges and one malformed line run in order, and the checks at the end index the record
// in that order: requests[1] is B, requests[4] the malformed line.
TEST_F(FakeWhatsApp, AnswersScriptedMethodsAndRecordsRequests)
{
    m_service.setReply("getConnectionStatus", FakeRpcReply::ok({ { "state", "connected" } }));
    m_service.setReply("sendDraft", FakeRpcReply::error(-32020, "not approved"));
    m_service.enqueueReply("sendDraft", FakeRpcReply::ok({ { "ok", true }, { "message_id", "M1" } }));
    QSignalSpy received(&m_service, &FakeWhatsAppService::requestReceived);

    const struct {
        json request;
        json reply;
    } cases[] = {
        { call("getConnectionStatus", json::object(), "A"),
            { { "jsonrpc", "2.0" }, { "id", "A" }, { "result", { { "state", "connected" } } } } },
        // The queued answer first, then the standing one.
        { call("sendDraft", { { "draft_id", "d1" } }, "B"),
            { { "jsonrpc", "2.0" }, { "id", "B" },
                { "result", { { "ok", true }, { "message_id", "M1" } } } } },
        { call("sendDraft", { { "draft_id", "d1" } }, "C"),
            { { "jsonrpc", "2.0" }, { "id", "C" },
                { "error", { { "code", -32020 }, { "message", "not approved" } } } } },
        { call("sendReaction", json::object(), "D"),
            { { "jsonrpc", "2.0" }, { "id", "D" },
                { "error", { { "code", -32601 }, { "message", "Method not found" } } } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request.dump());
        const QByteArray bytes = exchange(c.request);
        ASSERT_TRUE(bytes.endsWith('\n'));
        EXPECT_EQ(bytes.count('\n'), 1);
        EXPECT_EQ(json::parse(bytes.toStdString()), c.reply);
    }

    // Not JSON at all: a parse error with a null id.
    const QByteArray garbage = [&] {
        RawClient client(m_path);
        client.send("hello\n");
        EXPECT_TRUE(client.waitClosed());
        return client.received();
    }();
    EXPECT_EQ(json::parse(garbage.toStdString())["error"]["code"], -32700);
    EXPECT_TRUE(json::parse(garbage.toStdString())["id"].is_null());

    const auto requests = m_service.requests();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[1].method, "sendDraft");
    EXPECT_EQ(requests[1].params, json({ { "draft_id", "d1" } }));
    EXPECT_EQ(requests[1].id, "B");
    EXPECT_TRUE(requests[1].newlineTerminated);
    EXPECT_TRUE(requests[4].envelope.is_null());
    EXPECT_EQ(m_service.requests("sendDraft").size(), 2);
    EXPECT_EQ(received.count(), 5);
    EXPECT_EQ(m_service.connectionsAccepted(), 5);
}

TEST_F(FakeWhatsApp, ShapesTheReplyFrame)
{
    // The expected bytes list keys alphabetically because nlohmann::json sorts object keys by
    // default: error, id, jsonrpc, result. The line endings sit in separate ordinary literals,
    // since a raw string would keep the escapes as backslashes and letters.
    const struct {
        const char *name;
        FakeRpcReply reply;
        QByteArray expected; // exact bytes; empty: checked below
    } cases[] = {
        { "crlf", FakeRpcReply::ok(true).withCrlf(),
            R"({"id":"R","jsonrpc":"2.0","result":true})"
            "\r\n" },
        { "no newline", FakeRpcReply::ok(1).withoutNewline(), R"({"id":"R","jsonrpc":"2.0","result":1})" },
        { "wrong id", FakeRpcReply::ok("x").withId("OTHER"),
            R"({"id":"OTHER","jsonrpc":"2.0","result":"x"})"
            "\n" },
        { "numeric id", FakeRpcReply::ok("x").withId(7),
            R"({"id":7,"jsonrpc":"2.0","result":"x"})"
            "\n" },
        { "both members", FakeRpcReply::resultAndError(true, -32025, "no"),
            R"({"error":{"code":-32025,"message":"no"},"id":"R","jsonrpc":"2.0","result":true})"
            "\n" },
        { "garbage", FakeRpcReply::garbage(), "this is not json\n" },
        { "raw, several line feeds", FakeRpcReply::raw("{\"jsonrpc\":\"2.0\",\"result\":null}\n\n\n"),
            "{\"jsonrpc\":\"2.0\",\"result\":null}\n\n\n" },
        { "close at once", FakeRpcReply::closeAtOnce(), "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.setReply("m", c.reply);
        EXPECT_EQ(exchange(call("m", json::object(), "R")), c.expected);
    }

    // The size counts the whole frame, closing line feed included: 1100000 bytes arrive with a
    // single line feed at the end, and the text still parses, with the padding as a string inside
    // the result.
    m_service.setReply("big", FakeRpcReply::oversized(1100000));
    const QByteArray big = exchange(call("big"));
    EXPECT_EQ(big.size(), 1100000);
    EXPECT_TRUE(big.endsWith("}\n"));
    EXPECT_EQ(big.count('\n'), 1);
    EXPECT_TRUE(json::parse(big.toStdString())["result"]["padding"].is_string());
}

TEST_F(FakeWhatsApp, SendsInChunksAndCanStaySilent)
{
    // Pauses long enough that the client reads each piece before the next, even on a busy machine.
    m_service.setReply("slow", FakeRpcReply::ok({ { "ok", true } }).inChunks(3, 500));
    RawClient chunked(m_path);
    chunked.request(call("slow"));
    ASSERT_TRUE(chunked.waitClosed());
    // Two rather than three, since neighbouring pieces may still be read together.
    EXPECT_GE(chunked.chunks().size(), 2); // the pauses keep the pieces apart
    EXPECT_FALSE(chunked.chunks().front().contains('\n'));
    EXPECT_TRUE(chunked.chunks().back().endsWith('\n'));
    EXPECT_EQ(json::parse(chunked.received().toStdString())["result"], json({ { "ok", true } }));

    m_service.setReply("silent", FakeRpcReply::neverAnswer());
    RawClient silent(m_path);
    silent.request(call("silent"));
    // Waits for the request to be recorded first, so the 100 ms of silence that follow are
    // measured after the service had something to answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_service.requests("silent").size() == 1; }, 5000));
    QTest::qWait(100);
    EXPECT_TRUE(silent.received().isEmpty());
    EXPECT_FALSE(silent.closed());

    m_service.setReply("late", FakeRpcReply::ok(1).afterDelay(50));
    RawClient late(m_path);
    late.request(call("late"));
    ASSERT_TRUE(late.waitClosed());
    EXPECT_TRUE(late.received().endsWith("\"result\":1}\n"));
}

TEST_F(FakeWhatsApp, RejectsAndKeepsHalfRequests)
{
    m_service.setRejectConnections(true);
    RawClient rejected(m_path);
    ASSERT_TRUE(rejected.waitClosed());
    EXPECT_TRUE(rejected.received().isEmpty());
    EXPECT_TRUE(m_service.requests().isEmpty());
    m_service.setRejectConnections(false);

    // A client that closes before its line feed leaves a record of what it sent, unanswered.
    {
        RawClient partial(m_path);
        ASSERT_TRUE(partial.socket().waitForConnected(5000));
        partial.send(R"({"jsonrpc":"2.0","id":"X","method":"getThread"})");
        QTest::qWait(50);
        partial.socket().disconnectFromServer();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_service.requests().size() == 1; }, 5000));
    EXPECT_FALSE(m_service.requests()[0].newlineTerminated);
    // The bytes form a complete JSON object naming getThread, yet method stays empty: without the
    // line feed the request is not interpreted.
    EXPECT_TRUE(m_service.requests()[0].method.isEmpty());

    // Bytes after the request line are kept aside: the client should send nothing else.
    m_service.setReply("m", FakeRpcReply::ok(true).afterDelay(30));
    RawClient chatty(m_path);
    chatty.send(QByteArray::fromStdString(call("m").dump()) + "\nextra");
    ASSERT_TRUE(chatty.waitClosed());
    EXPECT_EQ(m_service.requests().last().trailing, "extra");

    // Oversized requests are cut off without an answer.
    m_service.setMaxRequestBytes(1024);
    RawClient flood(m_path);
    // 4096 bytes without a line feed pass the 1024-byte limit before any request is complete, so
    // the service has to stop on size alone.
    flood.send(QByteArray(4096, 'a'));
    ASSERT_TRUE(flood.waitClosed());
    EXPECT_TRUE(flood.received().isEmpty());
}

TEST_F(FakeWhatsApp, StreamsASubscription)
{
    m_service.setReply("subscribe",
        FakeRpcReply::subscription("sub-1",
            { { { "jsonrpc", "2.0" }, { "method", "qr.update" }, { "params", { { "qr", "2@first" } } } } }));
    RawClient client(m_path);
    client.request(call("subscribe", { { "channel", "qr" } }, "SUB-ID"));
    // Seeing the scripted frame shows that the subscription has been set up, so it can be counted
    // and notified from here on.
    ASSERT_TRUE(client.waitFor("2@first"));
    ASSERT_EQ(m_service.openSubscriptions(), 1);

    m_service.notifySubscribers("state.update", { { "state", "connected" } });
    ASSERT_TRUE(client.waitFor("connected"));
    EXPECT_FALSE(client.closed());

    QList<json> frames;
    for (const QByteArray &line : client.received().split('\n')) {
        // The text ends with a line feed, so split() yields an empty last element, which
        // json::parse would reject with an exception.
        if (!line.isEmpty())
            frames.append(json::parse(line.toStdString()));
    }
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0],
        json({ { "jsonrpc", "2.0" }, { "id", "SUB-ID" }, { "result", { { "subscription_id", "sub-1" } } } }));
    EXPECT_EQ(frames[1]["params"]["qr"], "2@first");
    EXPECT_EQ(frames[2],
        json({ { "jsonrpc", "2.0" }, { "method", "state.update" },
            { "params", { { "state", "connected" } } } }));
    EXPECT_EQ(m_service.requests("subscribe")[0].params, json({ { "channel", "qr" } }));

    client.socket().disconnectFromServer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_service.openSubscriptions() == 0; }, 5000));
}

// A Linux sun_path holds 108 bytes including the final NUL, which leaves 107 for the path. Both
// sides of that limit are tried: 107 bytes must work and 108 must fail.
TEST(FakeWhatsAppListen, RefusesPathsTooLongForASocketAddress)
{
    QTemporaryDir dir;
    FakeWhatsAppService service;
    const QString base = dir.path() + "/";
    // Pads the path to 107 characters: a base of 20 gets 87 times 'a'. This needs a base shorter
    // than that and made of single-byte characters, since the limit counts bytes.
    const QString fits = base + QString(107 - base.size(), 'a');
    const QString tooLong = fits + "b";
    EXPECT_FALSE(service.listen(tooLong));
    EXPECT_TRUE(service.errorString().contains("107"));
    ASSERT_TRUE(service.listen(fits)) << service.errorString().toStdString();
    // QLocalSocket stops at 106 bytes, so reach the 107-byte name the way the application does.
    const QByteArray encoded = QFile::encodeName(fits);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The extra byte copies the terminating NUL, so 107 + 1 bytes fill sun_path exactly.
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()) + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0)
        << std::strerror(errno);
    // connect() succeeds as soon as the kernel has queued the connection; the event loop has to
    // run before the service can count it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.connectionsAccepted() == 1; }, 5000));
    ::close(fd);

    // A stale socket file left behind is replaced.
    service.close();
    QFile stale(base + "stale.sock");
    // An ordinary empty file is enough, because bind() fails on a path that already exists,
    // whatever kind of file it is.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(service.listen(stale.fileName())) << service.errorString().toStdString();
}

} // namespace
