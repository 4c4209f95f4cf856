#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zarvo {

// Ends the test binary with a message when the GUI thread stops turning its event loop: a view
// that never finishes building holds the thread, and every wait of the test with it, so the test
// could not fail on its own. A timer on the GUI thread beats; a thread of its own looks at the
// beats and, once none has come for `limitMs`, says what the test was doing and aborts.
class GuiThreadWatchdog : public QObject {
public:
    explicit GuiThreadWatchdog(int limitMs, QObject *parent = nullptr);
    ~GuiThreadWatchdog() override;
    GuiThreadWatchdog(const GuiThreadWatchdog &) = delete;
    GuiThreadWatchdog &operator=(const GuiThreadWatchdog &) = delete;

    // What the test is doing now, named in the message.
    void setActivity(const QString &activity);

private:
    using Clock = std::chrono::steady_clock;

    void watch();

    const std::chrono::milliseconds m_limit;
    QTimer m_beat;
    std::atomic<Clock::rep> m_lastBeat;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::string m_activity;
    std::thread m_watcher;
};

} // namespace zarvo
