#pragma once

#include <QByteArrayView>
#include <utility>

namespace zarvo {

// Owns one POSIX file descriptor and closes it when released. Move-only.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    ~UniqueFd() { reset(); }

    UniqueFd(UniqueFd &&other) noexcept
        : m_fd(other.release())
    {
    }
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool isValid() const { return m_fd >= 0; }
    explicit operator bool() const { return isValid(); }

    // Gives up ownership without closing.
    [[nodiscard]] int release() { return std::exchange(m_fd, -1); }

    // Closes the owned descriptor (a failed close is ignored) and takes `fd` instead.
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// Writes every byte to the descriptor at its current offset, going on after short writes and
// interruptions. Returns 0, or the errno of the failed write (EIO when a write made no progress).
[[nodiscard]] int writeAll(int fd, QByteArrayView bytes);

} // namespace zarvo
