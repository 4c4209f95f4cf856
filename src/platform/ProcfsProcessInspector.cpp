/*
 * Answers questions about a process id from two places: kill() for whether it exists, and entries
 * under the proc root for its arguments, executable and owner. Only those entries follow the
 * configured root, so presence() asks the running kernel even when a test supplies its own folder.
 * Nothing is cached, so two answers about one id may describe different moments.
 */
#include "platform/ProcfsProcessInspector.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

// The kernel never produces a longer argument block than this; it also caps what a
// hostile process could make us read.
constexpr qint64 kMaxCommandLineBytes = 4 * 1024 * 1024;

} // namespace

ProcfsProcessInspector::ProcfsProcessInspector(QString procRoot)
    : m_procRoot(std::move(procRoot))
{
}

ProcessPresence ProcfsProcessInspector::presence(pid_t pid) const
{
    if (pid < 1)
        return ProcessPresence::Absent;
    // Signal 0 delivers nothing and runs only the existence and permission checks, so a failure
    // with EPERM proves that the process exists.
    if (::kill(pid, 0) == 0)
        return ProcessPresence::Signalable;
    return errno == EPERM ? ProcessPresence::NotPermitted : ProcessPresence::Absent;
}

std::optional<QStringList> ProcfsProcessInspector::commandLine(pid_t pid) const
{
    if (pid < 1)
        return std::nullopt;
    QFile file(m_procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/cmdline"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    // Files under /proc report a size of 0, so read until the end.
    QByteArray raw;
    while (raw.size() < kMaxCommandLineBytes) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        raw += chunk;
    }
    // read() gives an empty array both at the end and on an error, so this check decides whether
    // the gathered bytes can be used.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return splitCommandLine(raw.left(kMaxCommandLineBytes));
}

std::optional<QString> ProcfsProcessInspector::executablePath(pid_t pid) const
{
    if (pid < 1)
        return std::nullopt;
    const QByteArray link
        = QFile::encodeName(m_procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/exe"));
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(link.constData(), target.data(), static_cast<size_t>(target.size()));
    // readlink() adds no terminator and cuts a long path without an error, so a full buffer is
    // refused: 4095 bytes is the longest target accepted.
    if (n <= 0 || n >= target.size())
        return std::nullopt;
    target.truncate(static_cast<int>(n));
    return QFile::decodeName(target);
}

std::optional<uid_t> ProcfsProcessInspector::ownerUid(pid_t pid) const
{
    if (pid < 1)
        return std::nullopt;
    const QByteArray folder = QFile::encodeName(m_procRoot + QLatin1Char('/') + QString::number(pid));
    struct stat st { };
    if (::stat(folder.constData(), &st) != 0)
        return std::nullopt;
    return st.st_uid;
}

QStringList ProcfsProcessInspector::splitCommandLine(const QByteArray &raw)
{
    QStringList args;
    if (raw.isEmpty())
        return args;
    QByteArray body = raw;
    // Only one NUL is dropped: "ls\0-l\0" gives "ls" and "-l" without a third, empty argument,
    // while "a\0\0" keeps its real empty last argument.
    if (body.endsWith('\0'))
        body.chop(1);
    for (const QByteArray &part : body.split('\0'))
        args << QString::fromUtf8(part);
    return args;
}

} // namespace zarvo
