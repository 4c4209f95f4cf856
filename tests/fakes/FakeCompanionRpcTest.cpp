/*
 * Runs the fake companion as a child process and talks to it over its local socket with
 * WhatsAppRPCClient and WhatsAppQRSession. A test writes a JSON configuration, names it in
 * ZARVO_FAKE_COMPANION_CONFIG, starts the process and waits for the socket file before its first
 * call. Synchronous calls run on a worker thread while the test thread polls for their result. The
 * fixture shares one set of scripted replies between two tests, and the last test builds its own
 * setup because it also needs a message cache and a drafts folder.
 */
#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/SqliteFixtureDb.h"
#include "support/WhatsAppCacheBuilder.h"
#include "whatsapp/WhatsAppQRSession.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <QDir>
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
    // A fatal assertion here makes GoogleTest skip the test body but still run TearDown, so a
    // service that started and then failed to open its socket is stopped all the same.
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
        // The configuration has to be written and closed before the process starts, since close()
        // flushes what QFile still buffers.
        QFile file(dir.filePath(QStringLiteral("companion.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(config.dump()));
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARVO_FAKE_COMPANION_CONFIG"), file.fileName());
        service.setProcessEnvironment(env);
        service.start(fakeCompanionPath(), {});
        ASSERT_TRUE(service.waitForStarted(5000));
        // A started process is not yet a listening one. The socket file is the sign that calls can
        // connect, so the options are of use only after this wait.
        ASSERT_TRUE(eventually([&] { return QFile::exists(socketPath); }, 10000));
        options.socketPath = socketPath;
        options.timeoutMs = 5000;
    }
    void TearDown() override
    {
        service.kill();
        service.waitForFinished(5000);
    }

    // Runs the work on its own thread and polls with a zero wait until the future is ready.
    // Passing 20 seconds records a failure but does not abandon the work, as get() still blocks
    // until it returns. The 5 second timeout in the options is well below that limit.
    template <typename F> auto blocking(F work)
    {
        auto future = std::async(std::launch::async, std::move(work));
        EXPECT_TRUE(eventually(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
        return future.get();
    }

    // Declared before the process, so it is destroyed after it and the folder outlasts the child
    // that uses the files in it.
    QTemporaryDir dir;
    QString socketPath;
    QString log;
    QProcess service;
    WhatsAppRPCClient::CallOptions options;
};

TEST_F(FakeCompanionRpc, AnswersEachMethodAsScripted)
{
    // The order of the four calls matters, because the request log is later read by position:
    // status is entry 0, unlink 1, sendDraft 2 and getThread 3.
    const auto status = blocking([&] { return WhatsAppRPCClient::getConnectionStatusSync(options); });
    ASSERT_TRUE(status.value) << status.error->description().toStdString();
    EXPECT_EQ(status.value->state, QStringLiteral("logged_out"));

    const auto unlink = blocking([&] { return WhatsAppRPCClient::unlinkAndResetSync(options); });
    ASSERT_TRUE(unlink.error);
    // The scripted code and message both have to come through the client's error text.
    EXPECT_EQ(unlink.error->description(), QStringLiteral("daemon RPC error -32000: busy"));

    const auto send
        = blocking([&] { return WhatsAppRPCClient::sendDraftSync(QStringLiteral("d-1"), options); });
    ASSERT_TRUE(send.error);
    // The script closes the connection without a reply, and the client reports that as a rejected
    // peer, not as an RPC error with a code.
    EXPECT_EQ(send.error->kind, WhatsAppRPCClient::RPCError::Kind::PeerAuthRejected);

    // getThread has no entry in this configuration, so the fake answers with JSON-RPC's "method
    // not found" code.
    const auto unknown = blocking(
        [&] { return WhatsAppRPCClient::callSync(QStringLiteral("getThread"), json::object(), options); });
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->code, -32601);

    QFile requests(log);
    ASSERT_TRUE(requests.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = requests.readAll().split('\n');
    // Splitting on newlines leaves an empty last element when the log ends with one, so four
    // requests can give five elements. Hence a lower bound and not an exact count.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(json::parse(lines[2].toStdString())["params"], json({ { "draft_id", "d-1" } }));
}

TEST_F(FakeCompanionRpc, PlaysAQRSubscription)
{
    WhatsAppQRSession::Options sessionOptions;
    sessionOptions.socketPath = socketPath;
    WhatsAppQRSession session(sessionOptions);
    QList<Event> events;
    // Connected before start() so that the subscription's first event cannot be missed.
    QObject::connect(
        &session, &WhatsAppQRSession::eventReceived, [&](const Event &event) { events.append(event); });
    session.start();
    ASSERT_TRUE(eventually([&] { return events.size() == 3; }, 20000));
    // The subscription id arrives as an event of its own ahead of the two scripted frames, so two
    // frames make three events, in the order of the script.
    EXPECT_EQ(events,
        (QList<Event> { Event::subscribed(QStringLiteral("sub-7")), Event::qrUpdate(QStringLiteral("2@fake")),
            Event::stateUpdate(QStringLiteral("connected")) }));
}

} // namespace

// As the WhatsApp service does with what it sends: a held draft's text and a composer's message
// head the thread's next first page and go into its cache, each under an id of its own, while
// a page before a time and other threads stay as scripted.
TEST(FakeCompanionRpcSends, WhatItSendsHeadsTheThreadAndGoesIntoTheCache)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString jid = QStringLiteral("12065550104@s.whatsapp.net");
    const QString cache = dir.filePath(QStringLiteral("messages.db"));
    {
        // The block closes the cache before the service gets its path. The thread begins with a
        // last message time of 1000 ms after the epoch, which the sends must move forward.
        WhatsAppCacheBuilder builder(cache);
        builder.addThread(
            { jid, QStringLiteral("Sofia"), std::nullopt, QDateTime::fromMSecsSinceEpoch(1000), {} });
        builder.close();
    }
    const QString drafts = dir.filePath(QStringLiteral("drafts"));
    QDir().mkpath(drafts);
    {
        // The file is closed by the end of this block, so the draft is complete on disk when the
        // service looks for it.
        QFile draft(drafts + QStringLiteral("/d-1.json"));
        ASSERT_TRUE(draft.open(QIODevice::WriteOnly));
        draft.write(json({ { "id", "d-1" }, { "to_handle", jid.toStdString() }, { "body", "Held and sent" } })
                        .dump()
                        .c_str());
    }
    const json old = { { "message_id", "OLD" }, { "thread_jid", jid.toStdString() }, { "from_me", false },
        { "ts", 500 }, { "body", "Earlier" } };
    const QString socketPath = dir.filePath(QStringLiteral("daemon.sock"));
    const json config = { { "run_until_killed", true }, { "socket", socketPath.toStdString() },
        { "rpc",
            { { "sent_cache", cache.toStdString() },
                { "methods",
                    { { "getThread", { { "result", { { "messages", json::array({ old }) } } } } },
                        { "sendDraft",
                            { { "result", { { "ok", true }, { "message_id", "SCRIPTED" } } },
                                { "marks_draft_sent_in", drafts.toStdString() } } },
                        { "sendDirectMessage", { { "result", { { "ok", true } } } } } } } } } };
    QFile file(dir.filePath(QStringLiteral("companion.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(config.dump()));
    file.close();
    QProcess service;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZARVO_FAKE_COMPANION_CONFIG"), file.fileName());
    service.setProcessEnvironment(env);
    service.start(fakeCompanionPath(), {});
    ASSERT_TRUE(service.waitForStarted(5000));
    ASSERT_TRUE(eventually([&] { return QFile::exists(socketPath); }, 10000));
    WhatsAppRPCClient::CallOptions options;
    options.socketPath = socketPath;
    options.timeoutMs = 5000;
    // The lambda given to the worker captures by reference, which holds because get() returns
    // before this call does. An RPC error gives a null value and unparsable text a discarded one.
    // Neither is an object, so the is_object() check below catches both.
    const auto call = [&](const QString &method, const json &params) {
        auto future = std::async(
            std::launch::async, [&] { return WhatsAppRPCClient::callSync(method, params, options); });
        EXPECT_TRUE(eventually(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
        const auto outcome = future.get();
        return outcome.value ? json::parse(outcome.value->toStdString(), nullptr, false) : json();
    };

    const json held = call(QStringLiteral("sendDraft"), { { "draft_id", "d-1" } });
    const json typed = call(QStringLiteral("sendDirectMessage"),
        { { "thread_jid", jid.toStdString() }, { "body", "Typed and sent" },
            { "source", "first_party_inline_composer" } });
    ASSERT_TRUE(held.is_object() && typed.is_object()) << held.dump() << typed.dump();
    EXPECT_NE(held.value("message_id", ""), typed.value("message_id", ""));

    // The page runs from newest to oldest: the draft went first and the typed message second, so
    // the typed one leads and the scripted message comes last.
    const json page
        = call(QStringLiteral("getThread"), { { "thread_jid", jid.toStdString() }, { "limit", 50 } });
    ASSERT_TRUE(page.contains("messages")) << page.dump();
    std::vector<std::string> bodies;
    for (const json &message : page["messages"])
        bodies.push_back(message.value("body", ""));
    EXPECT_EQ(bodies, (std::vector<std::string> { "Typed and sent", "Held and sent", "Earlier" }));
    EXPECT_TRUE(page["messages"][0].value("from_me", false));
    // The scripted message has time 500, yet it is still returned for a limit of 400. The fake
    // does not filter scripted messages by time, it only leaves out the two it sent.
    const json before = call(QStringLiteral("getThread"),
        { { "thread_jid", jid.toStdString() }, { "limit", 50 }, { "before_ts", 400 } });
    EXPECT_EQ(before["messages"].size(), 1u) << "an older page holds what it held";
    const json other
        = call(QStringLiteral("getThread"), { { "thread_jid", "1@s.whatsapp.net" }, { "limit", 50 } });
    EXPECT_EQ(other["messages"].size(), 1u);

    SqliteFixtureDb db(cache);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM messages WHERE thread_jid = ? AND from_me = 1"),
                    { jid })
                  .toInt(),
        2);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT last_message_ts FROM threads WHERE thread_jid = ?"), { jid })
                  .toLongLong(),
        1000);
    // SQLite normally deletes the -wal file when the last connection closes cleanly, so this is
    // checked while the service still runs and before db goes out of scope.
    EXPECT_TRUE(QFile::exists(cache + QStringLiteral("-wal")))
        << "readers watch the log, as beside the service's own cache";
    service.kill();
    service.waitForFinished(5000);
}
