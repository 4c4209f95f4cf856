#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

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
    struct StretchMeter {
        qint64 startedAt = 0;
        qint64 lastTurn = -1;
        qint64 longest = 0;
        int overLimit = 0;
        qint64 limit = 50;

        void turn(qint64 nowMs);
    };

    struct Report {
        qint64 probeStartedAtMs = 0; // monotonic clock, shared by every process of the machine
        qint64 firstFrameAtMs = -1;
        qint64 longestStretchMs = 0;
        int stretchesOverLimit = 0;
        qint64 residentKb = -1;
        qint64 settleMs = 0;

        QByteArray toJson() const;
    };

    // `startedAtMs`: monotonic milliseconds taken as early as main() could, so the work done
    // before the application object existed counts too.
    StartupProbe(QString reportPath, int settleMs, qint64 startedAtMs, QObject *parent = nullptr);
    ~StartupProbe() override;

    // Null unless ZARVO_STARTUP_REPORT is set; ZARVO_STARTUP_SETTLE_MS (default 3000) is how
    // long it keeps watching after the first frame.
    static std::unique_ptr<StartupProbe> fromEnvironment(qint64 startedAtMs);

    // Monotonic milliseconds now, on the clock the report uses.
    static qint64 monotonicNow();

    // The window whose first frame counts.
    void watchFirstFrame(QQuickWindow *window);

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
