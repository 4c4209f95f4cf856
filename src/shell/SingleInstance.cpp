/*
 * Decides by lock file which launch is the running instance, and uses a local socket to pass a
 * reopen request to it. claim() checks the folder, takes the lock, clears a leftover socket and
 * only then listens; that order keeps a later launch from removing a live socket. A launch told
 * alreadyRunning calls requestReopen(), which acceptConnections() answers in the running process
 * before it emits reopenRequested().
 */
#include "shell/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {
constexpr qsizetype maxRequestBytes = 64;
const QByteArray reopenCommand = QByteArrayLiteral("reopen");
const QByteArray okReply = QByteArrayLiteral("ok\n");

// Makes the name fit for a file name: "my app!" becomes "my_app_". Only the first 32 characters
// count, so longer names that differ after them share one lock and socket.
QString sanitised(const QString &name)
{
    QString out;
    for (QChar c : name.left(32))
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : QChar(u'_');
    return out.isEmpty() ? QStringLiteral("default") : out;
}
} // namespace

SingleInstance::SingleInstance(const QString &instanceName, const QString &runtimeDir, QObject *parent)
    : QObject(parent)
    , m_name(sanitised(instanceName))
    , m_dir(runtimeDir.isEmpty() ? defaultRuntimeDir() : runtimeDir)
{
}

SingleInstance::~SingleInstance()
{
    // Only a primary has a server, so a later launch leaves the socket file alone. m_lock is
    // released after this body, so the file is gone before another launch can claim.
    if (m_server) {
        m_server->close();
        QFile::remove(socketPath());
    }
}

QString SingleInstance::defaultRuntimeDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath() + QStringLiteral("/zarvo-%1").arg(::getuid());
}

QString SingleInstance::socketPath() const
{
    return m_dir + QStringLiteral("/zarvo-%1.sock").arg(m_name);
}

QString SingleInstance::lockPath() const
{
    return m_dir + QStringLiteral("/zarvo-%1.lock").arg(m_name);
}

// Creates the folder if needed, then judges what is really there, so the result of mkdir does not
// matter.
bool SingleInstance::prepareFolder()
{
    const QByteArray dir = QFile::encodeName(m_dir);
    ::mkdir(dir.constData(), 0700);
    struct stat st { };
    // lstat does not follow links, so a symbolic link in place of the folder is refused.
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        m_lastError
            = QStringLiteral("The folder %1 cannot be used for the running-instance check.").arg(m_dir);
        return false;
    }
    // Another owner, or write permission for group or others, is refused: mode 0755 passes, 0775
    // does not.
    if (st.st_uid != ::geteuid() || (st.st_mode & 0022)) {
        m_lastError = QStringLiteral("The folder %1 is not private to this user.").arg(m_dir);
        return false;
    }
    // A Linux socket address holds 108 bytes including the closing zero. The encoded bytes are
    // counted, since one character may take several.
    if (QFile::encodeName(socketPath()).size() > 107) {
        m_lastError = QStringLiteral("The folder path %1 is too long for a local socket.").arg(m_dir);
        return false;
    }
    return true;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_server)
        return Claim::primary;
    if (!prepareFolder())
        return Claim::unavailable;
    // The lock stays local until listening succeeds; an early return destroys it and so frees the
    // lock for another launch.
    auto lock = std::make_unique<QLockFile>(lockPath());
    lock->setStaleLockTime(0); // held for the whole run; stale only when its process is gone
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return Claim::alreadyRunning;
        m_lastError = QStringLiteral("The lock file %1 cannot be created.").arg(lockPath());
        return Claim::unavailable;
    }
    // We hold the lock, so any socket left behind belongs to an instance that is gone.
    QLocalServer::removeServer(socketPath());
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        m_lastError = QStringLiteral("Cannot listen on %1: %2").arg(socketPath(), server->errorString());
        delete server;
        return Claim::unavailable;
    }
    m_lock = std::move(lock);
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Claim::primary;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A request may arrive in pieces, so the unfinished part waits in a property of its
        // socket: "reo" and then "pen\n" still make one command. Without a newline, more than 64
        // bytes ends the connection.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
            const qsizetype newline = buffer.indexOf('\n');
            if (newline < 0) {
                if (buffer.size() > maxRequestBytes)
                    socket->abort();
                else
                    socket->setProperty("buffer", buffer);
                return;
            }
            const QByteArray command = buffer.left(newline).trimmed();
            socket->setProperty("buffer", {});
            if (command == reopenCommand) {
                socket->write(okReply);
                // The answer is pushed out before the signal, so slow work in a connected slot
                // does not use up the caller's timeout.
                socket->flush();
                emit reopenRequested();
            } else {
                socket->write(QByteArrayLiteral("unknown\n"));
            }
            socket->disconnectFromServer();
        });
    }
}

// Blocks the calling thread. With no listener, the 20 attempts alone pause for 2 seconds in total,
// plus any time spent in waitForConnected.
bool SingleInstance::requestReopen(int timeoutMs)
{
    QLocalSocket socket;
    // The running instance takes its lock a moment before it listens: retry briefly.
    for (int attempt = 0; attempt < 20; ++attempt) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(timeoutMs))
            break;
        QThread::msleep(100);
    }
    if (socket.state() != QLocalSocket::ConnectedState) {
        m_lastError = QStringLiteral("Zarvo is already running but cannot be reached (%1).")
                          .arg(socket.errorString());
        return false;
    }
    socket.write(reopenCommand + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) {
        m_lastError = QStringLiteral("Zarvo is already running but did not take the request.");
        return false;
    }
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(timeoutMs))
        reply += socket.readAll();
    // Takes in what was still buffered when the wait ended, as the other side disconnects right
    // after its answer.
    reply += socket.readAll();
    if (!reply.startsWith(okReply)) {
        m_lastError = QStringLiteral("Zarvo is already running but did not answer.");
        return false;
    }
    return true;
}

} // namespace zarvo
