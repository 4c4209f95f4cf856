#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QQuickWindow;

namespace zarvo {

// Measures a launch from the inside, for the start-up benchmark: when the console first drew,
// the longest stretch in which the GUI thread did not return to its event loop, and the
// resident memory once the launch has settled. Made only when ZARVO_STARTUP_REPORT names a
// file; it writes the figures there as JSON and then asks the application to quit.
//
// A launch has settled a fixed time after its first frame, or, when asked to settle when quiet,
// once that time has passed, the work it was told to wait for is done, and the whole process has
// been quiet for a while (see QuietWatch), so the resident memory is that of the idle
// application and not of one still reading.
class StartupProbe : public QObject {
    Q_OBJECT

public:
    // Gaps between turns of the event loop. The first turn is measured from the meter's start,
    // so everything done before the loop runs counts as one stretch.
    // A stretch over the limit: where it began, counted from the meter's start, how long it
    // lasted, and how much of that the GUI thread spent on the processor (milliseconds; -1 when
    // unknown). On a loaded machine the processor time is the figure that does not depend on
    // what else runs.
    struct Stretch {
        qint64 fromMs = 0;
        qint64 lengthMs = 0;
        qint64 cpuMs = -1;
        bool operator==(const Stretch &) const = default;
    };

    struct StretchMeter {
        qint64 startedAt = 0;
        qint64 lastTurn = -1;
        qint64 longest = 0;
        // The thread's processor time at the start and at the last turn, when given.
        qint64 cpuStartedAt = 0;
        qint64 lastCpu = -1;
        qint64 longestCpu = 0;
        int overLimit = 0;
        qint64 limit = 50;
        // The first stretches over the limit, at most `kept` of them, so a report can say where
        // each one fell.
        std::vector<Stretch> overLimitStretches;
        std::size_t kept = 32;

        // The longest gap since `recent` was last taken.
        qint64 recent = 0;

        void turn(qint64 nowMs, qint64 cpuNowMs = -1);
        qint64 takeRecent() { return std::exchange(recent, 0); }
    };

    // Whether the process has been quiet: over the last `windowMs` it used at most `share` of
    // that time on the processor, all threads together, and the GUI thread never went more than
    // `gapLimit` ms without returning to its loop. Samples are taken as the settle waits.
    struct QuietWatch {
        struct Sample {
            qint64 atMs = 0;
            qint64 processCpuMs = 0;
            // The GUI thread's longest gap since the sample before.
            qint64 longestGapMs = 0;
        };
        std::deque<Sample> samples;
        double share = 0.05;
        qint64 gapLimit = 50;

        // Samples older than `keepMs` before this one are let go.
        void sample(Sample next, qint64 keepMs);
        [[nodiscard]] bool quietFor(qint64 windowMs) const;
    };

    struct Report {
        qint64 probeStartedAtMs = 0; // monotonic clock, shared by every process of the machine
        qint64 firstFrameAtMs = -1;
        qint64 longestStretchMs = 0;
        qint64 longestStretchCpuMs = -1;
        int stretchesOverLimit = 0;
        std::vector<Stretch> stretchesOver;
        // Named steps of the launch, with their time counted from the probe's start.
        std::vector<std::pair<QString, qint64>> marks;
        qint64 residentKb = -1;
        qint64 settleMs = 0;
        // When settling when quiet: how long the quiet had to last (0: a fixed settle), when
        // the launch settled (from the first frame), whether it was quiet by then or the limit
        // was reached first, and what it was still waiting for.
        qint64 quietMs = 0;
        qint64 settledAfterFirstFrameMs = -1;
        bool settledQuietly = false;
        std::vector<QString> stillWaitingFor;

        QByteArray toJson() const;
    };

    // `startedAtMs`: monotonic milliseconds taken as early as main() could, so the work done
    // before the application object existed counts too.
    // `startedCpuMs`: the GUI thread's processor time at that moment (threadCpuNow()), or -1 to
    // count it from the thread's start.
    StartupProbe(QString reportPath, int settleMs, qint64 startedAtMs, qint64 startedCpuMs = -1,
        QObject *parent = nullptr);
    ~StartupProbe() override;

    // Null unless ZARVO_STARTUP_REPORT is set; ZARVO_STARTUP_SETTLE_MS (default 3000) is how
    // long it keeps watching after the first frame. ZARVO_STARTUP_QUIET_MS asks it to settle
    // when quiet for that long, at most ZARVO_STARTUP_SETTLE_LIMIT_MS (default 120000) after
    // the first frame.
    static std::unique_ptr<StartupProbe> fromEnvironment(qint64 startedAtMs, qint64 startedCpuMs = -1);

    // How often the meter's tick comes back to the event loop to measure the GUI thread's
    // stretches: every millisecond until the first frame and the fixed settle after it, then,
    // while a launch waits to be quiet, every 10 ms. The tick itself costs the GUI thread about a
    // tenth of a processor at 1 ms on a loaded machine, over the 5 % a quiet process may use;
    // at 10 ms a stretch over the 50 ms gap limit is still seen, to within the tick.
    static constexpr int kTickMs = 1;
    static constexpr int kQuietTickMs = 10;
    [[nodiscard]] static int tickIntervalMs(qint64 sinceFirstFrameMs, int settleMs, bool settlingWhenQuiet);

    // Monotonic milliseconds now, on the clock the report uses.
    static qint64 monotonicNow();
    // The calling thread's processor time in milliseconds.
    static qint64 threadCpuNow();

    // Notes that a step of the launch ended now (shown in the report under its name).
    void mark(const QString &name);

    // Settle once the process has been quiet for `quietMs` (after the fixed settle has passed,
    // and once nothing is waited for), or `limitMs` after the first frame at the latest.
    void settleWhenQuiet(int quietMs, int limitMs);
    // Work the launch does after its first frame, such as reading the drafts: when settling when
    // quiet, the launch has not settled before it is finished. Finishing marks it as a step.
    void waitFor(const QString &name);
    void finished(const QString &name);

    // The window whose first frame counts: the first one drawn once `ready` holds (at once
    // when none is given), so a window whose content is still being built does not count.
    void watchFirstFrame(QQuickWindow *window, std::function<bool()> ready = {});

    const Report &report() const { return m_report; }
    // What the settling still waits for (`waitFor` without its `finished`).
    [[nodiscard]] const std::vector<QString> &waitingFor() const { return m_waitingFor; }

    // The resident set of this process in KiB from /proc, or -1.
    static qint64 residentKilobytes();

signals:
    // The report was written (or could not be: the reason is on stderr).
    void reported();

private:
    void settle(bool quietly);
    void checkQuiet();
    static qint64 processCpuNow();

    QString m_reportPath;
    int m_settleMs;
    int m_quietMs = 0;
    int m_settleLimitMs = 120000;
    std::vector<QString> m_waitingFor;
    QTimer m_tick;
    QTimer m_quietCheck;
    StretchMeter m_meter;
    QuietWatch m_quiet;
    Report m_report;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameConnection;
};

} // namespace zarvo
