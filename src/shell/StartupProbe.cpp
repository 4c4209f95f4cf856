#include "shell/StartupProbe.h"

#include "core/AtomicFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQuickWindow>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace zarvo {

void StartupProbe::StretchMeter::turn(qint64 nowMs)
{
    const qint64 gap = nowMs - (lastTurn < 0 ? startedAt : lastTurn);
    lastTurn = nowMs;
    longest = std::max(longest, gap);
    if (gap > limit)
        ++overLimit;
}

QByteArray StartupProbe::Report::toJson() const
{
    const nlohmann::ordered_json json = {
        { "probe_started_at_ms", probeStartedAtMs },
        { "first_frame_at_ms", firstFrameAtMs },
        { "first_frame_after_probe_ms", firstFrameAtMs < 0 ? -1 : firstFrameAtMs - probeStartedAtMs },
        { "longest_gui_stretch_ms", longestStretchMs },
        { "gui_stretches_over_50_ms", stretchesOverLimit },
        { "resident_kb", residentKb },
        { "settle_ms", settleMs },
    };
    return QByteArray::fromStdString(json.dump(2) + "\n");
}

StartupProbe::StartupProbe(QString reportPath, int settleMs, qint64 startedAtMs, QObject *parent)
    : QObject(parent)
    , m_reportPath(std::move(reportPath))
    , m_settleMs(settleMs)
{
    m_report.probeStartedAtMs = startedAtMs;
    m_report.settleMs = settleMs;
    m_meter.startedAt = m_report.probeStartedAtMs;
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(1);
    connect(&m_tick, &QTimer::timeout, this, [this] { m_meter.turn(monotonicNow()); });
    m_tick.start();
}

StartupProbe::~StartupProbe() = default;

qint64 StartupProbe::monotonicNow()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

std::unique_ptr<StartupProbe> StartupProbe::fromEnvironment(qint64 startedAtMs)
{
    const QString path = qEnvironmentVariable("ZARVO_STARTUP_REPORT");
    if (path.isEmpty())
        return nullptr;
    bool ok = false;
    const int settle = qEnvironmentVariableIntValue("ZARVO_STARTUP_SETTLE_MS", &ok);
    return std::make_unique<StartupProbe>(path, ok && settle >= 0 ? settle : 3000, startedAtMs);
}

void StartupProbe::watchFirstFrame(QQuickWindow *window)
{
    if (!window || m_window)
        return;
    m_window = window;
    m_frameConnection = connect(window, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(m_frameConnection);
        m_report.firstFrameAtMs = monotonicNow();
        QTimer::singleShot(m_settleMs, this, &StartupProbe::settle);
    });
}

void StartupProbe::settle()
{
    m_tick.stop();
    m_report.longestStretchMs = m_meter.longest;
    m_report.stretchesOverLimit = m_meter.overLimit;
    m_report.residentKb = residentKilobytes();
    const auto written = AtomicFile::writeAtomically(m_reportPath, m_report.toJson());
    if (!written)
        std::fprintf(stderr, "Could not write the start-up report to %s\n", qPrintable(m_reportPath));
    emit reported();
}

qint64 StartupProbe::residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        bool ok = false;
        const qint64 kb = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kb : -1;
    }
    return -1;
}

} // namespace zarvo
