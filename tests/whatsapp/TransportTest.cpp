/*
 * Exercises the JSON-RPC client over real Unix sockets, with a fake service at the other end that
 * gives a scripted reply for each method. A test sets the reply, calls through call(), which
 * delivers on the caller's thread, or through callSync(), which blocks and so runs on a worker
 * here, and then checks the result or the kind of error. CallOptions carries the socket path, the
 * timeout and the reply cap, which a test tightens before it calls. The tests outside the fixture
 * cover deleted receivers and the socket path itself: missing, stale, too long or under an
 * overridden home.
 */
#include "WhatsAppTestSupport.h"

#include "core/AppStoragePaths.h"
#include "core/PoolJob.h"
#include "support/FakeWhatsAppService.h"
#include "support/ScopedEnv.h"
#include "whatsapp/WhatsAppRPCClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::WhatsAppRPCClient;
using nlohmann::json;

namespace {

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("daemon.sock"));
        // The service has to listen before the first call, because a missing socket file would be
        // reported as DaemonNotInstalled before anything is sent.
        ASSERT_TRUE(service.listen(path)) << service.errorString().toStdString();
        options.socketPath = path;
    }

    // Makes the asynchronous call and waits for it. awaitAsync() supplies the context object and
    // the callback; if no outcome comes back, a read error stands in for it.
    RPCOutcome<QByteArray> callAsync(const QString &method, const json &params = json::object())
    {
        auto got = watest::awaitAsync<QByteArray>(
            [&](QObject *context, auto done) { call(method, params, context, std::move(done), options); });
        return got.value_or(
            RPCOutcome<QByteArray>::failure(RPCError::readError(QStringLiteral("no outcome"))));
    }

    // Members are destroyed in reverse order, so the service goes before the folder that holds its
    // socket.
    QTemporaryDir dir;
    QString path;
    FakeWhatsAppService service;
    CallOptions options;
};

TEST_F(TransportTest, RepliesOfEveryShapeGiveTheResultOrTheMatchingError)
{
    // A row either has a result or leaves it empty and names an error kind. The code is compared
    // only for RpcError rows, so its default of 0 means nothing in the others.
    struct Case {
        const char *name;
        FakeRpcReply reply;
        std::optional<json> result; // expected result, else the error below
        RPCError::Kind kind = RPCError::Kind::ReadError;
        int code = 0;
    };
    // A reply that doesn't decode is a ReadError: no jsonrpc member, a numeric id, an error
    // without a code, or a second line of JSON. One that decodes but offers neither result nor
    // error, such as a null result, is an InvalidResponse. Another string or null as id is
    // accepted, and extra line ends are dropped. 1765432109876 doesn't fit in 32 bits and has to
    // come back as the same integer. A connection closed before any reply counts as
    // PeerAuthRejected, while one closed after a reply without a line feed still gives its result.
    const Case cases[] = {
        { "plain", FakeRpcReply::ok({ { "ok", true } }), json { { "ok", true } } },
        { "crlf", FakeRpcReply::ok(json::array({ 1, 2 })).withCrlf(), json::array({ 1, 2 }) },
        { "chunks joined", FakeRpcReply::ok({ { "text", std::string(9000, 'a') } }).inChunks(5, 2),
            json { { "text", std::string(9000, 'a') } } },
        { "no line feed, then close", FakeRpcReply::ok("done").withoutNewline(), json("done") },
        { "several line ends", FakeRpcReply::raw("{\"jsonrpc\":\"2.0\",\"result\":7}\r\n\n\r\n"), json(7) },
        { "other id accepted", FakeRpcReply::ok(false).withId("someone else"), json(false) },
        { "null id accepted", FakeRpcReply::ok(1).withId(nullptr), json(1) },
        { "13-digit stamp exact", FakeRpcReply::ok({ { "ts", 1765432109876LL } }),
            json { { "ts", 1765432109876LL } } },
        { "error wins over result", FakeRpcReply::resultAndError({ { "ok", true } }, -32024, "limit"),
            std::nullopt, RPCError::Kind::RpcError, -32024 },
        { "plain error", FakeRpcReply::error(-32010, "not connected"), std::nullopt, RPCError::Kind::RpcError,
            -32010 },
        { "null result", FakeRpcReply::ok(nullptr), std::nullopt, RPCError::Kind::InvalidResponse },
        { "numeric id", FakeRpcReply::ok(1).withId(5), std::nullopt, RPCError::Kind::ReadError },
        { "garbage", FakeRpcReply::garbage(), std::nullopt, RPCError::Kind::ReadError },
        { "no jsonrpc member", FakeRpcReply::raw("{\"result\":1}\n"), std::nullopt,
            RPCError::Kind::ReadError },
        { "error without code", FakeRpcReply::raw("{\"jsonrpc\":\"2.0\",\"error\":{\"message\":\"x\"}}\n"),
            std::nullopt, RPCError::Kind::ReadError },
        { "two lines in one chunk",
            FakeRpcReply::raw("{\"jsonrpc\":\"2.0\",\"result\":1}\n{\"jsonrpc\":\"2.0\"}\n"), std::nullopt,
            RPCError::Kind::ReadError },
        { "closed at once", FakeRpcReply::closeAtOnce(), std::nullopt, RPCError::Kind::PeerAuthRejected },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row replaces the reply for the same method, so the rows need no cleanup between
        // them.
        service.setReply(QStringLiteral("probe"), c.reply);
        const RPCOutcome<QByteArray> outcome = callAsync(QStringLiteral("probe"));
        if (c.result) {
            // The message after the assertion is evaluated only when it fails, so the empty error
            // isn't touched when there is a value.
            ASSERT_TRUE(outcome.value.has_value()) << outcome.error->description().toStdString();
            // Compared as parsed JSON, so the spacing of the returned bytes plays no part here.
            EXPECT_EQ(json::parse(outcome.value->toStdString()), *c.result);
        } else {
            ASSERT_TRUE(outcome.error.has_value());
            EXPECT_EQ(outcome.error->kind, c.kind) << toString(outcome.error->kind).toStdString();
            if (c.kind == RPCError::Kind::RpcError) {
                EXPECT_EQ(outcome.error->code, c.code);
            }
        }
    }
}

TEST_F(TransportTest, TheRequestIsOneCompactLineWithAFreshUpperCaseId)
{
    service.setReply(QStringLiteral("getConnectionStatus"), FakeRpcReply::ok({ { "state", "connected" } }));
    service.setReply(QStringLiteral("getThread"), FakeRpcReply::ok({ { "messages", json::array() } }));
    ASSERT_TRUE(callAsync(QStringLiteral("getConnectionStatus")));
    // Null parameters must go out as an empty object; the check on requests[1] below relies on
    // this call being the second.
    ASSERT_TRUE(callAsync(QStringLiteral("getConnectionStatus"), nullptr));
    ASSERT_TRUE(
        callAsync(QStringLiteral("getThread"), { { "thread_jid", "a b@s.whatsapp.net" }, { "limit", 5 } }));

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3);
    // The usual UUID form of 8-4-4-4-12 hex digits, with upper-case letters only.
    const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    for (const FakeRpcRequest &request : requests) {
        EXPECT_TRUE(request.newlineTerminated);
        EXPECT_TRUE(request.trailing.isEmpty());
        // dump() without arguments writes no spaces or line breaks, so parsing the line and
        // dumping it again must give back the very same text.
        EXPECT_EQ(request.line.toStdString(), request.envelope.dump()) << "not compact";
        EXPECT_EQ(request.envelope["jsonrpc"], "2.0");
        EXPECT_TRUE(uuid.match(QString::fromStdString(request.id.get<std::string>())).hasMatch());
    }
    EXPECT_EQ(requests[0].params, json::object());
    EXPECT_EQ(requests[1].params, json::object());
    // The same method called twice still gets two different ids.
    EXPECT_NE(requests[0].id, requests[1].id);
    EXPECT_EQ(requests[2].params, json({ { "thread_jid", "a b@s.whatsapp.net" }, { "limit", 5 } }));
}

TEST_F(TransportTest, AServiceThatNeverAnswersOrRejectsTheClient)
{
    // A short limit keeps the test quick, since the first reply never comes and the call has to
    // run into it.
    options.timeoutMs = 150;
    service.setReply(QStringLiteral("probe"), FakeRpcReply::neverAnswer());
    RPCOutcome<QByteArray> outcome = callAsync(QStringLiteral("probe"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, RPCError::Kind::Timeout);
    EXPECT_TRUE(outcome.error->isServiceUnavailable());

    // The scripted reply is still set to never answer, but a connection turned away is reported as
    // such and not as a timeout.
    service.setRejectConnections(true);
    outcome = callAsync(QStringLiteral("probe"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, RPCError::Kind::PeerAuthRejected);
}

TEST_F(TransportTest, AReplyBeyondTheCapIsRefused)
{
    // The cap is 65536 bytes and the first reply asks for 204800, so it passes the cap by a wide
    // margin.
    options.maxReplyBytes = 64 * 1024;
    service.setReply(QStringLiteral("probe"), FakeRpcReply::oversized(200 * 1024));
    RPCOutcome<QByteArray> outcome = callAsync(QStringLiteral("probe"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, RPCError::Kind::InvalidResponse);

    // Just under the cap still reads, the service's trailing line feed included.
    service.setReply(QStringLiteral("probe"), FakeRpcReply::oversized(64 * 1024));
    outcome = callAsync(QStringLiteral("probe"));
    EXPECT_TRUE(outcome.value.has_value());
}

TEST_F(TransportTest, TheBlockingCallWorksFromAWorkerAndTheAsyncOnePublishesOnTheCallersThread)
{
    service.setReply(QStringLiteral("probe"), FakeRpcReply::ok({ { "n", 1 } }));
    // The blocking call is made from another thread, as it would hold up the main one while it
    // waits.
    const auto sync = watest::offMainThread(
        [this] { return callSync(QStringLiteral("probe"), json::object(), options); });
    ASSERT_TRUE(sync.value.has_value());
    // Exact bytes this time: only the result member comes back, without the envelope around it.
    EXPECT_EQ(*sync.value, QByteArray("{\"n\":1}"));

    QThread *deliveredOn = nullptr;
    // Wraps the callback to note the thread it runs on before passing the outcome to done, which
    // is what ends the wait.
    auto got = watest::awaitAsync<QByteArray>([&](QObject *context, auto done) {
        call(
            QStringLiteral("probe"), json::object(), context,
            [&deliveredOn, done](RPCOutcome<QByteArray> outcome) {
                deliveredOn = QThread::currentThread();
                done(std::move(outcome));
            },
            options);
    });
    ASSERT_TRUE(got && got->value);
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(TransportBackground, AContextDeletedWhileItsWorkRunsHearsNothingAndALiveOneHearsOnTheMainThread)
{
    // Each context goes on the main thread while its work may be finishing on the pool.
    constexpr int kContexts = 64;
    // Pool threads raise this counter at the same time, so it is atomic. heard can be a plain int
    // because deliveries are expected on the main thread only.
    std::atomic<int> ran = 0;
    int heard = 0;
    for (int i = 0; i < kContexts; ++i) {
        auto *context = new QObject;
        // The work captures ran and not the context, so it can go on after the delete below.
        // Deleting the receiver drops the delivery, not the work.
        runInBackground<int>(
            [&ran] { return ran.fetch_add(1) + 1; }, context, [&heard](int) { ++heard; });
        delete context;
    }
    QObject live;
    QThread *deliveredOn = nullptr;
    runInBackground<int>([] { return 7; }, &live, [&](int value) {
        deliveredOn = QThread::currentThread();
        heard += value;
    });
    // First all work has to finish, then the results queued for this thread have to be handed out.
    // Without the second step the live context would hear nothing, as no event loop runs here.
    ASSERT_TRUE(PoolJob::applicationPool()->waitForDone(20000));
    QCoreApplication::sendPostedEvents();
    // All 64 pieces of work ran, although none of their receivers was left.
    EXPECT_EQ(ran.load(), kContexts);
    // Only the live context adds its 7. A single delivery to a deleted context would make this 8.
    EXPECT_EQ(heard, 7);
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(TransportEndpoint, NoFileNoListenerAndAVanishedSocket)
{
    QTemporaryDir dir;
    CallOptions options;

    // No file at this path means the service isn't installed, which is found out before a
    // connection is tried.
    options.socketPath = dir.filePath(QStringLiteral("missing.sock"));
    auto outcome
        = watest::offMainThread([&] { return callSync(QStringLiteral("probe"), json::object(), options); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, RPCError::Kind::DaemonNotInstalled);
    // The failed call must not leave a file behind, or the next one would report a different
    // error.
    EXPECT_FALSE(QFile::exists(*options.socketPath));

    // A socket file left behind by a service that stopped: connect is refused.
    const QString stale = dir.filePath(QStringLiteral("stale.sock"));
    {
        // bind() creates the socket file, and close() doesn't remove it. As listen() is never
        // called, a later connect finds the file but nobody behind it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(stale);
        // Copies no terminating zero; the address was zeroed above, so the path still ends
        // correctly.
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }
    options.socketPath = stale;
    outcome
        = watest::offMainThread([&] { return callSync(QStringLiteral("probe"), json::object(), options); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, RPCError::Kind::DaemonNotRunning);

    // Gone between the check and connect.
    auto direct = sendOneFrame(dir.filePath(QStringLiteral("gone.sock")), "{}\n", options);
    // sendOneFrame() goes straight to connect, so a missing file gives DaemonNotRunning here,
    // where callSync() said DaemonNotInstalled.
    ASSERT_TRUE(direct.error);
    EXPECT_EQ(direct.error->kind, RPCError::Kind::DaemonNotRunning);
}

TEST(TransportEndpoint, ThePathMayFillTheWholeAddressButNotOneByteMore)
{
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    // The limit is in bytes of the encoded name, not in characters. The 5 is the length of
    // ".sock": if the limit were 107 and the base 20 bytes long, 82 fill characters would make 20
    // + 82 + 5 = 107.
    const int fill = kMaxSocketPathBytes - int(QFile::encodeName(base).size()) - 5; // "x…x.sock"
    // Fails early if the temporary folder's own path is already so long that no name of the wanted
    // length fits.
    ASSERT_GT(fill, 0);
    const QString longest = base + QString(fill, QLatin1Char('x')) + QStringLiteral(".sock");
    ASSERT_EQ(QFile::encodeName(longest).size(), kMaxSocketPathBytes);

    FakeWhatsAppService service;
    // Both ends must manage the longest path: the fake service binds to it here, and the client
    // connects to it below.
    ASSERT_TRUE(service.listen(longest)) << service.errorString().toStdString();
    service.setReply(QStringLiteral("probe"), FakeRpcReply::ok(true));
    CallOptions options;
    options.socketPath = longest;
    auto outcome
        = watest::offMainThread([&] { return callSync(QStringLiteral("probe"), json::object(), options); });
    ASSERT_TRUE(outcome.value.has_value()) << outcome.error->description().toStdString();

    const QString tooLong = longest + QLatin1Char('x');
    QFile touch(tooLong);
    ASSERT_TRUE(touch.open(QIODevice::WriteOnly)); // present, so the length check is reached
    touch.close();
    options.socketPath = tooLong;
    outcome
        = watest::offMainThread([&] { return callSync(QStringLiteral("probe"), json::object(), options); });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, RPCError::Kind::SocketError);
    // The error names the length as the cause, so an overlong path isn't mistaken for a service
    // that is missing or stopped.
    EXPECT_EQ(outcome.error->errnoValue, ENAMETOOLONG);
    EXPECT_EQ(outcome.error->op, QStringLiteral("path too long"));
}

TEST(TransportEndpoint, TheSocketLivesUnderTheRealHomeWhateverTheOverride)
{
    // Set before either path is asked for, so both socketPath() and realHome() have to ignore it.
    // Other storage may follow the override, but the socket stays where it is.
    ScopedEnv override(AppStoragePaths::kHomeOverrideVariable, "/tmp/somewhere-else");
    EXPECT_EQ(socketPath(), AppStoragePaths::realHome() + QStringLiteral("/.pelta-mcp/daemon.sock"));
    EXPECT_FALSE(socketPath().startsWith(QStringLiteral("/tmp/somewhere-else")));
}

} // namespace
