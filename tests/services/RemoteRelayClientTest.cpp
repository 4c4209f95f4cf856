/*
 * Checks the URL rules for a relay and the HTTPS client that exchanges JSON with it. The policy
 * tests feed fixed strings to static functions and need no network. The client tests share a
 * fixture that starts a fresh loopback server per test, makes the client trust its certificate and
 * turns the asynchronous send into a blocking call. They set up a reply first, then send, then
 * judge both the result and the server's request log, since the log shows what really left the
 * client. The client's timeout runs on the virtual scheduler, while waits for network traffic take
 * real time.
 */
#include "services/RemoteRelayClient.h"
#include "services/RemoteHostingPolicy.h"
#include "support/Eventually.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestTlsIdentity.h"
#include "support/VirtualScheduler.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

TEST(RemoteHostingPolicyTest, OriginTable)
{
    struct Case {
        const char *text;
        const char *expected; // nullptr: refused
    };
    // Surrounding whitespace is trimmed and a bare trailing slash is kept as given. A longer path,
    // user info, query, fragment, missing host or any scheme but https refuses the whole string;
    // none of these is stripped to make it fit.
    const Case cases[] = {
        { "https://relay.example", "https://relay.example" },
        { "https://relay.example/", "https://relay.example/" },
        { "  https://relay.example\n", "https://relay.example" },
        { "https://relay.example:8443", "https://relay.example:8443" },
        { "http://relay.example", nullptr },
        { "https://relay.example/api", nullptr },
        { "https://user@relay.example", nullptr },
        { "https://user:pw@relay.example", nullptr },
        { "https://relay.example?x=1", nullptr },
        { "https://relay.example#top", nullptr },
        { "relay.example", nullptr },
        { "https://", nullptr },
        { "", nullptr },
    };
    for (const Case &c : cases) {
        const std::optional<QUrl> url = RemoteHostingPolicy::origin(QString::fromUtf8(c.text));
        // For a case that should be accepted, value_or turns a refusal into an empty URL, so the
        // comparison fails with a message instead of reading an empty optional.
        if (c.expected)
            EXPECT_EQ(url.value_or(QUrl()).toString(), QString::fromUtf8(c.expected)) << c.text;
        else
            EXPECT_FALSE(url) << c.text;
    }
}

TEST(RemoteHostingPolicyTest, TargetsStayOnTheOriginsHost)
{
    EXPECT_EQ(RemoteHostingPolicy::target("https://relay.example/", "/api/pair/poll").value_or(QUrl()),
        QUrl("https://relay.example/api/pair/poll"));
    // A reference starting with // keeps only the scheme of the base and brings its own host, so
    // plain URL resolution would leave the relay here.
    EXPECT_FALSE(RemoteHostingPolicy::target("https://relay.example", "//evil.example/api"));
    // Same host, but an absolute http URL would drop TLS.
    EXPECT_FALSE(RemoteHostingPolicy::target("https://relay.example", "http://relay.example/api"));
    // The path is fine in this case; the origin is refused because it has a path of its own.
    EXPECT_FALSE(RemoteHostingPolicy::target("https://relay.example/x", "/api"));
}

TEST(RemoteHostingPolicyTest, HostIdsAndPairingPages)
{
    const QString id43(43, QLatin1Char('a'));
    EXPECT_TRUE(RemoteHostingPolicy::isHostId(id43));
    // 21 + 2 + 20 = 43 characters, the one accepted length, with both permitted punctuation marks
    // in the middle.
    EXPECT_TRUE(RemoteHostingPolicy::isHostId(QString(21, 'A') + "_-" + QString(20, '9')));
    EXPECT_FALSE(RemoteHostingPolicy::isHostId(QString(42, 'a')));
    EXPECT_FALSE(RemoteHostingPolicy::isHostId(QString(44, 'a')));
    // The length is right at 42 + 1 = 43, so only the + can cause the refusal.
    EXPECT_FALSE(RemoteHostingPolicy::isHostId(QString(42, 'a') + "+"));

    const QUrl origin("https://relay.example:8443");
    EXPECT_TRUE(RemoteHostingPolicy::isPairingPage(QUrl("https://relay.example:8443/pair?c=1"), origin));
    // Each page differs from the accepted one in one respect: scheme, host, port, then path. The
    // third has no port, which for https means 443 and not 8443.
    for (const char *page :
        { "http://relay.example:8443/pair", "https://other.example:8443/pair", "https://relay.example/pair",
            "https://relay.example:8443/pair/x", "https://relay.example:8443/" })
        EXPECT_FALSE(RemoteHostingPolicy::isPairingPage(QUrl(page), origin)) << page;
}

// A relay on loopback HTTPS whose certificate only this client trusts.
class RemoteRelayClientTest : public ::testing::Test {
protected:
    static const TestTlsIdentity &identity()
    {
        // Made on first use and kept for the whole run, so every test's server and client work
        // with the same certificate.
        static const TestTlsIdentity made = TestTlsIdentity::make();
        return made;
    }

    void SetUp() override
    {
        server = std::make_unique<LoopbackHttpServer>(identity().serverConfiguration());
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server->start());
        client.setTrustedCertificates({ identity().certificate });
    }

    QString origin() const { return server->baseUrl().toString(); }

    RelayResult send(const QString &path, const QByteArray &method = "POST",
        const QMap<QString, QString> &body = { { "id", "x" } },
        std::optional<QString> credential = QString("s3cret"))
    {
        std::optional<RelayResult> result;
        (void)client.send(path, origin(), body, credential, method, &context,
            [&result](RelayResult r) { result = std::move(r); });
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void. On a timeout the next line therefore still has to return something, and
        // uses a Cancelled failure.
        EXPECT_TRUE(eventually([&] { return result.has_value(); }, 15000));
        return result.value_or(RelayResult::failed(RelayFailure::Cancelled));
    }

    // The wrapper takes 8 bytes, 6 before the filler and 2 after, so the whole body is exactly
    // size bytes: size 10 gives two x's. It needs size to be at least 8.
    static QByteArray objectOfSize(qsizetype size) { return "{\"a\":\"" + QByteArray(size - 8, 'x') + "\"}"; }

    // Declared before the client, which is built from it, so it is constructed first and destroyed
    // last.
    VirtualScheduler scheduler;
    RemoteRelayClient client { scheduler };
    QObject context;
    std::unique_ptr<LoopbackHttpServer> server;
};

TEST_F(RemoteRelayClientTest, SendsTheMapAsJsonWithTheBearerCredential)
{
    server->route("POST", "/api/pair/poll", HttpResponse::json(R"({"status":"pending"})"));
    const RelayResult result = send("/api/pair/poll");
    // Fatal, because the next line reads result.object, which a failed result need not hold.
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.object->value("status").toString(), "pending");
    ASSERT_EQ(server->requests().size(), 1);
    const HttpRequestRecord request = server->requests().first();
    EXPECT_EQ(request.header("Authorization"), "Bearer s3cret");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), QJsonObject({ { "id", "x" } }));
    EXPECT_TRUE(request.header("Cookie").isEmpty());
}

TEST_F(RemoteRelayClientTest, DeleteCarriesAnEmptyObjectAndNoCredentialMeansNoHeader)
{
    server->route("DELETE", "/hosts/h1", HttpResponse::json("{}"));
    ASSERT_TRUE(send("/hosts/h1", "DELETE", {}, std::nullopt).ok());
    const HttpRequestRecord request = server->requests().first();
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_EQ(request.body, "{}");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_TRUE(request.header("Authorization").isEmpty());
}

TEST_F(RemoteRelayClientTest, AnotherHostIsRefusedBeforeAnythingIsSent)
{
    server->setHandler([](const HttpRequestRecord &) { return HttpResponse::json("{}"); });
    // The leading // makes localhost a new host, and the port is this server's own, so a request
    // that did go out could show up in the log.
    const RelayResult result = send("//localhost:" + QString::number(server->port()) + "/api/pair/poll");
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failure, RelayFailure::Unavailable);
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(RemoteRelayClientTest, ReplyBodiesMustBeShorterThanTheCap)
{
    // Queued replies are used up in order, one per send: one byte under the cap passes, exactly
    // the cap fails, and so does eight times the cap.
    server->enqueue("POST", "/a", HttpResponse::json(objectOfSize(RemoteRelayClient::kMaxReplyBytes - 1)));
    server->enqueue("POST", "/a", HttpResponse::json(objectOfSize(RemoteRelayClient::kMaxReplyBytes)));
    server->enqueue("POST", "/a", HttpResponse::json(objectOfSize(RemoteRelayClient::kMaxReplyBytes * 8)));
    EXPECT_TRUE(send("/a").ok());
    EXPECT_EQ(send("/a").failure, RelayFailure::Unavailable);
    EXPECT_EQ(send("/a").failure, RelayFailure::Unavailable);
}

TEST_F(RemoteRelayClientTest, RepliesThatAreNotA2xxObjectFail)
{
    struct Case {
        HttpResponse response;
        std::optional<RelayFailure> failure; // nothing: any failure
    };
    HttpResponse redirect = HttpResponse::json("{}", 302);
    redirect.headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
    // The 500 and 401 bodies are valid objects, so the status alone fails them. An empty or
    // cut-off body is BadJson, whereas a well-formed array parses and is Unavailable.
    const Case cases[] = {
        { redirect, RelayFailure::Unavailable },
        { HttpResponse::json(R"({"error":"x"})", 500), RelayFailure::Unavailable },
        { HttpResponse::json(R"({"error":"x"})", 401), RelayFailure::Unavailable },
        { HttpResponse::json(""), RelayFailure::BadJson },
        { HttpResponse::json("{\"a\":"), RelayFailure::BadJson },
        { HttpResponse::json("[1,2]"), RelayFailure::Unavailable },
        { HttpResponse::drop(), std::nullopt },
    };
    for (const Case &c : cases) {
        server->enqueue("POST", "/a", c.response);
        const RelayResult result = send("/a");
        EXPECT_FALSE(result.ok()) << c.response.status;
        if (c.failure) {
            EXPECT_EQ(result.failure, *c.failure) << c.response.status << " " << c.response.body.constData();
        }
    }
    server->route("POST", "/elsewhere", HttpResponse::json("{}"));
    for (const HttpRequestRecord &request : server->requests())
        EXPECT_EQ(request.path, "/a") << "a redirect was followed";
}

TEST_F(RemoteRelayClientTest, AServerTheClientDoesNotTrustGetsNothing)
{
    // Never given the test certificate, so the TLS handshake fails before the request and its
    // bearer credential can be sent.
    RemoteRelayClient untrusting(scheduler);
    server->route("POST", "/a", HttpResponse::json("{}"));
    std::optional<RelayResult> result;
    (void)untrusting.send("/a", origin(), {}, QString("s3cret"), "POST", &context,
        [&result](RelayResult r) { result = std::move(r); });
    ASSERT_TRUE(eventually([&] { return result.has_value(); }, 15000));
    EXPECT_EQ(result->failure, RelayFailure::Transport);
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(RemoteRelayClientTest, TheWholeRequestHasTwentySeconds)
{
    HttpResponse slow = HttpResponse::json("{}");
    slow.delayMs = 60000;
    server->route("POST", "/slow", slow);
    std::optional<RelayResult> result;
    (void)client.send("/slow", origin(), {}, std::nullopt, "POST", &context,
        [&result](RelayResult r) { result = std::move(r); });
    // Virtual time may only move once the request has reached the server; otherwise the test would
    // not show a timeout during a pending reply.
    ASSERT_TRUE(eventually([&] { return !server->requests().isEmpty(); }, 15000));
    // Stops one millisecond short of the limit; the later advance(1) lands exactly on it, which
    // pins the boundary from both sides.
    scheduler.advance(RemoteRelayClient::kTimeoutMs - 1);
    // Runs the real event loop for a moment, so a result delivered too early would have arrived
    // before the check.
    QTest::qWait(50);
    EXPECT_FALSE(result);
    scheduler.advance(1);
    ASSERT_TRUE(eventually([&] { return result.has_value(); }));
    EXPECT_EQ(result->failure, RelayFailure::TimedOut);
}

} // namespace
