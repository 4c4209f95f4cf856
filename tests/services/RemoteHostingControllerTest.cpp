/*
 * Drives the remote hosting controller through pairing with a relay, disconnecting, and running a
 * local host process, and tests its credential store and output parser on their own. Requests go
 * to a fake relay that holds each one until the test answers, and timers run on a virtual
 * scheduler, so a test decides the exact order of replies and timeouts. Secrets, preferences and
 * opened links live in fixture members that controllers made in the same test share, which lets
 * one test play several launches. The process tests run a real shell script, and so wait in real
 * time for its output and exit.
 */
#include "services/RemoteHostingController.h"
#include "core/Crypto.h"
#include "platform/FakeUrlOpener.h"
#include "platform/InMemoryDefaults.h"
#include "platform/InMemorySecretStore.h"
#include "services/RemoteCredentialStore.h"
#include "services/RemoteHostOutput.h"
#include "support/Eventually.h"
#include "support/ScopedEnv.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace zarvo;

namespace {

const QString kOrigin = QStringLiteral("https://relay.example");
// 40 + 3 = 43 characters, the length of 32 bytes in base64url without padding, and it includes
// both "_" and "-", which plain base64 lacks.
const QString kHostId = QString(40, QLatin1Char('h')) + QStringLiteral("_-9");
const QString kFailedText = QStringLiteral("Pairing expired or the service is unavailable. Try again.");

// The relay as the controller sees it: each request waits until the test answers it.
struct FakeRelay {
    // One request together with the means to answer it. Cancelling only sets a flag and does not
    // block a reply, so a test can still deliver one that was already on its way.
    struct Call {
        RelayHttpRequest request;
        std::function<void(RelayResult)> reply;
        bool cancelled = false;
        bool answered = false;
        QString path() const { return request.url.path(); }
        QJsonObject body() const { return QJsonDocument::fromJson(request.body).object(); }
        // Matches the name exactly, including case, and returns an empty value when the header is
        // absent; tests use that to show that no Authorization was sent.
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : request.headers) {
                if (key == name)
                    return value;
            }
            return {};
        }
    };
    // Kept in sending order. Shared pointers keep a test's handle valid when the vector grows or
    // is cleared.
    std::vector<std::shared_ptr<Call>> calls;

    // The returned function captures this object's address, so the relay must stay in place and
    // outlive the controllers that use it. As a fixture member it does, since controllers are
    // locals of the tests.
    RemoteRelayClient::Override override()
    {
        return [this](const RelayHttpRequest &request, std::function<void(RelayResult)> reply) {
            auto call = std::make_shared<Call>(Call { request, std::move(reply) });
            calls.push_back(call);
            return [call] { call->cancelled = true; };
        };
    }
    std::vector<std::shared_ptr<Call>> withPath(const QString &path) const
    {
        std::vector<std::shared_ptr<Call>> found;
        for (const auto &call : calls) {
            if (call->path() == path)
                found.push_back(call);
        }
        return found;
    }
    void answer(const std::shared_ptr<Call> &call, const RelayResult &result)
    {
        // Set before the reply runs, because the reply may make the controller send its next
        // request at once. The polling test also uses this flag to tell a fresh poll from one it
        // has already answered.
        call->answered = true;
        call->reply(result);
    }
    // Null before the first request. A test that needs an earlier call must keep its handle,
    // because any later request takes this place.
    std::shared_ptr<Call> last() const { return calls.empty() ? nullptr : calls.back(); }
};

RelayResult object(const QJsonObject &value)
{
    return RelayResult::success(value);
}

class RemoteHostingControllerTest : public ::testing::Test {
protected:
    // Builds a controller on the fixture's shared state. The default origin ends in a slash, so
    // the pairing test also covers its removal; std::nullopt stands for no configured origin.
    std::unique_ptr<RemoteHostingController> make(std::optional<QString> relayOrigin = kOrigin + "/")
    {
        RemoteHostingController::Options options;
        options.scheduler = &scheduler;
        options.secrets = &secrets;
        options.defaults = &defaults;
        options.urlOpener = &opener;
        options.backendPath = backendPath;
        options.configuredRelayOrigin = relayOrigin;
        options.relayOverride = relay.override();
        return std::make_unique<RemoteHostingController>(std::move(options));
    }

    // Call this before make() when the controller should begin with an account. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    RemoteHostCredential storedAccount()
    {
        RemoteHostCredential account { kOrigin, kHostId, "ada", QString(43, 'c') };
        EXPECT_TRUE(RemoteCredentialStore(secrets).save(account).done());
        return account;
    }

    QJsonObject startReply(const QString &url = kOrigin + "/pair?c=1") const
    {
        return { { "id", "pair-1" }, { "code", "ABCD-1234" }, { "url", url } };
    }

    // Starts a pairing and answers its start request.
    void startPairing(RemoteHostingController &controller)
    {
        // Leaves the controller waiting for its first poll, due 2000 ms later on the virtual
        // scheduler.
        controller.createAccountOrSignIn();
        ASSERT_TRUE(relay.last() && relay.last()->path() == "/api/pair/start" && !relay.last()->answered);
        relay.answer(relay.last(), object(startReply()));
    }

    VirtualScheduler scheduler;
    InMemorySecretStore secrets;
    InMemoryDefaults defaults;
    FakeUrlOpener opener;
    FakeRelay relay;
    // Empty for the relay tests; the process fixture fills it in before make() copies it into the
    // options.
    QString backendPath;
};

TEST_F(RemoteHostingControllerTest, PairingRegistersTheDigestThenCollectsTheAccountWithTheSecret)
{
    auto controller = make();
    controller->createAccountOrSignIn();
    EXPECT_TRUE(controller->isPairing());
    EXPECT_EQ(controller->status(), "Opening secure sign-in...");
    ASSERT_EQ(relay.calls.size(), 1u);
    const auto start = relay.last();
    EXPECT_EQ(start->request.url, QUrl(kOrigin + "/api/pair/start"));
    EXPECT_TRUE(start->header("Authorization").isEmpty());
    const QString digest = start->body().value("digest").toString();
    // A SHA-256 digest is 32 bytes, which is 43 characters in unpadded base64url.
    EXPECT_EQ(digest.size(), 43);

    relay.answer(start, object(startReply()));
    EXPECT_EQ(controller->pairingCode(), "ABCD-1234");
    EXPECT_EQ(controller->status(), "Enter this code in the browser, then return here.");
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().first().url, QUrl(kOrigin + "/pair?c=1"));

    // Stopping one millisecond short and then taking the last one pins the interval to exactly
    // 2000 ms.
    scheduler.advance(1999);
    EXPECT_EQ(relay.calls.size(), 1u);
    scheduler.advance(1);
    ASSERT_EQ(relay.calls.size(), 2u);
    const auto poll = relay.last();
    EXPECT_EQ(poll->path(), "/api/pair/poll");
    EXPECT_EQ(poll->body().value("id").toString(), "pair-1");
    const QByteArray bearer = poll->header("Authorization");
    ASSERT_TRUE(bearer.startsWith("Bearer "));
    // "Bearer " is seven characters long; the rest is the secret.
    const QByteArray secret = bearer.mid(7);
    EXPECT_EQ(secret.size(), 43);
    // The digest covers the 43 characters as sent, not the bytes they may encode. The relay can
    // thus match a poll to its start request, although the secret itself was not in that request.
    EXPECT_EQ(QString::fromLatin1(Crypto::sha256(secret).toBase64(
                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
        digest);

    relay.answer(poll, object({ { "status", "paired" }, { "host", kHostId }, { "user", "ada" } }));
    EXPECT_FALSE(controller->isPairing());
    EXPECT_EQ(controller->status(), "Account connected. Choose Start hosting when ready.");
    EXPECT_EQ(controller->relayOrigin(), kOrigin);
    // The pairing secret itself becomes the account's credential. The reply supplies just the host
    // and the user.
    const RemoteHostCredential expected { kOrigin, kHostId, "ada", QString::fromLatin1(secret) };
    EXPECT_EQ(controller->account(), expected);
    // A new store object over the same secrets shows that the account was saved and not merely
    // held by the controller.
    EXPECT_EQ(RemoteCredentialStore(secrets).load(), expected);
}

TEST_F(RemoteHostingControllerTest, NothingStartsWithABadOriginAnAccountOrARunningPairing)
{
    // An origin with a path is refused before any request goes out, so the count of 1 further down
    // belongs to the second controller alone.
    auto bad = make(QStringLiteral("https://relay.example/path"));
    bad->createAccountOrSignIn();
    EXPECT_FALSE(bad->isPairing());
    EXPECT_EQ(bad->status(), "Off");

    auto running = make();
    running->createAccountOrSignIn();
    // Ignored while the first pairing is running; the relay still sees a single start request.
    running->createAccountOrSignIn();
    EXPECT_EQ(relay.calls.size(), 1u);

    storedAccount();
    auto paired = make();
    paired->createAccountOrSignIn();
    EXPECT_EQ(relay.calls.size(), 1u);
    EXPECT_EQ(paired->status(), "Connected account. Hosting is off.");
}

TEST_F(RemoteHostingControllerTest, BadStartRepliesFailWithoutACancel)
{
    // Each link breaks one rule: it must use https, the relay's own host and its port, and the
    // pairing path. A link that fails is not accepted for sign-in, and the pairing ends.
    for (const QString &url : { QString("http://relay.example/pair"), QString("https://other.example/pair"),
             QString("https://relay.example:444/pair"), QString("https://relay.example/login") }) {
        // The relay is shared by all rounds, so the count has to start from zero for each link.
        relay.calls.clear();
        auto controller = make();
        controller->createAccountOrSignIn();
        relay.answer(relay.last(), object(startReply(url)));
        EXPECT_EQ(controller->status(), kFailedText) << url.toStdString();
        EXPECT_FALSE(controller->isPairing());
        EXPECT_EQ(relay.calls.size(), 1u) << url.toStdString();
    }
}

TEST_F(RemoteHostingControllerTest, CancelBeforeTheStartReplyAndAStaleReplyGetsOneCancel)
{
    auto controller = make();
    controller->createAccountOrSignIn();
    const auto start = relay.last();
    controller->cancelPairing();
    // The pairing id comes with the start reply, so at this point there is nothing to name in a
    // cancel request. The controller can only abandon the call.
    EXPECT_TRUE(start->cancelled);
    EXPECT_EQ(controller->status(), "Off");
    EXPECT_FALSE(controller->isPairing());
    EXPECT_EQ(relay.calls.size(), 1u);

    // The reply was already on its way.
    relay.answer(start, object(startReply()));
    // The late reply brings the id, and only now can the relay be told to drop the pairing. The
    // reply must not revive the pairing on this side: no code, no browser, no new status.
    const auto cancels = relay.withPath("/api/pair/cancel");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels.front()->body().value("id").toString(), "pair-1");
    EXPECT_TRUE(cancels.front()->header("Authorization").startsWith("Bearer "));
    relay.answer(cancels.front(), object({}));
    // Five poll intervals; a timer left running would show up as a third request.
    scheduler.advance(10000);
    EXPECT_EQ(controller->status(), "Off");
    EXPECT_TRUE(controller->pairingCode().isEmpty());
    EXPECT_TRUE(opener.opened().isEmpty());
    EXPECT_EQ(relay.calls.size(), 2u);
}

TEST_F(RemoteHostingControllerTest, ARelayThatNeverPairsIsPolled150TimesThenCancelled)
{
    auto controller = make();
    startPairing(*controller);
    int polls = 0;
    // Jumps from timer to timer. The loop ends when no timer is left, or when the newest call is
    // not a poll still waiting for an answer, such as the final cancel.
    while (scheduler.msUntilNext()) {
        scheduler.advance(*scheduler.msUntilNext());
        const auto call = relay.last();
        if (call->path() != "/api/pair/poll" || call->answered)
            break;
        ++polls;
        relay.answer(call, object({ { "status", "pending" } }));
    }
    EXPECT_EQ(polls, 150);
    // 150 polls at 2000 ms make 300000 ms, so the controller gives up without waiting for another
    // interval.
    EXPECT_EQ(scheduler.elapsedMs(), 300000);
    const auto cancels = relay.withPath("/api/pair/cancel");
    EXPECT_EQ(cancels.size(), 1u);
    EXPECT_EQ(controller->status(), kFailedText);
}

TEST_F(RemoteHostingControllerTest, UnusablePairedRepliesKeepPollingAndAFailedPollEndsAtOnce)
{
    auto controller = make();
    startPairing(*controller);
    // A host id of 42 or 44 characters, one of 43 with a character outside the base64url set, and
    // a user that is not a string. None of them ends the pairing; the controller simply asks
    // again.
    const QJsonObject notYet[] = {
        { { "status", "paired" }, { "host", QString(42, 'a') }, { "user", "ada" } },
        { { "status", "paired" }, { "host", QString(44, 'a') }, { "user", "ada" } },
        { { "status", "paired" }, { "host", QString(42, 'a') + "." }, { "user", "ada" } },
        { { "status", "paired" }, { "host", kHostId }, { "user", 7 } },
    };
    for (const QJsonObject &reply : notYet) {
        // The next poll has to fall due before there is a new call to answer.
        scheduler.advance(2000);
        relay.answer(relay.last(), object(reply));
        EXPECT_TRUE(controller->isPairing());
    }
    scheduler.advance(2000);
    // Unlike an unusable reply, a failed request is not retried. The pairing ends and the relay
    // gets one cancel.
    relay.answer(relay.last(), RelayResult::failed(RelayFailure::Transport));
    EXPECT_EQ(controller->status(), kFailedText);
    EXPECT_EQ(relay.withPath("/api/pair/cancel").size(), 1u);
    EXPECT_FALSE(controller->account());
}

TEST_F(RemoteHostingControllerTest, CancelWhileWaitingGoesToThePairingsOwnRelay)
{
    auto controller = make();
    startPairing(*controller);
    // Changing the origin during a pairing must not redirect it. The cancel carries the pairing's
    // secret, which belongs to the relay that began it.
    controller->setRelayOrigin("https://elsewhere.example");
    controller->cancelPairing();
    // The text stays "Off" until the relay confirms, and only then reports the cancellation.
    EXPECT_EQ(controller->status(), "Off");
    auto cancel = relay.last();
    ASSERT_EQ(cancel->path(), "/api/pair/cancel");
    EXPECT_EQ(cancel->request.url.host(), "relay.example");
    relay.answer(cancel, object({}));
    EXPECT_EQ(controller->status(), "Pairing cancelled.");

    // A failed cancel says so; a new pairing in between keeps its own text.
    controller->setRelayOrigin(kOrigin);
    // The origin is put back first because the start reply links to that relay and would be
    // refused under another one.
    startPairing(*controller);
    controller->cancelPairing();
    relay.answer(relay.last(), RelayResult::failed(RelayFailure::Transport));
    EXPECT_TRUE(controller->status().startsWith("Cancelled locally."));

    startPairing(*controller);
    controller->cancelPairing();
    // Kept here because the next start request becomes last().
    cancel = relay.last();
    controller->createAccountOrSignIn();
    relay.answer(cancel, object({}));
    EXPECT_EQ(controller->status(), "Opening secure sign-in...");
}

TEST_F(RemoteHostingControllerTest, AFailedSaveEndsThePairingWithoutAnAccount)
{
    auto controller = make();
    startPairing(*controller);
    scheduler.advance(2000);
    // The store fails after the poll went out and before its reply is handled, so saving the
    // account is the step that breaks.
    secrets.setUnavailable(QStringLiteral("locked"));
    relay.answer(relay.last(), object({ { "status", "paired" }, { "host", kHostId }, { "user", "ada" } }));
    EXPECT_EQ(controller->status(), kFailedText);
    EXPECT_FALSE(controller->account());
    // The relay already considers the pairing complete, yet the credential could not be kept, so
    // the controller still sends a cancel.
    EXPECT_EQ(relay.withPath("/api/pair/cancel").size(), 1u);
}

TEST_F(RemoteHostingControllerTest, DisconnectNeedsTheRelayAndTheSecretStoreToConfirm)
{
    const RemoteHostCredential account = storedAccount();
    // The configured origin differs on purpose: the account's own origin wins, and the request to
    // revoke must go there.
    auto controller = make(QStringLiteral("https://configured.example"));
    EXPECT_EQ(controller->relayOrigin(), kOrigin);
    defaults.setValue(RemoteHostingController::kHostingEnabledKey, true);

    // The relay fails: everything stays.
    controller->disconnectAccount();
    // Hosting is switched off at once, without waiting for the relay, so a failed request still
    // leaves it off.
    EXPECT_FALSE(controller->hostingEnabledPreference());
    EXPECT_TRUE(controller->isDisconnecting());
    EXPECT_EQ(controller->status(), "Revoking remote access...");
    auto remove = relay.last();
    EXPECT_EQ(remove->request.method, "DELETE");
    EXPECT_EQ(remove->request.url, QUrl(kOrigin + "/hosts/" + kHostId));
    EXPECT_EQ(remove->request.body, "{}");
    EXPECT_EQ(remove->header("Authorization"), "Bearer " + account.credential.toUtf8());
    // A second call during the first has no effect; the count stays at 1.
    controller->disconnectAccount();
    EXPECT_EQ(relay.calls.size(), 1u);
    // The account survives the failure, because its credential is needed to try the revocation
    // again.
    relay.answer(remove, RelayResult::failed(RelayFailure::TimedOut));
    const QString failed = QStringLiteral("Hosting is off. Reconnect to the internet and try Disconnect "
                                          "again to revoke the account connection.");
    EXPECT_EQ(controller->status(), failed);
    EXPECT_EQ(controller->account(), account);

    // The relay revoked it but the secret store cannot remove the item: the account stays.
    controller->disconnectAccount();
    // Now the relay succeeds and the local removal fails. The account is dropped only when both
    // have worked, so the user sees the same failure text and can repeat the whole step.
    secrets.setUnavailable(QStringLiteral("locked"));
    relay.answer(relay.last(), object({}));
    EXPECT_EQ(controller->status(), failed);
    EXPECT_EQ(controller->account(), account);
    EXPECT_FALSE(controller->isDisconnecting());

    secrets.setUnavailable(std::nullopt);
    controller->disconnectAccount();
    relay.answer(relay.last(), object({}));
    EXPECT_EQ(controller->status(), "Disconnected. Remote access has been revoked.");
    EXPECT_FALSE(controller->account());
    EXPECT_FALSE(RemoteCredentialStore(secrets).load());
    // The origin of the removed account stays in use by this controller, rather than falling back
    // to the configured one.
    EXPECT_EQ(controller->relayOrigin(), kOrigin);
}

TEST_F(RemoteHostingControllerTest, DisconnectWithoutAnAccountStillStopsHosting)
{
    auto controller = make();
    defaults.setValue(RemoteHostingController::kHostingEnabledKey, true);
    // With no account there is nothing to revoke, so the preference is cleared without contacting
    // the relay.
    controller->disconnectAccount();
    EXPECT_FALSE(controller->hostingEnabledPreference());
    EXPECT_EQ(controller->status(), "Off. Remote clients cannot reach this computer.");
    EXPECT_TRUE(relay.calls.empty());
}

TEST_F(RemoteHostingControllerTest, AFailingRandomSourceRefusesToPair)
{
    RemoteHostingController::Options options;
    options.scheduler = &scheduler;
    options.secrets = &secrets;
    options.defaults = &defaults;
    options.urlOpener = &opener;
    options.configuredRelayOrigin = kOrigin;
    options.relayOverride = relay.override();
    // Stands for a random source that cannot deliver. Without a secret no digest can be made, so
    // the controller must stop before it sends anything.
    options.randomBytes = [](int) { return std::optional<QByteArray>(); };
    RemoteHostingController controller(std::move(options));
    controller.createAccountOrSignIn();
    EXPECT_EQ(controller.status(), "Secure pairing is unavailable.");
    EXPECT_FALSE(controller.isPairing());
    EXPECT_TRUE(relay.calls.empty());
}

TEST_F(RemoteHostingControllerTest, TheRelayOriginComesFromTheAccountThenTheDeployment)
{
    {
        ScopedEnv set("ZARVO_RELAY_ORIGIN", "");
        EXPECT_EQ(RemoteHostingController::relayOriginFromEnvironment(), QString());
    }
    {
        ScopedEnv set("ZARVO_RELAY_ORIGIN", "https://deployed.example");
        EXPECT_EQ(RemoteHostingController::relayOriginFromEnvironment(), "https://deployed.example");
    }
    // The configured origin is returned exactly as given, spaces and slash included. The tidy form
    // appears once an account supplies the origin, as in the last line of this test.
    EXPECT_EQ(make(std::nullopt)->relayOrigin(), "");
    EXPECT_EQ(
        make(QStringLiteral(" https://deployed.example/ "))->relayOrigin(), " https://deployed.example/ ");
    storedAccount();
    EXPECT_EQ(make(QStringLiteral("https://deployed.example"))->relayOrigin(), kOrigin);
}

TEST(RemoteCredentialStoreTest, OneItemReplacedInPlaceAndUndecodableItemsReadAsNone)
{
    InMemorySecretStore secrets;
    RemoteCredentialStore store(secrets);
    EXPECT_FALSE(store.load());
    const RemoteHostCredential first { kOrigin, kHostId, "ada", QString(43, 'c') };
    const RemoteHostCredential second { kOrigin, kHostId, "ada", QString(43, 'd') };
    ASSERT_TRUE(store.save(first).done());
    // Saving again replaces the item: the size stays 1 and load() returns the second credential.
    ASSERT_TRUE(store.save(second).done());
    EXPECT_EQ(store.load(), second);
    EXPECT_EQ(secrets.size(), 1);
    EXPECT_TRUE(store.remove().done());
    EXPECT_FALSE(store.load());
    // The first removal reports done and the second reports not found, so a caller can tell the
    // two apart.
    EXPECT_TRUE(store.remove().notFound());

    // A missing credential, a user that is a number, an array, and text that is not JSON. load()
    // returns no account for them, never a partly filled one.
    for (const QByteArray &stored : { QByteArray(R"({"origin":"o","host":"h","user":"u"})"),
             QByteArray(R"({"origin":"o","host":"h","user":7,"credential":"c"})"), QByteArray("[]"),
             QByteArray("not json") }) {
        ASSERT_TRUE(
            secrets.set(RemoteCredentialStore::kService, RemoteCredentialStore::kAccount, stored).done());
        EXPECT_FALSE(store.load()) << stored.constData();
    }
    secrets.setUnavailable(QStringLiteral("locked"));
    EXPECT_FALSE(store.load());
}

TEST(RemoteHostOutputTest, AStatusLineSplitAtEveryByte)
{
    // The newline is a separate literal because a raw string would keep the backslash and the n as
    // two characters.
    const QByteArray line = R"({"status":"online","note":"x"})"
                            "\n";
    // Runs from 0 to the full length, so either half may be empty. The first call yields a status
    // only when split equals the size, that is, once the newline has arrived; otherwise the second
    // call completes the line.
    for (qsizetype split = 0; split <= line.size(); ++split) {
        RemoteHostOutput output;
        const RemoteHostOutput::Result first = output.append(line.left(split));
        const RemoteHostOutput::Result second = output.append(line.mid(split));
        QStringList all = first.statuses + second.statuses;
        EXPECT_EQ(all, QStringList { "Online. Read and draft-only access is available." }) << split;
        EXPECT_EQ(first.statuses.isEmpty(), split < line.size()) << split;
    }
}

TEST(RemoteHostOutputTest, LineTable)
{
    struct Case {
        QByteArray line;
        QString text; // empty: ignored
    };
    // An object of strings without a known status counts as a host that is unavailable. A value
    // that is not a string, as in "n":1, makes the whole line ignored, even though its status
    // alone would be valid.
    const Case cases[] = {
        { R"({"status":"offline"})", "Offline. Reconnecting while Zarvo stays open..." },
        { R"({"status":"starting"})", "Host unavailable. Stop hosting and reconnect." },
        { R"({"other":"x"})", "Host unavailable. Stop hosting and reconnect." },
        { R"({"status":"online","n":1})", "" },
        { R"(["online"])", "" },
        { "online", "" },
        { "", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(RemoteHostOutput::statusText(c.line), c.text) << c.line.constData();
}

TEST(RemoteHostOutputTest, At8192WaitingBytesAndNotOneMore)
{
    RemoteHostOutput output;
    // 8000 + 192 = 8192 bytes may wait. The newline that follows is byte 8193 and overflows,
    // although it would have completed the line.
    EXPECT_FALSE(output.append(QByteArray(8000, 'x')).overflow);
    EXPECT_FALSE(output.append(QByteArray(192, 'x')).overflow);
    EXPECT_TRUE(output.append("\n").overflow);

    // Complete lines count while they wait in the same chunk.
    RemoteHostOutput lines;
    QByteArray chunk;
    // Each status line is 20 bytes with its newline. The loop stops at 8180 bytes, which is 409
    // lines, and 13 spaces then bring the chunk to 8193.
    while (chunk.size() + 21 <= 8192)
        chunk += R"({"status":"online"})"
                 "\n";
    chunk += QByteArray(8193 - chunk.size(), ' ');
    const RemoteHostOutput::Result result = lines.append(chunk);
    EXPECT_TRUE(result.overflow);
    // The limit is checked on the whole chunk before any line is taken out, so none of the 409
    // complete lines is reported.
    EXPECT_TRUE(result.statuses.isEmpty());
}

// The host process: a small script standing in for the backend.
class RemoteHostProcessTest : public RemoteHostingControllerTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        backendPath = dir.filePath("lumaro-backend");
        QFile script(backendPath);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Marker files beside the script choose its behaviour, so a test must create them before
        // it starts the host. By default the script saves its first input line and its arguments,
        // then waits in cat until its input closes, and records that. The saved line is renamed
        // into place, so a test that sees the file sees all of it. An ignored TERM is inherited by
        // child processes, so the stubborn variant survives in cat and sleep too.
        script.write("#!/bin/sh\n"
                     "[ -f \"$0.deaf\" ] && { exec 0<&-; : > \"$0.deaf-closed\"; exec sleep 30; }\n"
                     "[ -f \"$0.stubborn\" ] && trap '' TERM\n"
                     "IFS= read -r line\n"
                     "printf '%s\\n' \"$line\" > \"$0.stdin.tmp\" && mv \"$0.stdin.tmp\" \"$0.stdin\"\n"
                     "printf '%s\\n' \"$*\" > \"$0.args\"\n"
                     "[ -f \"$0.say\" ] && cat \"$0.say\"\n"
                     "[ -f \"$0.exit\" ] && exit 0\n"
                     "cat > /dev/null\n"
                     "echo closed > \"$0.closed\"\n"
                     "[ -f \"$0.stubborn\" ] && while :; do sleep 1; done\n"
                     "exit 0\n");
        // Closing flushes the script to disk; Linux also refuses to execute a file that is still
        // open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // With no content this makes an empty marker file, which is enough for the script's -f tests.
    void touch(const QString &suffix, const QByteArray &content = {})
    {
        QFile file(backendPath + suffix);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A missing file reads as empty, so a test can wait for a file by waiting for content.
    QByteArray read(const QString &suffix) const
    {
        QFile file(backendPath + suffix);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(RemoteHostProcessTest, TheStartLineAndStatusLinesAndAStopThatKeepsTheLastWord)
{
    const RemoteHostCredential account = storedAccount();
    touch(".say",
        R"({"status":"online"})"
        "\n");
    auto controller = make();
    controller->startHosting();
    // The script writes its arguments and the start line before it prints the status, so once
    // "Online." shows, both files can be read without further waiting.
    ASSERT_TRUE(eventually([&] { return controller->status().startsWith("Online."); }, 15000))
        << controller->status().toStdString();
    EXPECT_TRUE(controller->isHosting());
    EXPECT_TRUE(controller->hostingEnabledPreference());
    EXPECT_EQ(read(".args"), "zarvo-remote-host\n");
    const QByteArray startLine = read(".stdin");
    // Compared as JSON, so the order of the keys does not matter. The user name is not part of
    // what the host receives.
    EXPECT_EQ(QJsonDocument::fromJson(startLine).object(),
        QJsonObject({ { "origin", account.origin }, { "host", account.host },
            { "credential", account.credential } }));
    EXPECT_TRUE(read(".closed").isEmpty()) << "the input stays open while hosting";

    // The process object may be deleted once it ends. QPointer then turns null, which the wait
    // below accepts as finished.
    QPointer<QProcess> process = controller->hostProcess();
    controller->stopHosting(false);
    EXPECT_EQ(controller->status(), "Off. Remote clients cannot reach this computer.");
    EXPECT_FALSE(controller->hostingEnabledPreference());
    ASSERT_TRUE(eventually([&] { return !process || process->state() == QProcess::NotRunning; }, 15000));
    // Gives late output and exit signals time to arrive; they must not replace the text set by the
    // stop.
    QTest::qWait(50);
    EXPECT_EQ(controller->status(), "Off. Remote clients cannot reach this computer.");
}

// QProcess::write() only queues the start line; the pipe takes it once the event loop runs again.
// A host that has closed its input by then never got its credentials: the start failed, and
// "Connecting..." is never shown.
TEST_F(RemoteHostProcessTest, AStartLineTheHostNeverTookIsAFailedStart)
{
    storedAccount();
    touch(".deaf");
    auto controller = make();
    QStringList shown;
    // Records the status at every change, because a "Connecting..." shown for a moment would be
    // missed by looking at the end state alone.
    QObject::connect(controller.get(), &RemoteHostingController::changed, controller.get(),
        [&] { shown << controller->status(); });
    controller->startHosting();
    QProcess *process = controller->hostProcess();
    ASSERT_NE(process, nullptr);
    // The start is taken here, so the line is queued now; the loop does not run until the host
    // has closed its input.
    ASSERT_TRUE(process->waitForStarted(15000));
    const QString closed = backendPath + QStringLiteral(".deaf-closed");
    // Plain sleeps, up to 1500 × 10 ms = 15 s. A Qt wait would run the event loop and could
    // deliver the line before the host has closed its input.
    for (int i = 0; i < 1500 && !QFileInfo::exists(closed); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(QFileInfo::exists(closed));

    // Here the event loop runs again: the queued write meets a closed pipe and the controller lets
    // go of the process.
    ASSERT_TRUE(eventually([&] { return !controller->hostProcess(); }, 15000))
        << shown.join(" | ").toStdString();
    EXPECT_EQ(controller->status(), "Could not start the local host.") << shown.join(" | ").toStdString();
    EXPECT_FALSE(controller->isHosting());
    EXPECT_FALSE(controller->hostingEnabledPreference());
    EXPECT_FALSE(shown.contains("Connecting...")) << shown.join(" | ").toStdString();
}

TEST_F(RemoteHostProcessTest, AHostThatEndsByItselfStopsHosting)
{
    storedAccount();
    touch(".exit");
    auto controller = make();
    // Set beforehand so that the check below proves the preference was turned off and not merely
    // unset.
    defaults.setValue(RemoteHostingController::kHostingEnabledKey, true);
    controller->startHosting();
    ASSERT_TRUE(eventually([&] { return controller->status().startsWith("Host stopped."); }, 15000))
        << controller->status().toStdString();
    EXPECT_FALSE(controller->isHosting());
    EXPECT_FALSE(controller->hostingEnabledPreference());
    EXPECT_FALSE(controller->hostProcess());
}

TEST_F(RemoteHostProcessTest, TooMuchOutputStopsHosting)
{
    storedAccount();
    // One byte over the limit and without a newline, so the output never forms a line. It ends in
    // the same status as an ordinary stop.
    touch(".say", QByteArray(8193, 'x'));
    auto controller = make();
    controller->startHosting();
    ASSERT_TRUE(eventually([&] { return !controller->hostProcess(); }, 15000));
    EXPECT_EQ(controller->status(), "Off. Remote clients cannot reach this computer.");
    EXPECT_FALSE(controller->hostingEnabledPreference());
}

TEST_F(RemoteHostProcessTest, AHostIgnoringTheTerminateRequestIsKilledAfterFiveSeconds)
{
    storedAccount();
    touch(".stubborn");
    auto controller = make();
    controller->startHosting();
    // The script sets its trap before it reads input, so once the saved line exists the terminate
    // request is sure to be ignored.
    ASSERT_TRUE(eventually([&] { return !read(".stdin").isEmpty(); }, 15000));
    QPointer<QProcess> process = controller->hostProcess();
    controller->stopHosting(false);
    // Shows that the script noticed its closed input and moved on to its endless loop; what keeps
    // it alive now is the ignored signal.
    ASSERT_TRUE(eventually([&] { return !read(".closed").isEmpty(); }, 15000));
    QTest::qWait(200);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->state(), QProcess::Running);
    // The grace period runs on the virtual scheduler, so the kill comes without waiting for it in
    // real time.
    scheduler.advance(RemoteHostingController::kStopGraceMs);
    ASSERT_TRUE(eventually([&] { return !process || process->state() == QProcess::NotRunning; }, 15000));
}

TEST_F(RemoteHostProcessTest, QuittingKeepsThePreferenceAndEndsAStubbornHost)
{
    storedAccount();
    touch(".stubborn");
    auto controller = make();
    controller->startHosting();
    ASSERT_TRUE(eventually([&] { return controller->isHosting() && !read(".stdin").isEmpty(); }, 15000));
    QPointer<QProcess> process = controller->hostProcess();
    // The argument true marks quitting. The preference is kept, and the call itself must end the
    // process, because the state is checked right after it with no event loop in between.
    controller->stopHosting(true);
    EXPECT_TRUE(controller->hostingEnabledPreference());
    EXPECT_FALSE(controller->isHosting());
    EXPECT_TRUE(!process || process->state() == QProcess::NotRunning);
}

TEST_F(RemoteHostProcessTest, StartHostingDoesNothingOrExplainsAMissingBackend)
{
    auto withoutAccount = make();
    withoutAccount->startHosting();
    EXPECT_FALSE(withoutAccount->hostProcess());
    EXPECT_EQ(withoutAccount->status(), "Off");

    // Saved through the store directly, so the account is there but its origin is not https.
    // Starting then does nothing and leaves the status alone.
    ASSERT_TRUE(RemoteCredentialStore(secrets)
                    .save({ "http://relay.example", kHostId, "ada", QString(43, 'c') })
                    .done());
    auto badOrigin = make();
    badOrigin->startHosting();
    EXPECT_FALSE(badOrigin->hostProcess());
    EXPECT_EQ(badOrigin->status(), "Connected account. Hosting is off.");

    // Overwrites the http account, since the store holds a single item.
    storedAccount();
    auto disconnecting = make();
    // The relay does not answer, so the disconnect is still under way when hosting is asked to
    // start.
    disconnecting->disconnectAccount();
    disconnecting->startHosting();
    EXPECT_FALSE(disconnecting->hostProcess());
    EXPECT_EQ(disconnecting->status(), "Revoking remote access...");

    // The script still exists but may no longer be executed, which the controller treats like a
    // missing backend.
    QFile::setPermissions(backendPath, QFile::ReadOwner | QFile::WriteOwner);
    defaults.setValue(RemoteHostingController::kHostingEnabledKey, true);
    auto controller = make();
    controller->startHosting();
    EXPECT_EQ(controller->status(),
        "This build does not include the remote host. Install a configured Zarvo build.");
    // A missing backend does not count as the user's choice to stop, so the preference stays on.
    EXPECT_TRUE(controller->hostingEnabledPreference());
    EXPECT_FALSE(controller->hostProcess());
}

} // namespace
