#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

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

        void turn(qint64 nowMs, qint64 cpuNowMs = -1);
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
    // long it keeps watching after the first frame.
    static std::unique_ptr<StartupProbe> fromEnvironment(qint64 startedAtMs, qint64 startedCpuMs = -1);

    // Monotonic milliseconds now, on the clock the report uses.
    static qint64 monotonicNow();
    // The calling thread's processor time in milliseconds.
    static qint64 threadCpuNow();

    // Notes that a step of the launch ended now (shown in the report under its name).
    void mark(const QString &name);

    // The window whose first frame counts: the first one drawn once `ready` holds (at once
    // when none is given), so a window whose content is still being built does not count.
    void watchFirstFrame(QQuickWindow *window, std::function<bool()> ready = {});

    const Report &report() const { return m_report; }

    // The resident set of this process in KiB from /proc, or -1.
    static qint64 residentKilobytes();

signals:
    // The report was written (or could not be: the reason is on stderr).
    void reported();

private:
    void settle();

    QString m_reportPath;
    int m_settleMs;
    QTimer m_tick;
    StretchMeter m_meter;
    Report m_report;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameConnection;
};

} // namespace zarvo
