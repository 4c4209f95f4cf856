/*
 * Runs a session reset against a fake service, a fake service control and a temporary folder, then
 * checks which files are left and which control calls were made, in order. If the service answers
 * unlinkAndReset, it keeps running and only the app's view of it is updated. If that call fails,
 * the reset stops the service, deletes the session files, then the marker, and starts the service
 * again. A failure on this second path ends it early: the service isn't started, and the marker is
 * still there.
 */
#include "support/Eventually.h"
#include "support/FakeWhatsAppService.h"
#include "support/FakeWhatsAppServiceControl.h"
#include "support/TempHome.h"
#include "whatsapp/WhatsAppSessionReset.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zarvo;
using Outcome = WhatsAppSessionReset::Outcome;

namespace {

class SessionResetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Folder and socket both lie in the temporary home, so a reset can't reach a real session.
        // The log lines are collected because the fallback is announced there and not in the
        // outcome.
        options.folder = folder;
        options.call.socketPath = folder + QStringLiteral("/daemon.sock");
        options.call.timeoutMs = 5000;
        options.systemLog = [this](const QString &line) { systemLog << line; };
    }

    // Most tests care only whether a file exists, so one byte will do; the marker is given real
    // content where its reason matters.
    void put(const QString &name, const QByteArray &bytes = "x")
    {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    bool present(const QString &name) const { return QFileInfo::exists(folder + QLatin1Char('/') + name); }

    // Turns the callback of perform() into a return value by waiting until an outcome has arrived.
    Outcome reset()
    {
        std::optional<Outcome> got;
        WhatsAppSessionReset::perform(
            control, [&](Outcome outcome) { got = outcome; }, options);
        EXPECT_TRUE(eventually([&] { return got.has_value(); }, 20000));
        // If nothing arrived, the caller gets a failed outcome with its own text, so its
        // comparison fails with a readable message instead of reading an empty optional.
        return got.value_or(Outcome::failed(QStringLiteral("no outcome")));
    }

    TempHome home;
    QString folder = home.mkdir(QStringLiteral(".pelta-mcp"));
    FakeWhatsAppServiceControl control;
    WhatsAppSessionReset::Options options;
    QStringList systemLog;
};

TEST_F(SessionResetTest, AServiceThatUnlinksItselfIsLeftRunningWithItsFiles)
{
    FakeWhatsAppService service;
    ASSERT_TRUE(service.listen(*options.call.socketPath));
    service.setReply(QStringLiteral("unlinkAndReset"), FakeRpcReply::ok(true));
    put(QStringLiteral("session.db"));
    put(QStringLiteral("LOGGED_OUT"), "reason=session_unreadable\n");

    EXPECT_EQ(reset(), (Outcome { Outcome::Kind::UnlinkedByService, {} }));
    EXPECT_TRUE(present(QStringLiteral("session.db"))) << "the service deletes its own files";
    // Neither a stop nor a start is in the list: the service that did the unlinking is left alone.
    EXPECT_EQ(control.calls,
        (QStringList { QStringLiteral("setBaileysState"), QStringLiteral("setRecoveryState") }));
    EXPECT_FALSE(control.baileysState);
    // The marker is still in the folder, so the control is handed the reason it holds and not a
    // cleared state.
    EXPECT_EQ(
        control.recoveryState, (WhatsAppRecoveryState { WhatsAppRecoveryReason::SessionUnreadable, {} }));
    EXPECT_EQ(service.requests(QStringLiteral("unlinkAndReset")).size(), 1);
    EXPECT_TRUE(systemLog.isEmpty());
}

TEST_F(SessionResetTest, AFailedCallFallsBackToALocalWipeThatKeepsEverythingElse)
{
    // The marker flag and the file list vary separately, so a row can start with only part of the
    // files, or with none.
    struct Case {
        const char *name;
        std::optional<FakeRpcReply> reply; // nothing: no service at all
        QStringList sessionFiles;
        bool marker;
        QString logged;
    };
    // The text in brackets is the error's general sentence, the same one a draft would show.
    // -32099 has no sentence of its own and so gives "couldn't send this draft" even though a
    // reset was asked for.
    const Case cases[] = {
        { "no service, two of three files", std::nullopt,
            { QStringLiteral("session.db"), QStringLiteral("session.db-shm") }, true,
            QStringLiteral("WhatsApp reset: daemon RPC failed (WhatsApp isn't running yet. Open Settings and "
                           "toggle WhatsApp on.); falling back to local wipe") },
        { "an error reply, every file", FakeRpcReply::error(-32099, "cannot unlink"),
            { QStringLiteral("session.db"), QStringLiteral("session.db-wal"),
                QStringLiteral("session.db-shm") },
            true,
            QStringLiteral(
                "WhatsApp reset: daemon RPC failed (WhatsApp couldn't send this draft. Try again.); "
                "falling back to local wipe") },
        { "no service, nothing to delete", std::nullopt, {}, false,
            QStringLiteral("WhatsApp reset: daemon RPC failed (WhatsApp isn't running yet. Open Settings and "
                           "toggle WhatsApp on.); falling back to local wipe") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, so what the previous row recorded has to go first; otherwise
        // its calls and log lines would count towards this row.
        control.calls.clear();
        systemLog.clear();
        FakeWhatsAppService service;
        if (c.reply) {
            ASSERT_TRUE(service.listen(*options.call.socketPath));
            service.setReply(QStringLiteral("unlinkAndReset"), *c.reply);
        }
        for (const QString &name : c.sessionFiles)
            put(name);
        if (c.marker)
            put(QStringLiteral("LOGGED_OUT"), "reason=logged_out\n");
        // None of these may be deleted. The two messages files hold the history, and
        // session.db.bak begins like a session file, so a wipe that went by prefix instead of
        // exact name would be caught here.
        put(QStringLiteral("messages.db"), "history");
        put(QStringLiteral("messages.db-wal"), "history");
        put(QStringLiteral("session.db.bak"), "kept");

        EXPECT_EQ(reset(), (Outcome { Outcome::Kind::WipedLocally, {} }));
        // Goes through the full list of names, including files this row never created: a missing
        // session file must not stop the wipe.
        for (const QString &name : WhatsAppSessionReset::sessionFileNames())
            EXPECT_FALSE(present(name)) << name.toStdString();
        EXPECT_FALSE(present(QStringLiteral("LOGGED_OUT")));
        for (const char *kept : { "messages.db", "messages.db-wal", "session.db.bak" })
            EXPECT_TRUE(present(QLatin1String(kept))) << kept;
        // The order matters: the service is confirmed dead before its files are touched, and it
        // starts again only after the old states have been replaced.
        EXPECT_EQ(control.calls,
            (QStringList { QStringLiteral("stopAndConfirmDead"), QStringLiteral("setBaileysState"),
                QStringLiteral("setRecoveryState"), QStringLiteral("start") }));
        EXPECT_FALSE(control.recoveryState);
        EXPECT_EQ(systemLog, QStringList { c.logged });
        // Takes the socket file away so that the next row, which may want no service at all,
        // doesn't find one left over.
        service.close();
        QFile::remove(*options.call.socketPath);
    }
}

TEST_F(SessionResetTest, NothingIsDeletedUnderAServiceThatMayStillRun)
{
    // No service listens in this test, so the call fails and the reset moves on to stopping the
    // process, which the fake control then refuses to confirm. Deleting files under a process that
    // may still have them open is what this guards against.
    control.confirmsDead = false;
    put(QStringLiteral("session.db"));
    put(QStringLiteral("LOGGED_OUT"));
    EXPECT_EQ(reset(), Outcome::failed(WhatsAppSessionReset::kCouldNotStop));
    EXPECT_TRUE(present(QStringLiteral("session.db")));
    EXPECT_TRUE(present(QStringLiteral("LOGGED_OUT")));
    EXPECT_EQ(control.calls, QStringList { QStringLiteral("stopAndConfirmDead") }) << "and not started again";
}

TEST_F(SessionResetTest, AStuckMarkerLeavesTheServiceStoppedWithTheSessionGone)
{
    put(QStringLiteral("session.db"));
    // A non-empty folder under the marker's name can't be removed as a file, nor as an empty
    // folder, so the marker step fails whatever the user's permissions are.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/LOGGED_OUT/inside")));
    const Outcome outcome = reset();
    EXPECT_EQ(outcome.kind, Outcome::Kind::Failed);
    // Only the start and the end of the message are compared; the part in brackets between them is
    // left open.
    EXPECT_TRUE(outcome.message.startsWith(
        QStringLiteral("The session was cleared but the recovery marker couldn't be removed (")))
        << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.endsWith(QStringLiteral("). Quit and reopen Zarvo to finish.")));
    // Shows the order of the wipe: the session files are already gone when the marker is tried.
    EXPECT_FALSE(present(QStringLiteral("session.db")));
    EXPECT_EQ(control.calls, QStringList { QStringLiteral("stopAndConfirmDead") });
}

TEST_F(SessionResetTest, AFileThatCannotBeDeletedStopsTheWipeThere)
{
    // The blocked name is the second of three. session.db is deleted, session.db-wal fails with
    // the system's text for unlinking a folder, and session.db-shm is never reached.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/session.db-wal/inside")));
    put(QStringLiteral("session.db"));
    put(QStringLiteral("session.db-shm"));
    put(QStringLiteral("LOGGED_OUT"));
    const Outcome outcome = reset();
    EXPECT_EQ(outcome,
        Outcome::failed(QStringLiteral("Couldn't remove session.db-wal: Is a directory. WhatsApp was left "
                                       "disconnected; no message history was touched.")));
    EXPECT_FALSE(present(QStringLiteral("session.db")));
    EXPECT_TRUE(present(QStringLiteral("session.db-shm"))) << "names after the failure are not tried";
    // The marker outlives a wipe that didn't finish, so the state it records isn't lost.
    EXPECT_TRUE(present(QStringLiteral("LOGGED_OUT")));
    EXPECT_EQ(control.calls, QStringList { QStringLiteral("stopAndConfirmDead") });
}

TEST_F(SessionResetTest, AFileThatReappearsKeepsTheMarker)
{
    put(QStringLiteral("session.db"));
    put(QStringLiteral("session.db-wal"));
    put(QStringLiteral("LOGGED_OUT"));
    // wipeSessionFiles() is called directly because it takes a hook that runs after the deletions
    // and before the names are checked again. Putting session.db-wal back there imitates a service
    // that is still writing.
    const auto result
        = WhatsAppSessionReset::wipeSessionFiles(folder, [&] { put(QStringLiteral("session.db-wal")); });
    EXPECT_EQ(result.outcome,
        Outcome::failed(QStringLiteral("session.db-wal reappeared while resetting, so WhatsApp was left "
                                       "disconnected. Quit and reopen Zarvo, then try Disconnect again.")));
    // The second check comes before the marker is removed, so a file that came back leaves the
    // marker in place.
    EXPECT_TRUE(present(QStringLiteral("LOGGED_OUT")));
    EXPECT_FALSE(present(QStringLiteral("session.db")));
}

} // namespace
