#include "drafts/DirectMessageSender.h"

#include "analytics/AnalyticsClient.h"
#include "conversations/MessageSendTarget.h"
#include "core/AppleDate.h"
#include "core/PoolJob.h"
#include "drafts/SendAuditLog.h"
#include "drafts/SendFailureLog.h"
#include "platform/FakeProcessInspector.h"
#include "support/ChatDbBuilder.h"
#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/FakeOsascriptHarness.h"
#include "support/FakeWhatsAppService.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unistd.h>

using namespace zarvo;
using nlohmann::json;

namespace {

std::string toStd(const QString &text)
{
    return text.toStdString();
}

// The assertion ends only this helper when the file can't be opened. The calling test is marked as
// failed but runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// A log that was never written and an empty one both give an empty list, which is what the checks
// for "nothing logged" rely on. The piece after the last newline is empty and is skipped; a line
// that is not valid JSON makes parse() throw and fails the test.
std::vector<json> jsonLines(const QString &path)
{
    std::vector<json> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines.push_back(json::parse(line.toStdString()));
    }
    return lines;
}

// The thread number 7 is fixed here because the after-send notice repeats it. Without a chat GUID
// the sender has to find a route from the handle.
MessageSendTarget imessageTarget(const QString &handle, std::optional<QString> chatGuid = std::nullopt)
{
    MessageSendTarget target;
    target.conversationID = QStringLiteral("imessage-7");
    target.platform = Platform::IMessage;
    target.handle = handle;
    target.threadID = 7;
    target.imessageChatGUID = std::move(chatGuid);
    return target;
}

// Sets no thread number, so the notice of a WhatsApp send is expected to hold just the platform
// and the handle.
MessageSendTarget whatsappTarget(const QString &jid)
{
    MessageSendTarget target;
    target.conversationID = QStringLiteral("whatsapp-") + jid;
    target.platform = Platform::WhatsApp;
    target.handle = jid;
    return target;
}

// One "draft_sent" capture as (transport, result, source).
struct SentEvent {
    QString transport;
    QString result;
    QString source;
    bool operator==(const SentEvent &) const = default;
};

// The after-send notices, collected from any thread.
struct Traces {
    std::mutex lock;
    std::vector<QVariantMap> notices;
};

// Holds everything a sender touches, so each test starts with its own home folder, empty logs and
// a clock that moves only when told to. The sender gets pointers into this fixture, which is why
// the order of the members matters.
class DirectMessageSenderTest : public ::testing::Test {
protected:
    DirectMessageSenderTest()
        : fake(home.mkdir("fake"))
    {
        // The send lock looks processes up through this fake, so the test's own process has to be
        // listed in it.
        processes.add(::getpid(), {});
        environment.appleScript.osascriptPath = fakeOsascriptPath();
        environment.lock.processes = &processes;
        // Clock and timers share one virtual scheduler. Log times can thus be compared exactly
        // with scheduler.now(), and advancing it is what makes a waiting delivery check go on.
        environment.clock = &scheduler;
        environment.scheduler = &scheduler;
        // Only the part before the first semicolon counts, in any letter case:
        // "SMS;-;+15551230001" gives SMS and is accepted, while "Bogus;-;+15551230001" is not.
        environment.isAddressableChatGUID = [](const QString &guid) {
            const QString service = guid.section(';', 0, 0).toUpper();
            return service == "IMESSAGE" || service == "SMS" || service == "RCS";
        };
        analytics.setUserEnabled(true);
        environment.analytics = &analytics;
        // sendDirectAsync() may report from a worker thread, so the list is filled under its lock.
        // Tests read it without the lock, once the send has finished.
        environment.didSend = [this](const QVariantMap &info) {
            std::lock_guard guard(traces.lock);
            traces.notices.push_back(info);
        };
    }

    // Builds the sender at the first call, so a test can change the environment before that, and
    // returns the same one afterwards. Tests that need another environment for each case copy it
    // and build their own sender.
    DirectMessageSender &sender()
    {
        if (!m_sender)
            m_sender = std::make_unique<DirectMessageSender>(environment);
        return *m_sender;
    }

    std::vector<SentEvent> sentEvents() const
    {
        std::vector<SentEvent> events;
        for (const AnalyticsClient::Capture &capture : analytics.captures()) {
            EXPECT_EQ(capture.event, AnalyticsEvent::draftSent);
            const auto text = [&](const char *key) {
                // A property that is missing or holds no text becomes an empty string, so the
                // comparison in the test fails with a readable difference instead of a crash here.
                const auto it = capture.properties.find(QString::fromLatin1(key));
                return it != capture.properties.end() && it->second.text() ? *it->second.text() : QString();
            };
            events.push_back({ text("transport"), text("result"), text("source") });
        }
        return events;
    }

    std::vector<json> auditLines() const { return jsonLines(SendAuditLog::logPath()); }
    std::vector<json> failureLines() const { return jsonLines(SendFailureLog::logPath()); }

    // Lets the delivery check go on: the read started is finished on the pool and its outcome
    // handled here, then `intervals` times the wait before the next read passes and that read
    // is handled the same way.
    void runDeliveryChecks(int intervals)
    {
        // The loop has no condition because the work comes before the exit: 0 intervals still
        // handle the read already started, and 2 intervals handle three reads in all.
        for (int i = 0;; ++i) {
            QCoreApplication::processEvents(); // a check handed over from a worker send starts
            // The read runs on the pool and its outcome comes back through the event loop. Waiting
            // first and then processing events makes sure the outcome is handled before the clock
            // moves; otherwise the next wait might not have been scheduled yet.
            PoolJob::applicationPool()->waitForDone();
            QCoreApplication::processEvents();
            if (i == intervals)
                return;
            scheduler.advance(DirectMessageSender::kConfirmIntervalMs);
        }
    }
    bool lockFolderEmpty() const
    {
        // A folder that doesn't exist lists nothing and so counts as empty too.
        return QDir(home.path() + "/.orrin-mcp/locks")
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
            .isEmpty();
    }

    // Stays the first member: fake and analytics are built from its path, and members are set up
    // in the order of declaration.
    TempHome home;
    FakeOsascriptHarness fake;
    VirtualScheduler scheduler { QDateTime(QDate(2026, 2, 1), QTime(10, 0), Qt::UTC) };
    FakeProcessInspector processes;
    AnalyticsClient analytics { home.path() + "/analytics" };
    DirectMessageSender::Environment environment;
    Traces traces;

private:
    // Comes last so that it is destroyed first, while the scheduler, the analytics client and the
    // process list it was given pointers to still exist.
    std::unique_ptr<DirectMessageSender> m_sender;
};

// Each case must end in a plain refusal, compared as a whole result. The checks after the loop
// cover all cases together, so a single osascript call, log line, capture, notice or timer from
// any of them fails the test.
TEST_F(DirectMessageSenderTest, RefusalsLeaveNoTraceAndRunNothing)
{
    struct Case {
        const char *name;
        std::function<void(DirectMessageSender::Environment &)> setUp;
        std::function<SendResult(DirectMessageSender &)> send;
        QString error;
    };
    const QString file = home.path() + "/photo.jpg";
    writeBytes(file, "jpeg");
    // The reason is captured by value because the returned function and the callbacks it installs
    // are called long after blockAll() has returned.
    const auto blockAll = [](std::optional<QString> reason) {
        return [reason](DirectMessageSender::Environment &env) {
            env.isSendBlocked = [](Platform) { return true; };
            env.sendBlockedReason = [reason] { return reason; };
        };
    };
    const auto blockWhatsApp = [](DirectMessageSender::Environment &env) {
        env.isSendBlocked = [](Platform p) { return p == Platform::WhatsApp; };
        env.sendBlockedReason = [] { return std::optional<QString>(); };
    };
    const auto nothing = [](DirectMessageSender::Environment &) {};
    const Case cases[] = {
        { "blank text", nothing,
            [](auto &s) { return s.sendDirect(imessageTarget("+15551230001"), " \n\t\n "); },
            "Message is empty." },
        { "text holding NUL", nothing,
            [](auto &s) {
                // The NUL is added as a QChar, so the text keeps its length and the part behind
                // it. Written inside a plain C string it would end the text at "send this", and
                // the case would test an ordinary message.
                return s.sendDirect(
                    imessageTarget("+15551230001"), QStringLiteral("send this") + QChar(u'\0') + "not this");
            },
            "This message holds a character Messages can't send." },
        { "gate closed with a reason", blockAll(QStringLiteral("Sending is paused by your administrator.")),
            [](auto &s) { return s.sendDirect(imessageTarget("+15551230001"), "hi"); },
            "Sending is paused by your administrator." },
        { "gate closed without a reason", blockAll(std::nullopt),
            [](auto &s) { return s.sendDirect(imessageTarget("+15551230001"), "hi"); },
            "Sending is disabled." },
        { "gate closed for WhatsApp only", blockWhatsApp,
            [](auto &s) { return s.sendDirect(whatsappTarget("15551230001@s.whatsapp.net"), "hi"); },
            "Sending is disabled." },
        { "lock folder unusable",
            [this](DirectMessageSender::Environment &env) {
                // photo.jpg is a regular file, so no folder can be made beneath it and the lock
                // can't be taken. The sender reports this with the same sentence as a lock held by
                // another send.
                env.lock.lockDir = home.path() + "/photo.jpg/locks";
            },
            [](auto &s) { return s.sendDirect(imessageTarget("+15551230001"), "hi"); },
            "A send is already in progress." },
        { "file to WhatsApp, even a missing one", nothing,
            [](auto &s) {
                // The path doesn't exist either, yet the error speaks of the platform: that check
                // has to come before the look at the file.
                return s.sendDirectAttachment(whatsappTarget("1@s.whatsapp.net"), "/no/such/file");
            },
            "Attachments are iMessage-only for now." },
        { "missing file", nothing,
            [this](auto &s) {
                return s.sendDirectAttachment(imessageTarget("+15551230001"), home.path() + "/gone.jpg");
            },
            "That file is no longer there." },
        { "file with the gate closed", blockAll(std::nullopt),
            [file](auto &s) { return s.sendDirectAttachment(imessageTarget("+15551230001"), file); },
            "Sending is disabled." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a copy, so a closed gate or a broken lock folder doesn't carry over
        // into the next one.
        DirectMessageSender::Environment env = environment;
        c.setUp(env);
        DirectMessageSender sender(env);
        const SendResult result = c.send(sender);
        EXPECT_EQ(result, SendResult::refusal(c.error));
    }
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_TRUE(auditLines().empty());
    EXPECT_TRUE(failureLines().empty());
    EXPECT_TRUE(sentEvents().empty());
    EXPECT_TRUE(traces.notices.empty());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// osascript would read an argument with a leading dash as one of its own options. Such a handle
// has to fail before the process starts, for texts and for files, and must leave no lock behind.
TEST_F(DirectMessageSenderTest, ADestinationThatLooksLikeAnOptionNeverReachesOsascript)
{
    for (const QString &handle : { QStringLiteral("-e"), QStringLiteral("--help") }) {
        SCOPED_TRACE(toStd(handle));
        const SendResult result = sender().sendDirect(imessageTarget(handle), "hi");
        EXPECT_FALSE(result.ok);
        // No time is reported because no process was run.
        EXPECT_EQ(result.durationMs, 0);
    }
    const QString file = home.path() + "/photo.jpg";
    writeBytes(file, "jpeg");
    EXPECT_FALSE(sender().sendDirectAttachment(imessageTarget("-x"), file).ok);
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_TRUE(auditLines().empty());
    EXPECT_TRUE(lockFolderEmpty());
}

TEST_F(DirectMessageSenderTest, ATextGoesOutTrimmedAndIsAuditedNotifiedAndCounted)
{
    // A gate closed for WhatsApp alone lets iMessage through.
    environment.isSendBlocked = [](Platform platform) { return platform == Platform::WhatsApp; };
    const SendResult result = sender().sendDirect(imessageTarget("+15551230001"), "  See you at 6 \n");
    EXPECT_TRUE(result.ok) << toStd(result.error.value_or("?"));
    EXPECT_EQ(result.service, "iMessage");

    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["kind"], "buddy_text");
    EXPECT_EQ(calls[0]["args"], json::array({ "+15551230001", "See you at 6" }));

    const auto audit = auditLines();
    ASSERT_EQ(audit.size(), 1u);
    // The audit time is the virtual clock in whole milliseconds. It can be compared exactly
    // because the clock stands still during the send.
    EXPECT_EQ(audit[0]["ts"], scheduler.now().toMSecsSinceEpoch());
    EXPECT_TRUE(audit[0]["ts"].is_number_integer());
    EXPECT_EQ(audit[0]["to_handle"], "+15551230001");
    // The audit holds a hash instead of the text, taken after trimming: "  See you at 6 \n" is
    // hashed as "See you at 6", the same text that osascript received.
    EXPECT_EQ(audit[0]["body_sha256"], toStd(SendAuditLog::bodySHA256("See you at 6")));
    EXPECT_EQ(audit[0]["service"], "iMessage");
    // A direct send has no draft, so this field carries an id made for the send: "direct-" and a
    // lower-case UUID without braces.
    const QString lockId = QString::fromStdString(audit[0]["draft_id"]);
    EXPECT_TRUE(QRegularExpression("^direct-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(lockId)
                    .hasMatch())
        << toStd(lockId);

    EXPECT_TRUE(failureLines().empty());
    EXPECT_EQ(sentEvents(), (std::vector<SentEvent> { { "imessage", "success", "first_party_direct" } }));
    ASSERT_EQ(traces.notices.size(), 1u);
    EXPECT_EQ(traces.notices[0],
        (QVariantMap {
            { "platform", "imessage" }, { "handle", "+15551230001" }, { "threadID", qint64(7) } }));
    EXPECT_TRUE(lockFolderEmpty());

    // Every send takes a fresh lock of its own.
    EXPECT_TRUE(sender().sendDirect(imessageTarget("+15551230001"), "again").ok);
    const auto audit2 = auditLines();
    ASSERT_EQ(audit2.size(), 2u);
    EXPECT_NE(audit2[1]["draft_id"], audit2[0]["draft_id"]);
}

// Each case sets just one of the three inputs, so the table shows where each one leads by itself,
// not which wins when they disagree. The reported service follows the prefix of the chat GUID; a
// plain buddy send counts as iMessage, and one that tries RCS first as RCS.
TEST_F(DirectMessageSenderTest, TheRouteFollowsTheChatGuidTheResolverAndTheProbe)
{
    struct Case {
        const char *name;
        std::optional<QString> chatGuid;
        std::optional<QString> resolvedChat;
        bool knownNotIMessage;
        const char *kind;
        json args;
        const char *service;
    };
    const Case cases[] = {
        { "SMS chat by GUID", QStringLiteral("SMS;-;+15551230001"), std::nullopt, false, "chat_text",
            json::array({ "SMS;-;+15551230001", "hi" }), "SMS" },
        { "iMessage chat by GUID", QStringLiteral("iMessage;-;+15551230001"), std::nullopt, false,
            "chat_text", json::array({ "iMessage;-;+15551230001", "hi" }), "iMessage" },
        { "unaddressable GUID goes by handle", QStringLiteral("Bogus;-;+15551230001"), std::nullopt, false,
            "buddy_text", json::array({ "+15551230001", "hi" }), "iMessage" },
        { "chat found for the handle", std::nullopt, QStringLiteral("RCS;-;+15551230001"), false, "chat_text",
            json::array({ "RCS;-;+15551230001", "hi" }), "RCS" },
        { "known not on iMessage", std::nullopt, std::nullopt, true, "rcs_first_buddy_text",
            json::array({ "+15551230001", "hi" }), "RCS" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DirectMessageSender::Environment env = environment;
        env.resolveDirectChatGUID = [&c](const QString &) { return c.resolvedChat; };
        env.isKnownNotIMessage = [&c](const QString &) { return c.knownNotIMessage; };
        DirectMessageSender sender(env);
        // The calls of earlier cases stay in the list, so the test counts from here and looks at
        // the last entry.
        const auto before = fake.calls().size();
        const SendResult result = sender.sendDirect(imessageTarget("+15551230001", c.chatGuid), "hi");
        EXPECT_TRUE(result.ok) << toStd(result.error.value_or("?"));
        EXPECT_EQ(result.service, c.service);
        const auto calls = fake.calls();
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back()["kind"], c.kind);
        EXPECT_EQ(calls.back()["args"], c.args);
        EXPECT_EQ(auditLines().back()["service"], c.service);
    }
}

TEST_F(DirectMessageSenderTest, AFailedTextIsLoggedWithItsRouteAndNeverAudited)
{
    fake.setScenario({ { "default", { { "stdout", "ERROR: buddy send failed\n" } } } });
    struct Case {
        const char *name;
        std::optional<QString> chatGuid;
        const char *route;
    };
    const Case cases[] = {
        { "by handle", std::nullopt, "direct" },
        { "by chat GUID", QStringLiteral("iMessage;-;+15551230001"), "chat-id" },
        // The GUID was not usable and the handle was tried; the line still names the chat route.
        { "unaddressable GUID", QStringLiteral("Bogus;-;+15551230001"), "chat-id" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SendResult result
            = sender().sendDirect(imessageTarget("+15551230001", c.chatGuid), "secret words");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, "ERROR: buddy send failed");
        const auto lines = failureLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back()["platform"], "imessage");
        EXPECT_EQ(lines.back()["handle"], "+15551230001");
        EXPECT_EQ(lines.back()["route"], c.route);
        EXPECT_EQ(lines.back()["error"], "ERROR: buddy send failed");
        EXPECT_EQ(lines.back()["source"], SendFailureLog::kDirectSendSource);
    }
    EXPECT_TRUE(auditLines().empty());
    EXPECT_TRUE(traces.notices.empty());
    // One capture for each of the three cases. The unaddressable GUID adds just one as well,
    // though it was given up for the handle.
    EXPECT_EQ(sentEvents(), std::vector<SentEvent>(3, { "imessage", "failure", "first_party_direct" }));
    EXPECT_EQ(scheduler.pendingCount(), 0);
    QFile log(SendFailureLog::logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The failure log may name the handle and the route but not what was written.
    EXPECT_FALSE(log.readAll().contains("secret words"));
}

// The space in the file name shows that the path reaches osascript whole, as a single argument.
TEST_F(DirectMessageSenderTest, AFileGoesByItsOwnPathAndIsAuditedByItsName)
{
    const QString file = home.path() + "/Holiday Photo.jpg";
    {
        // The inner block closes the file before the first send, so its bytes are on disk by then.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("jpeg bytes");
    }
    struct Case {
        const char *name;
        std::optional<QString> chatGuid;
        const char *kind;
        json args;
    };
    const Case cases[] = {
        { "into the chat", QStringLiteral("SMS;-;+15551230001"), "chat_file",
            json::array({ "SMS;-;+15551230001", toStd(file) }) },
        { "to the buddy", std::nullopt, "buddy_file", json::array({ "+15551230001", toStd(file) }) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SendResult result
            = sender().sendDirectAttachment(imessageTarget("+15551230001", c.chatGuid), file);
        EXPECT_TRUE(result.ok) << toStd(result.error.value_or("?"));
        EXPECT_EQ(fake.calls().back()["kind"], c.kind);
        EXPECT_EQ(fake.calls().back()["args"], c.args);
        const json audit = auditLines().back();
        // The hash covers the label and the bare file name, neither the folder nor the bytes of
        // the file. The same name in another folder gives the same hash.
        EXPECT_EQ(audit["body_sha256"], toStd(SendAuditLog::bodySHA256("[attachment] Holiday Photo.jpg")));
        EXPECT_TRUE(QString::fromStdString(audit["draft_id"]).startsWith("direct-file-"));
    }
    // File sends are counted under their own source, which the analytics vocabulary does not
    // list, so the client drops them.
    EXPECT_TRUE(sentEvents().empty());
    EXPECT_EQ(traces.notices.size(), 2u);

    // A failed file send counts as a failure but writes no failure line, and is never checked.
    fake.setScenario({ { "default", { { "stdout", "ERROR: file send failed\n" } } } });
    // Notices and audit lines both stay at the two from the successful sends above.
    EXPECT_FALSE(sender().sendDirectAttachment(imessageTarget("+15551230001"), file).ok);
    EXPECT_TRUE(failureLines().empty());
    EXPECT_EQ(traces.notices.size(), 2u);
    EXPECT_EQ(auditLines().size(), 2u);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// The Messages database as the delivery check sees it, read by read.
struct ScriptedDatabase {
    std::vector<std::optional<DirectMessageSender::DeliveryOutcome>> reads;
    std::vector<std::pair<QString, qint64>> asked;

    // The first call gets reads[0], the second reads[1], and calls past the end find no row. An
    // empty script thus plays a message that never shows up in the database.
    std::optional<DirectMessageSender::DeliveryOutcome> operator()(const QString &handle, qint64 since)
    {
        asked.emplace_back(handle, since);
        const size_t index = asked.size() - 1;
        return index < reads.size() ? reads[index] : std::nullopt;
    }
};

// The check ends at the first row it finds. An error in that row writes one failure line; a row
// without an error writes none, even if it is not delivered yet. When no row turns up, the check
// gives up after six reads: one at once and five after waits.
TEST_F(DirectMessageSenderTest, TheDeliveryCheckRecordsASilentBounceAndOtherwiseNothing)
{
    using Outcome = DirectMessageSender::DeliveryOutcome;
    // The first three values are the service, the error and the delivered flag, as they appear in
    // the failure line: "error=22 service=SMS delivered=false". A missing service is written as a
    // question mark.
    const Outcome bounced { QStringLiteral("SMS"), 22, false, true };
    const Outcome bouncedNoService { std::nullopt, 4, true, true };
    const Outcome pending { QStringLiteral("iMessage"), 0, false, true };
    struct Case {
        const char *name;
        std::vector<std::optional<Outcome>> reads;
        size_t readsMade;
        std::optional<const char *> line;
    };
    const Case cases[] = {
        { "bounce found at the fourth read", { std::nullopt, std::nullopt, std::nullopt, bounced }, 4,
            "chat.db error=22 service=SMS delivered=false" },
        { "bounce without a service", { bouncedNoService }, 1, "chat.db error=4 service=? delivered=true" },
        { "no error, not yet delivered", { std::nullopt, pending }, 2, std::nullopt },
        { "never found", {}, 6, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared for each case, so that the single line expected below can only come
        // from this one.
        QFile::remove(SendFailureLog::logPath());
        auto database = std::make_shared<ScriptedDatabase>();
        database->reads = c.reads;
        DirectMessageSender::Environment env = environment;
        // The script is shared through a pointer because std::function keeps a copy of what it is
        // given, and the test would then look at a list nobody fills. It needs no lock: the list
        // is read only after runDeliveryChecks() has waited for the pool.
        env.latestOutbound = [database](const QString &h, qint64 s) { return (*database)(h, s); };
        DirectMessageSender sender(env);
        const QDateTime sentAt = scheduler.now();
        ASSERT_TRUE(sender.sendDirect(imessageTarget("+15551230001"), "hi").ok);
        runDeliveryChecks(0);
        EXPECT_EQ(database->asked.size(), 1u); // the first read comes at once
        // The first pass finds nothing new to handle, then five waits bring up to five more reads:
        // with the one above, six when no row is ever found.
        runDeliveryChecks(5);
        EXPECT_EQ(database->asked.size(), c.readsMade);
        // A long further wait shows that the check has really ended rather than paused.
        scheduler.advance(60000);
        runDeliveryChecks(0);
        EXPECT_EQ(database->asked.size(), c.readsMade);
        EXPECT_EQ(scheduler.pendingCount(), 0);
        for (const auto &[handle, since] : database->asked) {
            EXPECT_EQ(handle, "+15551230001");
            // Every read asks from the moment of sending, not from the moment of the read, so a
            // row written between two reads isn't missed.
            EXPECT_EQ(since, AppleDate::chatDbCursor(double(sentAt.toMSecsSinceEpoch()) / 1000.0));
        }
        const auto lines = failureLines();
        if (!c.line) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["route"], "silent-bounce");
        EXPECT_EQ(lines[0]["error"], *c.line);
        EXPECT_EQ(lines[0]["duration_ms"], 0);
        EXPECT_EQ(lines[0]["platform"], "imessage");
        EXPECT_EQ(lines[0]["handle"], "+15551230001");
        EXPECT_EQ(lines[0]["source"], SendFailureLog::kDirectSendConfirmSource);
    }
}

// The send ends on a worker thread, but its check needs the sender's thread to go on. The second
// read happening only after the clock is advanced shows that the check was handed over and waits
// there.
TEST_F(DirectMessageSenderTest, TheDeliveryCheckOfAWorkerThreadSendRunsOnTheSendersThread)
{
    auto database = std::make_shared<ScriptedDatabase>();
    database->reads = { std::nullopt,
        DirectMessageSender::DeliveryOutcome { QStringLiteral("iMessage"), 9, false, true } };
    environment.latestOutbound = [database](const QString &h, qint64 s) { return (*database)(h, s); };
    QFuture<SendResult> future = sender().sendDirectAsync(imessageTarget("+15551230001"), "hi");
    ASSERT_TRUE(eventually([&] { return future.isFinished(); }));
    EXPECT_TRUE(future.result().ok);
    // However much of the first read was done while waiting for the send, the clock hasn't moved,
    // so there is exactly one.
    runDeliveryChecks(0);
    EXPECT_EQ(database->asked.size(), 1u);
    runDeliveryChecks(1);
    EXPECT_EQ(database->asked.size(), 2u);
    ASSERT_EQ(failureLines().size(), 1u);
    EXPECT_EQ(failureLines()[0]["error"], "chat.db error=9 service=iMessage delivered=false");
}

// With the real read-back of the Messages database: the stand-in osascript records what it sends
// into the database, or, for a bounce, Messages writes the failed row a moment later.
TEST_F(DirectMessageSenderTest, TheDeliveryCheckReadsTheSentRowBackFromTheMessagesDatabase)
{
    const QString dbPath = home.path() + "/Library/Messages/chat.db";
    ChatDbBuilder db(dbPath);
    (void)db.addDirectChat("+15551230001");
    fake.setScenario({ { "record_into_chat_db", toStd(dbPath) } });
    // The virtual clock is set five seconds behind the real one, so a row dated by the real clock
    // falls after the moment the check reads from. With the fixture's fixed date the two would be
    // far apart.
    scheduler.setNow(QDateTime::currentDateTimeUtc().addSecs(-5));

    // Sent from a worker thread, as the transcript sends: the send resolves the chat in the
    // database, which is never read on the GUI thread.
    QFuture<SendResult> sent = sender().sendDirectAsync(imessageTarget("+15551230001"), "recorded");
    ASSERT_TRUE(eventually([&] { return sent.isFinished(); }));
    ASSERT_TRUE(sent.result().ok);
    EXPECT_EQ(fake.calls().back()["kind"], "chat_text"); // the database's own chat was used
    runDeliveryChecks(0);
    EXPECT_EQ(scheduler.pendingCount(), 0); // held without an error at the first read
    runDeliveryChecks(10);
    EXPECT_TRUE(failureLines().empty());
}

TEST_F(DirectMessageSenderTest, ASilentBounceWrittenLateIsFoundAtTheFourthRead)
{
    const QString dbPath = home.path() + "/Library/Messages/chat.db";
    ChatDbBuilder db(dbPath);
    // The chat also gets a row from an hour before the send. It lies before the point the check
    // reads from and must not be taken for the new message.
    const auto chat = db.addDirectChat("+15551230001");
    (void)db.addText(chat, "an older message", QDateTime::currentDateTimeUtc().addSecs(-3600), true);
    fake.setScenario({ { "record_into_chat_db", toStd(dbPath) }, { "default", { { "record", false } } } });
    scheduler.setNow(QDateTime::currentDateTimeUtc());

    QFuture<SendResult> sent = sender().sendDirectAsync(imessageTarget("+15551230001"), "hi");
    ASSERT_TRUE(eventually([&] { return sent.isFinished(); }));
    ASSERT_TRUE(sent.result().ok);
    runDeliveryChecks(2); // three reads, nothing yet
    EXPECT_TRUE(failureLines().empty());

    ChatDbBuilder::MessageSpec bounced;
    bounced.text = QStringLiteral("hi");
    bounced.fromMe = true;
    // Two intervals have passed on the virtual clock by now, so this row is dated after the send
    // and within the check's range.
    bounced.date = scheduler.now();
    bounced.isDelivered = false;
    bounced.error = 22;
    (void)db.addMessage(chat, bounced);
    // One more wait brings the fourth read, the first that can see the failed row.
    runDeliveryChecks(1);

    const auto lines = failureLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["route"], "silent-bounce");
    EXPECT_EQ(lines[0]["error"], "chat.db error=22 service=iMessage delivered=false");
    EXPECT_EQ(lines[0]["duration_ms"], 0);
    EXPECT_EQ(lines[0]["source"], SendFailureLog::kDirectSendConfirmSource);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// Adds a WhatsApp service on a local socket in the temporary home and counts delivery reads, which
// WhatsApp sends must not cause.
class DirectWhatsAppSendTest : public DirectMessageSenderTest {
protected:
    // Runs before the test body and so before the first call of sender(), which needs the socket
    // path. If listening fails, the body is skipped.
    void SetUp() override
    {
        ASSERT_TRUE(service.listen(home.path() + "/wa.sock")) << toStd(service.errorString());
        environment.whatsApp.socketPath = service.socketPath();
        environment.whatsApp.timeoutMs = 5000;
        environment.latestOutbound = [this](const QString &, qint64) {
            ++deliveryReads;
            return std::optional<DirectMessageSender::DeliveryOutcome>();
        };
    }

    // The fake service answers on this thread's event loop, so the blocking send runs on the pool.
    SendResult send(const QString &body)
    {
        QFuture<SendResult> future
            = sender().sendDirectAsync(whatsappTarget("15551230001@s.whatsapp.net"), body);
        // Asking an unfinished future for its result would block this thread, and the service that
        // has to answer runs on it. A send that takes too long is therefore turned into a failure.
        if (!eventually([&] { return future.isFinished(); }))
            return SendResult::failure("test: no result", 0);
        return future.result();
    }

    FakeWhatsAppService service;
    // Atomic because a delivery read would run on a pool thread.
    std::atomic<int> deliveryReads = 0;
};

TEST_F(DirectWhatsAppSendTest, SendsTheTrimmedTextToTheServiceWithoutAuditOrDeliveryCheck)
{
    service.setReply("sendDirectMessage", FakeRpcReply::ok({ { "ok", true }, { "message_id", "WA-77" } }));
    const SendResult result = send("  on my way \n");
    EXPECT_TRUE(result.ok) << toStd(result.error.value_or("?"));
    EXPECT_EQ(result.service, "WhatsApp");
    EXPECT_EQ(result.messageId, "WA-77");
    const auto requests = service.requests("sendDirectMessage");
    ASSERT_EQ(requests.size(), 1);
    // The parameters are compared as a whole, so a renamed, added or untrimmed field fails the
    // test.
    EXPECT_EQ(requests[0].params,
        json({ { "thread_jid", "15551230001@s.whatsapp.net" }, { "body", "on my way" },
            { "source", "first_party_inline_composer" } }));
    EXPECT_TRUE(auditLines().empty());
    EXPECT_TRUE(failureLines().empty());
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_EQ(deliveryReads, 0);
    EXPECT_TRUE(fake.calls().empty());
    EXPECT_EQ(sentEvents(), (std::vector<SentEvent> { { "whatsapp", "success", "first_party_direct" } }));
    ASSERT_EQ(traces.notices.size(), 1u);
    EXPECT_EQ(traces.notices[0],
        (QVariantMap { { "platform", "whatsapp" }, { "handle", "15551230001@s.whatsapp.net" } }));
}

// Whatever goes wrong, the caller and the failure log must get the same sentence, and a failed
// send gives no notice. The exact words are fixed only for the reply with ok set to false; for the
// other two any text will do.
TEST_F(DirectWhatsAppSendTest, FailuresCarryTheServiceSentenceAndAreLogged)
{
    struct Case {
        const char *name;
        FakeRpcReply reply;
        std::optional<QString> error; // none: any non-empty text
    };
    const Case cases[] = {
        { "ok false", FakeRpcReply::ok({ { "ok", false } }), QStringLiteral("daemon returned ok=false") },
        { "service error", FakeRpcReply::error(-32010, "not paired"), std::nullopt },
        { "connection closed", FakeRpcReply::closeAtOnce(), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(SendFailureLog::logPath());
        service.setReply("sendDirectMessage", c.reply);
        const SendResult result = send("hello");
        EXPECT_FALSE(result.ok);
        ASSERT_TRUE(result.error);
        EXPECT_FALSE(result.error->isEmpty());
        if (c.error) {
            EXPECT_EQ(result.error, c.error);
        }
        const auto lines = failureLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["platform"], "whatsapp");
        EXPECT_EQ(lines[0]["route"], "direct");
        EXPECT_EQ(lines[0]["error"], toStd(*result.error));
        // Captures add up over the cases, so only the newest one is compared.
        EXPECT_EQ(sentEvents().back(), (SentEvent { "whatsapp", "failure", "first_party_direct" }));
    }
    EXPECT_TRUE(traces.notices.empty());
    EXPECT_TRUE(auditLines().empty());
}

} // namespace
