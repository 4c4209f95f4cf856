/*
 * Closes descriptors as they are replaced and pushes whole buffers through write().
 */
#include "core/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace zarvo {

void UniqueFd::reset(int fd)
{
    const int old = std::exchange(m_fd, fd);
    // Descriptor 0 is a real one, so only negative values skip the close.
    if (old >= 0)
        ::close(old);
}

int writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            // Interrupted before any byte was written: the same range is tried again.
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        data += written;
        left -= written;
    }
    return 0;
}

} // namespace zarvo
