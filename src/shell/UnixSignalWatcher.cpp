/*
 * Carries signal numbers from the handler into the Qt event loop through one process-wide pipe.
 * onSignal() writes the number as a single byte, the notifier wakes the loop, and the connected
 * lambda drains the pipe and emits signalReceived() for each byte. An open pipe also marks that a
 * watcher is active, so a second one finds it and stays inactive.
 */
#include "shell/UnixSignalWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zarvo {

namespace {
int g_pipe[2] = { -1, -1 };

void onSignal(int signalNumber)
{
    // The handler can interrupt code that is about to read errno, and write() may change it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

// Defined here so that the header does not need the system's sigaction type.
struct UnixSignalWatcher::Saved {
    struct sigaction action { };
};

UnixSignalWatcher::UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
    , m_signals(signalNumbers)
{
    // O_NONBLOCK keeps the handler from blocking on a full pipe and lets the read loop end once
    // the pipe is empty.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Signal watching is unavailable (already active or no pipe).");
        // With no signals listed, the destructor restores nothing and leaves the other watcher's
        // pipe open.
        m_signals.clear();
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(g_pipe[0], &byte, 1) == 1)
            emit signalReceived(byte);
    });
    for (int signalNumber : m_signals) {
        struct sigaction action { };
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        auto *saved = new Saved;
        ::sigaction(signalNumber, &action, &saved->action);
        m_saved.push_back(saved);
    }
}

UnixSignalWatcher::~UnixSignalWatcher()
{
    // m_saved runs parallel to m_signals. The saved actions go back before the pipe closes,
    // because onSignal() writes to it.
    for (size_t i = 0; i < m_signals.size(); ++i) {
        ::sigaction(m_signals[i], &m_saved[i]->action, nullptr);
        delete m_saved[i];
    }
    if (m_notifier) {
        // Deleted before its descriptor is closed, so that it does not watch a closed one.
        delete m_notifier;
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

} // namespace zarvo
