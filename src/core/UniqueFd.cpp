#include "core/UniqueFd.h"

#include <unistd.h>

namespace zarvo {

void UniqueFd::reset(int fd)
{
    const int old = std::exchange(m_fd, fd);
    if (old >= 0)
        ::close(old);
}

} // namespace zarvo
