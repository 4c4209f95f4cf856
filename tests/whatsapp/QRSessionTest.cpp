/*
 * Runs WhatsAppQRSession against a small scripted server on its own thread and compares the list
 * of events the session gives with the expected one, together with how often it closed its
 * descriptor. A test sets the options, starts the server where it needs one, calls startSession(),
 * and waits with eventually() for an event or for isFinished(). Cutting into frames, the size cap,
 * timeouts, waiting for the socket and cancelling are tested this way; the last test hands single
 * frames to eventForFrame() without a connection.
 */
#include "support/Eventually.h"
#include "whatsapp/WhatsAppQRSession.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace zarvo;
using nlohmann::json;
using Event = WhatsAppQRSession::Event;

namespace {

// A service that accepts one subscription, reads its request line and then plays a script:
// pieces of bytes written one by one, with pauses, then either closes or holds the connection
// until the client closes it.
class ScriptedService {
public:
    struct Piece {
        QByteArray bytes;
        // A stream socket keeps no write boundaries. The pause lets the client read what came
        // before, so that pieces arrive as separate reads.
        int pauseBeforeMs = 0;
    };
    using Script = std::function<QList<Piece>(const QString &requestId)>;

    // Only stores the script; the socket and the thread come into being in listen().
    ScriptedService(QString path, Script script, bool holdOpen)
        : m_path(std::move(path))
        , m_script(std::move(script))
        , m_holdOpen(holdOpen)
    {
    }
    // The thread uses the listener, so it is stopped and joined before the descriptor is closed.
    // It sees m_stop within about 20 ms while polling, but not while it reads a request, so a
    // connected session should be destroyed first; declaring it after the service does that.
    ~ScriptedService()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    // The thread starts only once the socket listens, so a client may connect as soon as this
    // returns true. On failure no thread exists, which is why the destructor asks joinable().
    bool listen()
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(m_path);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 4) != 0)
            return false;
        m_thread = std::thread([this] { serve(); });
        return true;
    }

    int accepted() const { return m_accepted; }
    // Set just in the holdOpen mode, where the service keeps reading; without it the service
    // closes first and this stays false.
    bool peerClosed() const { return m_peerClosed; }
    // Returns a copy made under the lock, because the service thread writes the line while the
    // test may be asking for it.
    QByteArray requestLine() const
    {
        std::lock_guard lock(m_mutex);
        return m_request;
    }

private:
    // Waits at most ms milliseconds. False means that nothing came in that time or that poll()
    // failed.
    bool readable(int fd, int ms)
    {
        pollfd entry { fd, POLLIN, 0 };
        return ::poll(&entry, 1, ms) > 0;
    }

    void serve()
    {
        // Short waits instead of a blocking accept(), so that the thread can end when no client
        // ever comes.
        while (!m_stop && !readable(m_listener, 20)) { }
        if (m_stop)
            return;
        const int client = ::accept(m_listener, nullptr, nullptr);
        ++m_accepted;
        QByteArray line;
        char byte = 0;
        // Reads byte by byte to stop exactly at the line feed, which is not stored. If the client
        // closes early, the part received so far is kept.
        while (::read(client, &byte, 1) == 1 && byte != '\n')
            line.append(byte);
        {
            std::lock_guard lock(m_mutex);
            // Stored before the script plays, so a test that has seen a reply can rely on
            // requestLine().
            m_request = line;
        }
        // Parsing without exceptions gives a discarded value for bad input, which is not an object
        // and so leads to an empty id. An exception leaving this thread would end the whole test
        // program.
        const json request = json::parse(line.toStdString(), nullptr, false);
        const QString id = request.is_object() && request.contains("id") && request["id"].is_string()
            ? QString::fromStdString(request["id"].get<std::string>())
            : QString();
        // The script gets the id because the session tells its own reply by it. The client may be
        // gone before the last piece, as in the over-the-cap test; MSG_NOSIGNAL then makes send()
        // fail instead of raising SIGPIPE.
        for (const Piece &piece : m_script(id)) {
            if (piece.pauseBeforeMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(piece.pauseBeforeMs));
            (void)::send(client, piece.bytes.constData(), size_t(piece.bytes.size()), MSG_NOSIGNAL);
        }
        if (m_holdOpen) {
            char sink[4096];
            while (!m_stop) {
                if (!readable(client, 20))
                    continue;
                // Zero or an error means that the client has closed. Anything it still sends is
                // read and thrown away.
                if (::read(client, sink, sizeof sink) <= 0) {
                    m_peerClosed = true;
                    break;
                }
            }
        }
        ::close(client);
    }

    QString m_path;
    Script m_script;
    bool m_holdOpen;
    int m_listener = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_accepted { 0 };
    std::atomic<bool> m_peerClosed { false };
    // Mutable, so that the const requestLine() can lock it.
    mutable std::mutex m_mutex;
    QByteArray m_request;
};

// dump() escapes line feeds inside strings, so the one added here is the only one in the frame and
// ends it.
QByteArray reply(const QString &id, const json &result)
{
    return QByteArray::fromStdString(
               json({ { "jsonrpc", "2.0" }, { "id", id.toStdString() }, { "result", result } }).dump())
        + '\n';
}

// Has no id, which is what sets a notification apart from a reply.
QByteArray notification(const char *method, const json &params)
{
    return QByteArray::fromStdString(
               json({ { "jsonrpc", "2.0" }, { "method", method }, { "params", params } }).dump())
        + '\n';
}

// Accepts the subscription with this id, then stays silent.
ScriptedService::Script acceptsThenSilent(const char *subscriptionId)
{
    // Keeps the pointer, not a copy of the text, so the argument has to outlive the script. The
    // tests pass string literals.
    return [subscriptionId](const QString &id) {
        return QList<ScriptedService::Piece> { { reply(id, { { "subscription_id", subscriptionId } }) } };
    };
}

// Collects what a session does: events in the order received, and the number of closes. Tests that
// run several passes in one body have to reset both themselves.
class QRSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Just a path at this point. Nothing exists there until a test starts a service or binds a
        // socket.
        options.socketPath = dir.filePath(QStringLiteral("daemon.sock"));
        // Counts and then really closes, since the service notices the end of the connection only
        // through that. The session may call this from its worker thread, hence the atomic
        // counter.
        options.closeFd = [this](int fd) {
            ++closes;
            return ::close(fd);
        };
    }

    std::unique_ptr<WhatsAppQRSession> startSession()
    {
        auto session = std::make_unique<WhatsAppQRSession>(options);
        // Connected before start(), so the first event cannot be missed. The lambda uses the
        // fixture, and the session is a local of the test, so it is gone before the fixture is.
        QObject::connect(session.get(), &WhatsAppQRSession::eventReceived,
            [this](const WhatsAppQRSession::Event &event) { events.append(event); });
        session->start();
        return session;
    }

    // Looks at the last event only. An Error also follows a bad frame after which reading goes on,
    // so a test that sends such frames has to wait for Closed itself.
    bool ended()
    {
        return !events.isEmpty()
            && (events.last().kind == Event::Kind::Closed || events.last().kind == Event::Kind::Error);
    }

    QTemporaryDir dir;
    WhatsAppQRSession::Options options;
    std::atomic<int> closes { 0 };
    QList<Event> events;
};

TEST_F(QRSessionTest, SubscribesAndHandsOutFramesWhateverTheReadsCutThem)
{
    ScriptedService service(
        options.socketPath,
        [](const QString &id) {
            // This frame is cut after byte 5 and after byte 15. Its rest shares a write with the
            // next frame, whose line feed is chopped off and sent alone as the last piece. The
            // session must therefore hold back "connected" until that single byte arrives.
            const QByteArray state = notification("state.update", { { "state", "connecting" } });
            return QList<ScriptedService::Piece> {
                // Two frames in one write.
                { reply(id, { { "subscription_id", "sub-1" } })
                    + notification("qr.update", { { "qr", "2@abc" } }) },
                // One frame over three writes.
                { state.first(5), 50 },
                { state.mid(5, 10), 50 },
                { state.mid(15) + notification("state.update", { { "state", "connected" } }).chopped(1), 50 },
                { "\n", 50 },
            };
        },
        false);
    ASSERT_TRUE(service.listen());
    auto session = startSession();
    ASSERT_TRUE(eventually([&] { return ended(); }, 20000));
    // Closed comes last because the service, not holding the connection, closes it after the
    // script.
    EXPECT_EQ(events,
        (QList<Event> { Event::subscribed(QStringLiteral("sub-1")), Event::qrUpdate(QStringLiteral("2@abc")),
            Event::stateUpdate(QStringLiteral("connecting")), Event::stateUpdate(QStringLiteral("connected")),
            Event::closed() }));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\{\"id\":\"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-"
                                          "9A-F]{12}\",\"jsonrpc\":\"2\\.0\","
                                          "\"method\":\"subscribe\",\"params\":\\{\"channel\":\"qr\"\\}\\}$"))
            .match(QString::fromUtf8(service.requestLine()))
            .hasMatch())
        << service.requestLine().toStdString();
    // The Closed event may come before the worker is done, so the closes are counted after
    // isFinished().
    EXPECT_TRUE(eventually([&] { return session->isFinished(); }, 20000));
    EXPECT_EQ(closes, 1);
}

// Six frames give five events: the reply carrying a foreign id is passed over in silence. An error
// frame or a malformed one does not end the session, since the QR code sent last still arrives.
TEST_F(QRSessionTest, BadFramesAreReportedAndReadingGoesOn)
{
    ScriptedService service(
        options.socketPath,
        [](const QString &id) {
            return QList<ScriptedService::Piece> {
                { "\n" },
                { "[1,2]\n" },
                { reply(QStringLiteral("SOMEONE-ELSE"), { { "subscription_id", "x" } }) },
                { "{\"jsonrpc\":\"2.0\",\"id\":null,\"error\":{}}\n" },
                { reply(id, json::object()) },
                { notification("qr.update", { { "qr", "QR-2" } }) },
            };
        },
        false);
    ASSERT_TRUE(service.listen());
    auto session = startSession();
    // Waits for Closed and not for ended(), which would already be true after the first bad frame.
    ASSERT_TRUE(
        eventually([&] { return !events.isEmpty() && events.last().kind == Event::Kind::Closed; }, 20000));
    // The empty line leaves nothing after the colon. Our own reply had no subscription_id, so the
    // event carries "(unknown)" in its place.
    EXPECT_EQ(events,
        (QList<Event> { Event::error(QStringLiteral("daemon sent a malformed frame: ")),
            Event::error(QStringLiteral("daemon sent a malformed frame: [1,2]")),
            Event::error(QStringLiteral("daemon RPC error -1: unknown error")),
            Event::subscribed(QStringLiteral("(unknown)")), Event::qrUpdate(QStringLiteral("QR-2")),
            Event::closed() }));
}

TEST_F(QRSessionTest, AFrameMayFillTheCapButNotOneByteMore)
{
    // The cap is 1,000,000 bytes before the line feed: exactly that many is still a frame, one
    // more drops the connection.
    for (const bool overCap : { false, true }) {
        SCOPED_TRACE(overCap ? "1,000,001 bytes" : "1,000,000 bytes");
        events.clear();
        closes = 0;
        // Closing a Unix socket leaves its file behind, and bind() fails on an existing path, so
        // the second pass needs it removed.
        QFile::remove(options.socketPath);
        // Not JSON and without a line feed, so it is one single frame that ends up malformed.
        const QByteArray body(overCap ? 1'000'001 : 1'000'000, 'x');
        ScriptedService service(
            options.socketPath,
            [&](const QString &) {
                // The pause keeps the line feed back, so the session holds the full body with no
                // end in sight and has to decide by length alone.
                return QList<ScriptedService::Piece> {
                    { body },
                    { "\n" + notification("qr.update", { { "qr", "after" } }), 300 },
                };
            },
            true);
        ASSERT_TRUE(service.listen());
        auto session = startSession();
        if (overCap) {
            ASSERT_TRUE(eventually([&] { return ended(); }, 20000));
            // No error comes before Closed, and the oversized text is not handed out in part.
            EXPECT_EQ(events, QList<Event> { Event::closed() });
            EXPECT_TRUE(eventually([&] { return service.peerClosed(); }, 20000))
                << "the connection was dropped";
        } else {
            ASSERT_TRUE(eventually([&] { return events.size() == 2; }, 20000));
            // The error text repeats the whole frame, a million characters, without shortening it.
            EXPECT_EQ(events[0],
                Event::error(QStringLiteral("daemon sent a malformed frame: ") + QString::fromLatin1(body)));
            EXPECT_EQ(events[1], Event::qrUpdate(QStringLiteral("after")));
        }
        // At the cap the service still holds the connection, so destroying the session is what
        // closes it. The count is read right afterwards, so the close must be done when reset()
        // returns.
        session.reset();
        EXPECT_EQ(closes, 1);
    }
}

// The service holds the connection open, so nothing but the 300 ms timeout can end it. Running out
// of time gives Closed, not an Error.
TEST_F(QRSessionTest, SilenceOutlastingTheReceiveTimeoutCloses)
{
    options.ioTimeoutMs = 300;
    ScriptedService service(options.socketPath, acceptsThenSilent("s"), true);
    ASSERT_TRUE(service.listen());
    auto session = startSession();
    ASSERT_TRUE(eventually([&] { return ended(); }, 20000));
    EXPECT_EQ(events, (QList<Event> { Event::subscribed(QStringLiteral("s")), Event::closed() }));
    EXPECT_TRUE(eventually([&] { return service.peerClosed(); }, 20000));
}

TEST_F(QRSessionTest, WaitsEightSecondsForTheSocketFile)
{
    // Virtual time: every look at the clock moves it on by one poll step.
    options.socketPollMs = 1;
    // In the first pass the service appears just inside the limit, in the second (-1) never.
    for (const qint64 appearAt : { qint64(7900), qint64(-1) }) {
        SCOPED_TRACE(appearAt);
        events.clear();
        closes = 0;
        QFile::remove(options.socketPath);
        // Declared before the session and thus destroyed after it, because the session's clock
        // refers to both of these.
        std::atomic<qint64> now { 0 };
        std::atomic<qint64> seenAt { -1 };
        ScriptedService service(options.socketPath, acceptsThenSilent("late"), true);
        options.clockMs = [&, appearAt] {
            // fetch_add returns the value before the step, so the clock reads 0, 150, 300 and so
            // on. The first reading of at least 7900 is 7950, still within 8000; the one after it,
            // 8100, is not.
            const qint64 t = now.fetch_add(150);
            // The check on seenAt lets listen() run once, though the clock may be read again
            // later.
            if (appearAt >= 0 && t >= appearAt && seenAt < 0) {
                seenAt = t;
                EXPECT_TRUE(service.listen());
            }
            return t;
        };
        auto session = startSession();
        ASSERT_TRUE(eventually([&] { return !events.isEmpty(); }, 20000));
        if (appearAt >= 0) {
            EXPECT_EQ(events.first(), Event::subscribed(QStringLiteral("late")));
            EXPECT_LE(seenAt, 8000);
        } else {
            EXPECT_EQ(events, QList<Event> { Event::error(WhatsAppQRSession::kServiceDidNotStart) });
            // Shows that the session used up the full wait instead of giving up early.
            EXPECT_GT(now.load(), 8000);
            EXPECT_TRUE(eventually([&] { return session->isFinished(); }, 20000));
            EXPECT_EQ(closes, 0) << "nothing was opened";
        }
    }
}

TEST_F(QRSessionTest, ASocketFileNobodyListensOnIsOneError)
{
    {
        // bind() creates the file and close() leaves it there. As listen() is never called,
        // connecting is refused, unlike in the test above, where the file itself is missing.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(options.socketPath);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }
    auto session = startSession();
    ASSERT_TRUE(eventually([&] { return session->isFinished(); }, 20000));
    // Lets events still queued for this thread arrive, so that a second error would show up in the
    // list.
    QCoreApplication::processEvents();
    EXPECT_EQ(events,
        QList<Event> { Event::error(QStringLiteral(
            "WhatsApp lost its connection. Try toggling WhatsApp off and back on in Settings.")) });
}

TEST_F(QRSessionTest, ACancelWakesABlockedReadAndTheWorkerClosesOnce)
{
    // Three times as long as the wait below, so the session can finish in time only if cancel()
    // wakes the read.
    options.ioTimeoutMs = 30'000;
    ScriptedService service(options.socketPath, acceptsThenSilent("s"), true);
    ASSERT_TRUE(service.listen());
    auto session = startSession();
    // Once the subscription has been reported the service is silent, so the worker is waiting for
    // data when the cancel comes.
    ASSERT_TRUE(eventually([&] { return events.size() == 1; }, 20000));
    session->cancel();
    // Far sooner than the receive timeout.
    ASSERT_TRUE(eventually([&] { return session->isFinished(); }, 10000));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(eventually([&] { return service.peerClosed(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(events, QList<Event> { Event::subscribed(QStringLiteral("s")) }) << "nothing after the cancel";
    // Destroying a session that was cancelled and has finished must not close the descriptor
    // again, as its number could belong to something else by then.
    session.reset();
    EXPECT_EQ(closes, 1);
}

// The session is cancelled while it waits for the socket file. The service starts only after it
// has finished, to show that nothing of the session is left to connect.
TEST_F(QRSessionTest, ACancelBeforeTheSocketAppearsLeavesNoConnection)
{
    auto session = startSession();
    session->cancel();
    ASSERT_TRUE(eventually([&] { return session->isFinished(); }, 10000));
    ScriptedService service(
        options.socketPath, [](const QString &) { return QList<ScriptedService::Piece> {}; }, true);
    ASSERT_TRUE(service.listen());
    // Time for a late connection to turn up. Without it the count of 0 would be read before one
    // could arrive.
    QTest::qWait(300);
    EXPECT_EQ(service.accepted(), 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(closes, 0);
}

// eventForFrame() needs the frame and the id of our request and no session, so the rules can be
// listed as a table. A case without an expected event is a frame that has to be ignored.
TEST(QRSessionFrames, EachFrameGivesAtMostOneEvent)
{
    // Upper case like the ids the session sends. The comparison is exact, so the same id in lower
    // case counts as foreign.
    const QString id = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    struct Case {
        const char *name;
        QByteArray frame;
        std::optional<Event> expected;
    };
    // The frame follows this prefix as received, except when it is not valid UTF-8; then
    // "<non-utf8>" stands in for it.
    const QString malformed = QStringLiteral("daemon sent a malformed frame: ");
    // An error frame is reported whatever its id, even null or foreign, but the id key has to be
    // there and error has to be an object. A code that is not an integer becomes -1 and a message
    // that is not text becomes "unknown error", so 2.5 and 7 give "-1: unknown error". State names
    // pass unchecked, while a QR code must be text.
    const Case cases[] = {
        { "empty line", "", Event::error(malformed) },
        { "array", "[{\"id\":1}]", Event::error(malformed + QStringLiteral("[{\"id\":1}]")) },
        { "bare string", "\"qr\"", Event::error(malformed + QStringLiteral("\"qr\"")) },
        { "broken object", "{\"id\":", Event::error(malformed + QStringLiteral("{\"id\":")) },
        { "not UTF-8", "{\"a\":\"\xff\"}", Event::error(malformed + QStringLiteral("<non-utf8>")) },
        { "error with code and message",
            "{\"id\":\"other\",\"error\":{\"code\":-32010,\"message\":\"not paired\"}}",
            Event::error(QStringLiteral("daemon RPC error -32010: not paired")) },
        { "error with a null id and nothing in it", "{\"id\":null,\"error\":{}}",
            Event::error(QStringLiteral("daemon RPC error -1: unknown error")) },
        { "error with a fractional code", "{\"id\":1,\"error\":{\"code\":2.5,\"message\":7}}",
            Event::error(QStringLiteral("daemon RPC error -1: unknown error")) },
        { "error without an id", "{\"error\":{\"code\":1,\"message\":\"m\"}}", std::nullopt },
        { "error that is not an object", "{\"id\":null,\"error\":\"bad\"}", std::nullopt },
        { "our reply", "{\"id\":\"" + id.toUtf8() + "\",\"result\":{\"subscription_id\":\"s-9\"}}",
            Event::subscribed(QStringLiteral("s-9")) },
        { "our reply without an id of its own",
            "{\"id\":\"" + id.toUtf8() + "\",\"result\":{\"subscription_id\":3}}",
            Event::subscribed(QStringLiteral("(unknown)")) },
        { "our reply in lower case", "{\"id\":\"" + id.toLower().toUtf8() + "\",\"result\":{}}",
            std::nullopt },
        { "a foreign reply", "{\"id\":\"X\",\"result\":{\"subscription_id\":\"s\"}}", std::nullopt },
        { "our reply with a result that is no object", "{\"id\":\"" + id.toUtf8() + "\",\"result\":true}",
            std::nullopt },
        { "a code", "{\"method\":\"qr.update\",\"params\":{\"qr\":\"2@x,y\"}}",
            Event::qrUpdate(QStringLiteral("2@x,y")) },
        { "a code that is a number", "{\"method\":\"qr.update\",\"params\":{\"qr\":12}}", std::nullopt },
        { "connected", "{\"method\":\"state.update\",\"params\":{\"state\":\"connected\"}}",
            Event::stateUpdate(QStringLiteral("connected")) },
        { "a state it does not know", "{\"method\":\"state.update\",\"params\":{\"state\":\"odd\"}}",
            Event::stateUpdate(QStringLiteral("odd")) },
        { "another method", "{\"method\":\"chat.update\",\"params\":{\"qr\":\"x\"}}", std::nullopt },
        { "params not an object", "{\"method\":\"qr.update\",\"params\":[\"x\"]}", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WhatsAppQRSession::eventForFrame(c.frame, id), c.expected);
    }
}

} // namespace
