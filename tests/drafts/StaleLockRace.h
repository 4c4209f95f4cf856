#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <ctime>
#include <gtest/gtest.h>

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

} // namespace zarvo::drafttest
