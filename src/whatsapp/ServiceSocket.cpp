#include "whatsapp/ServiceSocket.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zarvo::WhatsAppRPCClient::ServiceSocket {

namespace {

const QString kConnectOp = QStringLiteral("connect()");

Connection failed(RPCError error)
{
    return { UniqueFd(), std::move(error) };
}

} // namespace

bool peerIsCurrentUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    return peer.uid == ::getuid();
}

Connection connect(const QString &path, int timeoutMs)
{
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return failed(RPCError::socketError(errno, QStringLiteral("socket()")));

    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address {};
    static_assert(sizeof address.sun_path == kMaxSocketPathBytes + 1);
    if (encoded.size() > kMaxSocketPathBytes || encoded.contains('\0'))
        return failed(RPCError::socketError(ENAMETOOLONG, QStringLiteral("path too long")));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));

    // The file itself: a link could point the request anywhere, and another user's socket is
    // not this user's service. A file that vanished is left to connect, which reports it.
    struct stat info { };
    if (::lstat(encoded.constData(), &info) == 0 && (S_ISLNK(info.st_mode) || info.st_uid != ::getuid()))
        return failed(RPCError::socketError(EACCES, kConnectOp));

    // The socket's own timeouts also bound connect, which can otherwise wait on a full listen
    // queue.
    timeval tv {};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ECONNREFUSED)
            return failed(RPCError::daemonNotRunning());
        if (err == EAGAIN || err == EWOULDBLOCK || err == EINPROGRESS)
            return failed(RPCError::timeout(std::max(0, timeoutMs / 1000)));
        return failed(RPCError::socketError(err, kConnectOp));
    }
    if (!peerIsCurrentUser(fd.get()))
        return failed(RPCError::socketError(EACCES, kConnectOp));
    return { std::move(fd), std::nullopt };
}

} // namespace zarvo::WhatsAppRPCClient::ServiceSocket
