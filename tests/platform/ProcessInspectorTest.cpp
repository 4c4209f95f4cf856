/*
 * Runs a procfs-backed inspector against this test process, a spawned shell and made-up entries in
 * a temporary folder, and a fake that answers from a table the test fills. The procfs inspector
 * accepts a root folder and looks for <pid>/cmdline under it, which lets the splitting test choose
 * the raw bytes. Lookups return an optional, so a process that is absent stays distinct from one
 * whose argument list is empty.
 */
#include "support/Eventually.h"
#include "platform/FakeProcessInspector.h"
#include "platform/ProcfsProcessInspector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zarvo;

TEST(ProcfsProcessInspector, IdsBelowOneAreNeverProbed)
{
    const ProcfsProcessInspector inspector;
    // To kill(2), 0 means the caller's own process group, -1 every process it may signal and
    // -12345 the group 12345. None of them names a single process, so each must read as absent.
    for (pid_t pid : { 0, -1, -12345 }) {
        EXPECT_EQ(inspector.presence(pid), ProcessPresence::Absent) << pid;
        EXPECT_FALSE(inspector.commandLine(pid)) << pid;
        EXPECT_FALSE(inspector.executablePath(pid)) << pid;
    }
}

TEST(ProcfsProcessInspector, DescribesThisProcess)
{
    const ProcfsProcessInspector inspector;
    const pid_t self = ::getpid();
    EXPECT_EQ(inspector.presence(self), ProcessPresence::Signalable);
    EXPECT_EQ(inspector.ownerUid(self), ::geteuid());
    EXPECT_EQ(inspector.ownerUid(0), std::nullopt);
    const auto args = inspector.commandLine(self);
    ASSERT_TRUE(args);
    ASSERT_FALSE(args->isEmpty());
    // The first argument is whatever the launcher typed, possibly a relative path, so only the
    // file names are compared.
    EXPECT_EQ(
        QFileInfo(args->first()).fileName(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(inspector.executablePath(self),
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    // Process 1 always exists; whether it may be signalled depends on who runs the tests.
    EXPECT_TRUE(inspector.isAlive(1));
}

TEST(ProcfsProcessInspector, ChildIsSeenWhileRunningAndGoneAfterItEnds)
{
    QProcess child;
    // The shell's read blocks on the open input pipe, which keeps the child alive for the checks.
    // The words after the script become its $0, giving four arguments in all.
    child.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"), QStringLiteral("read line"), QStringLiteral("marker words") });
    ASSERT_TRUE(child.waitForStarted());
    const auto pid = static_cast<pid_t>(child.processId());
    const ProcfsProcessInspector inspector;
    EXPECT_TRUE(inspector.isSignalable(pid));
    // Right after the start the kernel may still be setting up the new program's arguments.
    ASSERT_TRUE(eventually([&] { return inspector.commandLine(pid).value_or(QStringList()).size() == 4; }));
    EXPECT_EQ(inspector.commandLine(pid),
        QStringList({ QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("read line"),
            QStringLiteral("marker words") }));
    // The text form joins arguments with single spaces and no quoting, so four arguments look like
    // six words here.
    EXPECT_EQ(inspector.commandLineText(pid), QStringLiteral("/bin/sh -c read line marker words"));
    EXPECT_TRUE(inspector.executablePath(pid).has_value());

    // End of input ends the read and with it the shell. Waiting also reaps the child; until then a
    // zombie would still hold the pid.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_FALSE(inspector.isAlive(pid));
    EXPECT_FALSE(inspector.commandLine(pid));
    EXPECT_FALSE(inspector.commandLineText(pid));
}

TEST(ProcfsProcessInspector, SplitsArgumentBlocks)
{
    struct Case {
        QByteArray raw;
        QStringList expected;
    };
    // Lengths are given because a bare literal would stop at its first NUL. In the second case
    // "prog", two NULs, "last" and a NUL make 11 bytes: the adjacent NULs yield an empty argument,
    // while the last one only terminates.
    const Case cases[] = {
        { QByteArray("prog\0-x\0value\0", 14), { "prog", "-x", "value" } },
        { QByteArray("prog\0\0last\0", 11), { "prog", "", "last" } },
        { QByteArray("renamed process title"), { "renamed process title" } },
        { QByteArray(), {} },
        { QByteArray("caf\xc3\xa9\0", 6), { QStringLiteral("caf\u00e9") } },
    };
    QTemporaryDir root;
    pid_t pid = 100;
    for (const Case &c : cases) {
        // Counting up first gives the cases folders 101 to 105, so 99 below has no entry.
        ++pid;
        ASSERT_TRUE(QDir(root.path()).mkpath(QString::number(pid)));
        QFile file(root.filePath(QString::number(pid) + "/cmdline"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.raw);
        file.close();
        const ProcfsProcessInspector inspector(root.path());
        EXPECT_EQ(inspector.commandLine(pid), c.expected) << c.raw.toStdString();
        EXPECT_EQ(ProcfsProcessInspector::splitCommandLine(c.raw), c.expected);
    }
    const ProcfsProcessInspector inspector(root.path());
    EXPECT_FALSE(inspector.commandLine(99)) << "a missing entry is not an empty command line";
}

TEST(FakeProcessInspector, AnswersFromItsTable)
{
    FakeProcessInspector fake;
    fake.add(42, { { "/opt/app/orrin-drafts-daemon", "--serve" }, "/opt/app/orrin-drafts-daemon" });
    // An entry marked NotPermitted is alive but not signalable, and an empty path in the table
    // reads back as no path.
    fake.add(7, { { "init" }, {}, ProcessPresence::NotPermitted });
    EXPECT_TRUE(fake.isSignalable(42));
    EXPECT_EQ(fake.commandLineText(42), QStringLiteral("/opt/app/orrin-drafts-daemon --serve"));
    EXPECT_EQ(fake.executablePath(42), QStringLiteral("/opt/app/orrin-drafts-daemon"));
    EXPECT_TRUE(fake.isAlive(7));
    EXPECT_FALSE(fake.isSignalable(7));
    EXPECT_FALSE(fake.executablePath(7));
    EXPECT_FALSE(fake.isAlive(43));
    EXPECT_FALSE(fake.isAlive(0));
    fake.remove(42);
    EXPECT_FALSE(fake.isAlive(42));
    EXPECT_FALSE(fake.commandLine(42));
}
