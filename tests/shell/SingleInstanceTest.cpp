/*
 * Checks how instances claim a name within a folder through a local socket: the first claim is
 * primary, a later one for the same name and folder learns that one is already running, and a
 * client of the socket can ask the primary to reopen. Each test has its own temporary folder, so
 * the name "a" used in several of them never collides.
 */
#include "shell/SingleInstance.h"
#include "ShellTestApp.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zarvo;

TEST(SingleInstance, OneInstancePerNameAndFolder)
{
    QTemporaryDir dir;
    SingleInstance first(QStringLiteral("a"), dir.path());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::primary) << qPrintable(first.lastError());
    // The first instance is still in scope and holds its claim, which is what makes this second
    // one fail.
    SingleInstance same(QStringLiteral("a"), dir.path());
    EXPECT_EQ(same.claim(), SingleInstance::Claim::alreadyRunning);
    SingleInstance other(QStringLiteral("b"), dir.path());
    EXPECT_EQ(other.claim(), SingleInstance::Claim::primary);
}

TEST(SingleInstance, SocketLeftByAGoneInstanceIsReplaced)
{
    QTemporaryDir dir;
    SingleInstance probe(QStringLiteral("a"), dir.path());
    // An ordinary file with nobody listening plays the leftover socket. The probe is built first
    // because it supplies the path; building it claims nothing yet.
    QFile stale(probe.socketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_EQ(probe.claim(), SingleInstance::Claim::primary) << qPrintable(probe.lastError());
}

TEST(SingleInstance, NamesAreConfinedToTheFolder)
{
    QTemporaryDir dir;
    SingleInstance odd(QStringLiteral("../x/y"), dir.path());
    // Each dot and slash becomes an underscore, so "../x/y" turns into "___x_y" and cannot lead
    // out of the folder.
    EXPECT_EQ(odd.socketPath(), dir.path() + QStringLiteral("/zarvo-___x_y.sock"));
}

TEST(SingleInstance, RefusesAFolderOthersCanWrite)
{
    QTemporaryDir dir;
    // The owner keeps full access, so the refusal cannot come from the folder being unusable to
    // this process.
    ASSERT_TRUE(QFile::setPermissions(dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::WriteOther
            | QFileDevice::ExeOther | QFileDevice::ReadOther));
    SingleInstance instance(QStringLiteral("a"), dir.path());
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::unavailable);
    EXPECT_FALSE(instance.lastError().isEmpty());
}

// Only a complete "reopen" line asks for the console; anything else is answered or dropped.
TEST(SingleInstance, RequestsOverTheSocket)
{
    struct Case {
        const char *name;
        QByteArray sent;
        QByteArray reply;
        int reopens;
    };
    const Case cases[] = {
        { "reopen", "reopen\n", "ok\n", 1 },
        { "split reopen", "reo", "", 0 }, // completed below
        { "unknown command", "show-secrets\n", "unknown\n", 0 },
        { "overlong line", QByteArray(200, 'x'), "", 0 },
    };
    QTemporaryDir dir;
    SingleInstance primary(QStringLiteral("a"), dir.path());
    ASSERT_EQ(primary.claim(), SingleInstance::Claim::primary);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each row starts the count at zero, though the primary is shared by all
        // rows.
        QSignalSpy reopen(&primary, &SingleInstance::reopenRequested);
        QLocalSocket client;
        client.connectToServer(primary.socketPath());
        ASSERT_TRUE(client.waitForConnected(5000));
        client.write(c.sent);
        client.flush();
        QByteArray reply;
        // This row leaves the loop early, so the reply and count given for it in the table are not
        // compared.
        if (QByteArray(c.name) == "split reopen") {
            QTest::qWait(0);
            client.write("pen\n");
            client.flush();
            ASSERT_TRUE(test::waitUntil([&] { return reopen.count() == 1; }));
            continue;
        }
        // The wait ends on a full reply line or on a disconnect. The overlong line expects no
        // reply, so only the disconnect can end its wait.
        ASSERT_TRUE(test::waitUntil([&] {
            return client.state() == QLocalSocket::UnconnectedState
                || (reply += client.readAll()).contains('\n');
        }));
        // When the disconnect is seen first, the condition skips its own read, so bytes that came
        // just before it are collected here.
        reply += client.readAll();
        EXPECT_EQ(reply, c.reply);
        QTest::qWait(0);
        EXPECT_EQ(reopen.count(), c.reopens);
    }
}
