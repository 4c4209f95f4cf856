#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "whatsapp/WhatsAppQRSession.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zarvo;
using nlohmann::json;
using Event = WhatsAppQRSession::Event;

namespace {

// One child process plays the whole WhatsApp service: scripted replies per method and a QR
// subscription with its notifications.
class FakeCompanionRpc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        socketPath = dir.filePath(QStringLiteral("daemon.sock"));
        log = dir.filePath(QStringLiteral("requests.jsonl"));
        const json config = {
            { "run_until_killed", true },
            { "socket", socketPath.toStdString() },
            { "rpc",
                { { "log", log.toStdString() },
                    { "methods",
                        { { "getConnectionStatus", { { "result", { { "state", "logged_out" } } } } },
                            { "unlinkAndReset",
                                { { "error", { { "code", -32000 }, { "message", "busy" } } } } },
                            { "sendDraft", { { "close", true } } } } },
                    { "subscribe",
                        { { "subscription_id", "sub-7" },
                            { "frames",
                                json::array({ { { "delay_ms", 20 }, { "method", "qr.update" },
                                                  { "params", { { "qr", "2@fake" } } } },
                                    { { "delay_ms", 20 }, { "method", "state.update" },
                                        { "params", { { "state", "connected" } } } } }) } } } } },
        };
        QFile file(dir.filePath(QStringLiteral("companion.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(config.dump()));
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARVO_FAKE_COMPANION_CONFIG"), file.fileName());
        service.setProcessEnvironment(env);
        service.start(fakeCompanionPath(), {});
        ASSERT_TRUE(service.waitForStarted(5000));
        ASSERT_TRUE(eventually([&] { return QFile::exists(socketPath); }, 10000));
        options.socketPath = socketPath;
        options.timeoutMs = 5000;
    }
    void TearDown() override
    {
        service.kill();
        service.waitForFinished(5000);
    }

    template <typename F> auto blocking(F work)
    {
        auto future = std::async(std::launch::async, std::move(work));
        EXPECT_TRUE(eventually(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
        return future.get();
    }

    QTemporaryDir dir;
    QString socketPath;
    QString log;
    QProcess service;
    WhatsAppRPCClient::CallOptions options;
};

TEST_F(FakeCompanionRpc, AnswersEachMethodAsScripted)
{
    const auto status = blocking([&] { return WhatsAppRPCClient::getConnectionStatusSync(options); });
    ASSERT_TRUE(status.value) << status.error->description().toStdString();
    EXPECT_EQ(status.value->state, QStringLiteral("logged_out"));

    const auto unlink = blocking([&] { return WhatsAppRPCClient::unlinkAndResetSync(options); });
    ASSERT_TRUE(unlink.error);
    EXPECT_EQ(unlink.error->description(), QStringLiteral("daemon RPC error -32000: busy"));

    const auto send
        = blocking([&] { return WhatsAppRPCClient::sendDraftSync(QStringLiteral("d-1"), options); });
    ASSERT_TRUE(send.error);
    EXPECT_EQ(send.error->kind, WhatsAppRPCClient::RPCError::Kind::PeerAuthRejected);

    const auto unknown = blocking(
        [&] { return WhatsAppRPCClient::callSync(QStringLiteral("getThread"), json::object(), options); });
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->code, -32601);

    QFile requests(log);
    ASSERT_TRUE(requests.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = requests.readAll().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(json::parse(lines[2].toStdString())["params"], json({ { "draft_id", "d-1" } }));
}

TEST_F(FakeCompanionRpc, PlaysAQRSubscription)
{
    WhatsAppQRSession::Options sessionOptions;
    sessionOptions.socketPath = socketPath;
    WhatsAppQRSession session(sessionOptions);
    QList<Event> events;
    QObject::connect(
        &session, &WhatsAppQRSession::eventReceived, [&](const Event &event) { events.append(event); });
    session.start();
    ASSERT_TRUE(eventually([&] { return events.size() == 3; }, 20000));
    EXPECT_EQ(events,
        (QList<Event> { Event::subscribed(QStringLiteral("sub-7")), Event::qrUpdate(QStringLiteral("2@fake")),
            Event::stateUpdate(QStringLiteral("connected")) }));
}

} // namespace
