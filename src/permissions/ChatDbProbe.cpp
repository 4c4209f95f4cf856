/*
 * Tests whether a file can be read by really opening it, then sorts the resulting errno into an
 * access state.
 */
#include "permissions/ChatDbProbe.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zarvo {

ChatDbAccessState ChatDbProbe::probe() const
{
    const QByteArray encoded = QFile::encodeName(path);
    const int error = openCall ? openCall(encoded) : openAndClose(encoded);
    // Zero is handled here because stateForOpenError() would turn it into unknown.
    return error == 0 ? ChatDbAccessState::ok : stateForOpenError(error);
}

int ChatDbProbe::openAndClose(const QByteArray &path)
{
    // Non-blocking, so a path that names a pipe cannot hold the main thread.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // errno is taken straight after the failed open, before another call can overwrite it.
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

ChatDbAccessState ChatDbProbe::stateForOpenError(int error)
{
    switch (error) {
    case EPERM:
    case EACCES:
        return ChatDbAccessState::permissionDenied;
    case ENOENT:
        return ChatDbAccessState::notFound;
    default:
        return ChatDbAccessState::unknown;
    }
}

} // namespace zarvo
