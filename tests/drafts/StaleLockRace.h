#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

// What the races over a dead owner's lock share: a common start instant for the threads of two
// processes, and the lock file such an owner leaves behind.
namespace zarvo::drafttest {

// How far ahead of a round's common start both processes are told the start, so that the second
// process has read the command and has its threads waiting even on a loaded machine.
inline constexpr qint64 kStartLeadNs = 15'000'000;

inline qint64 realtimeNs()
{
    struct timespec now { };
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline void sleepUntil(qint64 ns)
{
    struct timespec at { };
    at.tv_sec = time_t(ns / 1'000'000'000);
    at.tv_nsec = long(ns % 1'000'000'000);
    while (::clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr) == EINTR) { }
}

// A lock file left by a sender that died long ago: a pid that is gone, a time well past the limit.
inline void leaveDeadOwnersLock(const QString &path, qint32 deadPid, qint64 nowMs)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"pid\":" + QByteArray::number(deadPid)
        + ",\"acquired_at\":" + QByteArray::number(nowMs - 10 * 60 * 1000) + "}");
}

inline qint32 pidOfAFinishedProcess()
{
    QProcess done;
    done.start(QStringLiteral("true"), {});
    EXPECT_TRUE(done.waitForFinished(30000));
    return qint32(done.processId() ? done.processId() : 0x7ffffff0);
}

// The test program started again as the second contender, told its part by one environment
// variable; it talks in lines on its standard streams.
class SecondProcess {
public:
    SecondProcess(const char *variable, const QString &value)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(variable), value);
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }

    [[nodiscard]] bool started() { return m_process.waitForStarted(30000); }

    // The next line it wrote, without its line feed; empty when none came within 30 s.
    std::string readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return {};
        }
        return m_process.readLine().trimmed().toStdString();
    }

    [[nodiscard]] bool tell(const QByteArray &line)
    {
        m_process.write(line + '\n');
        return m_process.waitForBytesWritten(30000);
    }

    std::string errors() { return m_process.readAllStandardError().toStdString(); }

    // Closes its input, which ends it, and waits for it to go.
    [[nodiscard]] bool finish()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
};

} // namespace zarvo::drafttest
