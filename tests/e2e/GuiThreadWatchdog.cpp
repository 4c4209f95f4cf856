/*
 * Runs a 100 ms timer on the GUI thread against a 500 ms check on a second thread. The beat is
 * atomic; the mutex guards the stop flag and the activity text.
 */
#include "GuiThreadWatchdog.h"

#include <cstdio>
#include <cstdlib>

namespace zarvo {

GuiThreadWatchdog::GuiThreadWatchdog(int limitMs, QObject *parent)
    : QObject(parent)
    , m_limit(limitMs)
    , m_lastBeat(Clock::now().time_since_epoch().count())
{
    m_beat.setInterval(100);
    connect(
        &m_beat, &QTimer::timeout, this, [this] { m_lastBeat = Clock::now().time_since_epoch().count(); });
    m_beat.start();
    // Started last, when every member watch() reads is built.
    m_watcher = std::thread([this] { watch(); });
}

GuiThreadWatchdog::~GuiThreadWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    // Destroying a joinable std::thread would terminate the process, and watch() still uses the
    // members.
    m_watcher.join();
}

void GuiThreadWatchdog::setActivity(const QString &activity)
{
    const std::lock_guard lock(m_mutex);
    m_activity = activity.toStdString();
    // A new step starts with a fresh count.
    m_lastBeat = Clock::now().time_since_epoch().count();
}

void GuiThreadWatchdog::watch()
{
    std::unique_lock lock(m_mutex);
    // The wait frees the mutex; true means stop, false a timeout.
    while (!m_stopped.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_stop; })) {
        const Clock::time_point last { Clock::duration(m_lastBeat.load()) };
        const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last);
        // With a 2000 ms limit, 1900 ms of silence passes and the next check, near 2400, aborts.
        if (silent < m_limit)
            continue;
        std::fprintf(stderr,
            "The GUI thread has not turned its event loop for %lld ms while %s: the application froze.\n",
            static_cast<long long>(silent.count()), m_activity.empty() ? "the test ran" : m_activity.c_str());
        std::fflush(stderr);
        std::abort();
    }
}

} // namespace zarvo
