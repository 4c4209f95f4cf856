/*
 * Tests a small HTTP server for use in tests, reached through a real QNetworkAccessManager on
 * 127.0.0.1. A test registers answers for a method and path, fetch() sends one request and waits
 * for it to finish, and the test compares the result with the registered answer and with the
 * server's record of requests. An answer is looked up in order: queued ones first, then the route,
 * then the handler, with 404 when none applies. Requests without a route are recorded too, so the
 * record's indexes follow the order of the fetch calls.
 */
#include "support/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace zarvo;

namespace {

struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when no HTTP response arrived, because the missing attribute converts to 0.
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

class LoopbackHttp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.start()); }

    Answer fetch(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        QNetworkRequest request(m_server.url(path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("X-Test", "yes");
        // The caller owns a QNetworkReply, hence the unique_ptr. The body is passed on only for
        // methods other than GET.
        std::unique_ptr<QNetworkReply> reply(
            method == "GET" ? m_network.get(request) : m_network.sendCustomRequest(request, method, body));
        // The spy is attached before the event loop runs again, so finished cannot be missed.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        EXPECT_TRUE(finished.wait(10000));
        return { reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray() };
    }

    LoopbackHttpServer m_server;
    QNetworkAccessManager m_network;
};

TEST_F(LoopbackHttp, ServesRoutesAndRecordsRequests)
{
    EXPECT_EQ(m_server.baseUrl().host(), "127.0.0.1");
    EXPECT_GT(m_server.port(), 0);
    m_server.route("GET", "/v1/status", HttpResponse::json(R"({"ok":true})"));
    m_server.route("POST", "/v1/items", HttpResponse::json(R"({"id":1})", 201));

    // The route is found by path alone. The record splits the target /v1/status?verbose=1 into the
    // path /v1/status and the query verbose=1.
    const Answer got = fetch("GET", "/v1/status?verbose=1");
    EXPECT_EQ(got.error, QNetworkReply::NoError);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, R"({"ok":true})");
    EXPECT_EQ(got.contentType, "application/json");

    const QByteArray payload = QByteArray(70000, 'p'); // larger than one read
    const Answer posted = fetch("POST", "/v1/items", payload);
    EXPECT_EQ(posted.status, 201);

    const Answer missing = fetch("GET", "/nowhere");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, QNetworkReply::ContentNotFoundError);
    // Routes are per method.
    EXPECT_EQ(fetch("DELETE", "/v1/items").status, 404);

    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/v1/status?verbose=1");
    EXPECT_EQ(requests[0].path, "/v1/status");
    EXPECT_EQ(requests[0].query, "verbose=1");
    // Header names are matched without regard to case: X-Test was sent.
    EXPECT_EQ(requests[0].header("x-test"), "yes");
    EXPECT_EQ(requests[1].body, payload);
    EXPECT_EQ(requests[1].header("Content-Length"), QByteArray::number(payload.size()));
    EXPECT_EQ(requests[3].method, "DELETE");
}

TEST_F(LoopbackHttp, QueuesDelaysDropsAndHandles)
{
    m_server.route("GET", "/poll", HttpResponse::text("steady"));
    m_server.enqueue("GET", "/poll", HttpResponse::text("busy", 503));
    m_server.setHandler(
        [](const HttpRequestRecord &request) { return HttpResponse::text("handled " + request.path, 202); });

    const Answer first = fetch("GET", "/poll");
    EXPECT_EQ(first.status, 503);
    EXPECT_EQ(first.body, "busy");
    EXPECT_EQ(fetch("GET", "/poll").body, "steady");
    EXPECT_EQ(fetch("GET", "/poll").body, "steady");

    // The network manager sends a request again once when the connection drops before any
    // answer, so a route that always drops is what a client sees as a dropped connection.
    m_server.route("POST", "/gone", HttpResponse::drop());
    const qsizetype before = m_server.requests().size();
    // The drop route wins over the handler set above, which would have answered 202.
    const Answer dropped = fetch("POST", "/gone", "{}");
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(dropped.error, QNetworkReply::RemoteHostClosedError);
    // At least one, since the resend may be recorded as a second request.
    EXPECT_GE(m_server.requests().size() - before, 1);
    const Answer handled = fetch("PUT", "/anything", "x");
    EXPECT_EQ(handled.status, 202);
    EXPECT_EQ(handled.body, "handled /anything");

    HttpResponse slow = HttpResponse::text("late");
    slow.delayMs = 100;
    m_server.route("GET", "/slow", slow);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(fetch("GET", "/slow").body, "late");
    EXPECT_GE(timer.elapsed(), 100);
}

} // namespace
