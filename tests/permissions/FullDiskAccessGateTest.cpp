/*
 * Turns the errno of opening one database path into an access state and checks when that state
 * shows the permission card. A scripted open function replaces the system call in the gate tests,
 * so a test sets an errno, drives the gate by probe() or by an application state change, then
 * reads back the state, the card and the number of opens. The last test leaves that function empty
 * and lets the probe meet real files in a temporary directory.
 */
#include "permissions/ChatDbProbe.h"
#include "permissions/FullDiskAccessGate.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <gtest/gtest.h>

namespace {

using namespace zarvo;

const QString kPath = QStringLiteral("/home/sam/Library/Messages/chat.db");

// A probe whose open(2) answers with the errno the test sets, counting the calls.
struct ScriptedOpen {
    int error = 0;
    int calls = 0;
    QByteArray lastPath;
    ChatDbProbe probe(const QString &path = kPath)
    {
        // The function captures this, so the ScriptedOpen has to outlive the gate and stay at the
        // same address; the tests declare it before the gate for that. The errno is read at call
        // time, so changing error later affects the next probe of an existing gate.
        return { path, [this](const QByteArray &p) {
                    ++calls;
                    lastPath = p;
                    return error;
                } };
    }
};

TEST(FullDiskAccessGate, OpenErrorsDecideTheCard)
{
    struct Case {
        int error;
        const char *access;
        bool card;
    };
    // Just the two permission errnos raise the card. A missing file has a state of its own, and
    // the other errors end as unknown without a card: EIO, for instance, gives "unknown" and
    // false.
    const Case cases[] = {
        { 0, "ok", false },
        { EACCES, "permissionDenied", true },
        { EPERM, "permissionDenied", true },
        { ENOENT, "notFound", false },
        { EIO, "unknown", false },
        { ELOOP, "unknown", false },
        { EISDIR, "unknown", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.access);
        ScriptedOpen open;
        open.error = c.error;
        FullDiskAccessGate gate(QStringLiteral("Messages"), open.probe());
        gate.probe();
        EXPECT_EQ(gate.accessName(), QString::fromLatin1(c.access));
        EXPECT_EQ(gate.cardShown(), c.card);
        EXPECT_EQ(open.lastPath, kPath.toUtf8());
    }
}

TEST(FullDiskAccessGate, NoCardBeforeTheFirstProbeAndNoSettingsButton)
{
    ScriptedOpen open;
    open.error = EACCES;
    FullDiskAccessGate gate(QStringLiteral("Don't Ghost"), open.probe());
    // The state before the first probe is the same unknown that an odd errno gives, and building
    // the gate opens nothing.
    EXPECT_EQ(gate.access(), ChatDbAccessState::unknown);
    EXPECT_FALSE(gate.cardShown());
    EXPECT_EQ(open.calls, 0);
    EXPECT_EQ(gate.spacing(), 14);

    gate.probe();
    ASSERT_TRUE(gate.cardShown());
    EXPECT_EQ(gate.title(), QStringLiteral("Allow access to your messages"));
    EXPECT_TRUE(gate.explanation().startsWith(QStringLiteral("Don't Ghost reads your Messages history")));
    EXPECT_TRUE(gate.explanation().contains(kPath));
    EXPECT_TRUE(gate.accessibleLabel().startsWith(QStringLiteral("Don't Ghost ")));
    EXPECT_TRUE(gate.accessibleLabel().contains(kPath));
    // There is no settings page that grants access here.
    EXPECT_TRUE(gate.settingsButtonText().isEmpty());
}

TEST(FullDiskAccessGate, BecomingActiveProbesAgainAndTheCardGoes)
{
    ScriptedOpen open;
    open.error = EACCES;
    FullDiskAccessGate gate(QStringLiteral("Messages"), open.probe());
    QSignalSpy changes(&gate, &FullDiskAccessGate::accessChanged);
    gate.probe();
    ASSERT_TRUE(gate.cardShown());

    // Access fixed while the application is in the background: nothing until it is active.
    open.error = 0;
    gate.applicationStateChanged(Qt::ApplicationInactive);
    gate.applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_TRUE(gate.cardShown());
    EXPECT_EQ(open.calls, 1);

    gate.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(open.calls, 2);
    EXPECT_FALSE(gate.cardShown());
    EXPECT_EQ(gate.access(), ChatDbAccessState::ok);

    // The same answer again publishes nothing.
    gate.applicationStateChanged(Qt::ApplicationActive);
    // The third open happens but leaves the state alone. The two signals are the step from unknown
    // to denied at probe() and the step from denied to ok at the first activation.
    EXPECT_EQ(open.calls, 3);
    EXPECT_EQ(changes.count(), 2);
}

TEST(FullDiskAccessGate, TwoGatesProbeOnTheirOwn)
{
    // Both gates ask the same scripted open, yet the second keeps its denied state after error
    // becomes 0, because it has not probed since.
    ScriptedOpen open;
    open.error = EACCES;
    FullDiskAccessGate messages(QStringLiteral("Messages"), open.probe());
    FullDiskAccessGate eq(QStringLiteral("EQ"), open.probe());
    messages.probe();
    eq.probe();
    open.error = 0;
    messages.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(messages.cardShown());
    EXPECT_TRUE(eq.cardShown());
}

TEST(ChatDbProbe, TheSystemCallOnRealFiles)
{
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("chat.db"));
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file stays empty: being able to open it is enough for ok.
    file.close();

    const auto probe = [](const QString &path) { return ChatDbProbe { path, {} }.probe(); };
    EXPECT_EQ(probe(present), ChatDbAccessState::ok);
    EXPECT_EQ(probe(dir.filePath(QStringLiteral("missing.db"))), ChatDbAccessState::notFound);
    // A path through a file: not a permission problem, so no card.
    EXPECT_EQ(probe(present + QStringLiteral("/chat.db")), ChatDbAccessState::unknown);
}

} // namespace
