/*
 * Sets and lifts file protection flags through an open descriptor, with a separate branch for each
 * platform.
 */
#include "drafts/SpoolFileFlags.h"

#if defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>
#elif defined(__linux__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace zarvo::SpoolFileFlags {

bool seal(int fd)
{
#if defined(__APPLE__)
    return ::fchflags(fd, UF_IMMUTABLE) == 0;
#else
    (void)fd;
    return true;
#endif
}

void clear(int fd)
{
#if defined(__APPLE__)
    (void)::fchflags(fd, 0);
#elif defined(__linux__)
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return;
    // Only these two bits are dropped and the others are written back, so append-only plus no-dump
    // becomes no-dump alone.
    const int protection = FS_IMMUTABLE_FL | FS_APPEND_FL;
    if ((flags & protection) == 0)
        return;
    flags &= ~protection;
    (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
#else
    (void)fd;
#endif
}

} // namespace zarvo::SpoolFileFlags
