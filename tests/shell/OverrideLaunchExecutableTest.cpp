#include "ShellTestApp.h"

#include "preferences/DiagnosticsStore.h"
#include "shell/SingleInstance.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace zarvo {
namespace {

// The names of the events in a diagnostics log, in order.
QStringList eventNames(const QString &path)
{
    QFile file(path);
    QStringList names;
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (const auto event = DiagnosticsStore::decodeLine(line))
            names << event->name;
    }
    return names;
}

// The process ids of a process's children, from /proc.
QStringList childProcesses(qint64 pid)
{
    QStringList children;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile file(tasks.next() + QStringLiteral("/children"));
        if (file.open(QIODevice::ReadOnly))
            children << QString::fromLatin1(file.readAll()).split(u' ', Qt::SkipEmptyParts);
    }
    return children;
}

// Every file below a folder, hidden ones included, relative to it and sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

TEST(OverrideLaunchExecutable, LogsTheLaunchIntoTheRealHomeStartsNoChildAndRunsUntilQuit)
{
    QTemporaryDir runtime;
    QTemporaryDir realHome;
    QTemporaryDir storageHome;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("HOME"), realHome.path());
    env.insert(QStringLiteral("LUMARO_HOME"), storageHome.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("ZARVO_INSTANCE"), QStringLiteral("override"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(ZARVO_APP_PATH), {});
    ASSERT_TRUE(app.waitForStarted());

    // The diagnostics log always lives below the real home folder, not the storage home.
    const QString log
        = QDir(realHome.path()).filePath(QStringLiteral(".orrin-mcp/logs/menubar-events.jsonl"));
    const QStringList launched { QStringLiteral("app_launch"), QStringLiteral("demo_home_override_launch") };
    ASSERT_TRUE(test::waitUntil([&] { return eventNames(log) == launched; }))
        << eventNames(log).join(u' ').toStdString();
    SingleInstance probe(QStringLiteral("override"), runtime.path());
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(probe.socketPath()); }));
    EXPECT_FALSE(QFileInfo::exists(
        QDir(storageHome.path()).filePath(QStringLiteral(".orrin-mcp/logs/menubar-events.jsonl"))));

    // Still running, with no child process of its own.
    EXPECT_EQ(app.state(), QProcess::Running);
    EXPECT_EQ(childProcesses(app.processId()), QStringList {});

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(test::waitUntil([&] { return app.state() == QProcess::NotRunning; }));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(eventNames(log), launched + QStringList { QStringLiteral("app_terminate") });

    // The event log is all it wrote into the real home: no autostart entry, no defaults. The
    // first launch's login item and defaults are kept inside the storage home.
    EXPECT_EQ(
        filesBelow(realHome.path()), QStringList { QStringLiteral(".orrin-mcp/logs/menubar-events.jsonl") });
    EXPECT_TRUE(filesBelow(storageHome.path()).contains(QStringLiteral(".config/zarvo/defaults.json")))
        << filesBelow(storageHome.path()).join(u' ').toStdString();
}

} // namespace
} // namespace zarvo
