// Linked into every program of ours in ThreadSanitizer builds only (cmake/ZarvoHelpers.cmake).
//
// Qt starts a child process (QProcess) with clone(CLONE_VM | CLONE_VFORK): until it runs the new
// program, the child borrows the calling thread's memory, its sanitizer state among it, and runs
// intercepted calls of the C library on that state. GCC 12's ThreadSanitizer does not follow
// this: afterwards it no longer orders what the calling thread and the threads alive at the time
// did before the start with what they do later (a joined thread's work, say), and reports races
// that are not there. Such a clone is made here as a fork that ThreadSanitizer follows, with the
// same outcome for the caller: the call returns once the child has run its program or ended, and
// gives the child's pid and, when asked, its pidfd. Every other clone goes to the C library.

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);

    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const Clone next = reinterpret_cast<Clone>(::dlsym(RTLD_NEXT, "clone"));
    constexpr int kVforkLike = CLONE_VM | CLONE_VFORK;
    constexpr int kUnderstood = kVforkLike | CLONE_PIDFD | CLONE_PARENT_SETTID | CSIGNAL;
    if ((flags & kVforkLike) != kVforkLike || (flags & ~kUnderstood) != 0 || (flags & CSIGNAL) != SIGCHLD)
        return next(fn, stack, flags, arg, parentTid, tls, childTid);

    // Closed in the child when it runs its program (close on exec) or ends: the caller resumes
    // then, as after a vfork.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(started[0]);
        ::_exit(fn(arg));
    }
    const int forkError = errno;
    ::close(started[1]);
    if (pid < 0) {
        ::close(started[0]);
        errno = forkError;
        return -1;
    }
    char ignored;
    while (::read(started[0], &ignored, 1) < 0 && errno == EINTR) { }
    ::close(started[0]);
    if (flags & CLONE_PIDFD) {
        // A child that has ended is still a zombie until it is waited for, so it has a pidfd.
        *parentTid = static_cast<pid_t>(::syscall(SYS_pidfd_open, pid, 0));
    } else if (flags & CLONE_PARENT_SETTID) {
        *parentTid = pid;
    }
    return pid;
}
