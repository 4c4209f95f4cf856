/*
 * Times a launch and writes the result as a JSON report. A fast timer feeds StretchMeter with the
 * gaps between event loop turns from construction on. The first accepted frame then starts either
 * a single fixed delay or a repeating checkQuiet(), which moves the meter's recent gap and the
 * process's processor time into QuietWatch. Both ways end in settle(), which freezes the figures,
 * writes the file and emits reported().
 */
#include "shell/StartupProbe.h"

#include "core/AtomicFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQuickWindow>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace zarvo {

void StartupProbe::StretchMeter::turn(qint64 nowMs, qint64 cpuNowMs)
{
    // With a start at 1000 and a first turn at 1080 the gap is 80, stored as a stretch from 0
    // lasting 80; a next turn at 1081 gives a gap of 1.
    const qint64 from = lastTurn < 0 ? startedAt : lastTurn;
    const qint64 gap = nowMs - from;
    lastTurn = nowMs;
    qint64 cpu = -1;
    // An unknown reading leaves lastCpu alone, so the next known one covers the time of both
    // turns.
    if (cpuNowMs >= 0) {
        cpu = cpuNowMs - (lastCpu < 0 ? cpuStartedAt : lastCpu);
        lastCpu = cpuNowMs;
        longestCpu = std::max(longestCpu, cpu);
    }
    // longest and longestCpu are tracked apart and may come from different turns.
    longest = std::max(longest, gap);
    recent = std::max(recent, gap);
    if (gap > limit) {
        // The count goes on after the list is full, so it can exceed the number of stretches
        // listed.
        ++overLimit;
        if (overLimitStretches.size() < kept)
            overLimitStretches.push_back({ from - startedAt, gap, cpu });
    }
}

// With keepMs 500 and samples every 100 ms, the one at 600 drops the sample at 0 and keeps the one
// at 100, which is exactly 500 old.
void StartupProbe::QuietWatch::sample(Sample next, qint64 keepMs)
{
    samples.push_back(next);
    // The oldest sample kept is the newest one at least `keepMs` old, so a window of `keepMs`
    // can still be judged.
    while (samples.size() > 1 && next.atMs - samples[1].atMs >= keepMs)
        samples.pop_front();
}

// Needs samples in time order that reach back a whole window; until then the answer is false.
bool StartupProbe::QuietWatch::quietFor(qint64 windowMs) const
{
    if (samples.empty())
        return false;
    const Sample &last = samples.back();
    // The newest sample at least a window before the last one begins the window.
    auto from = samples.end();
    for (auto it = samples.begin(); it != samples.end() && last.atMs - it->atMs >= windowMs; ++it)
        from = it;
    if (from == samples.end())
        return false;
    const qint64 span = last.atMs - from->atMs;
    // The share applies to the real span, which may exceed the window: at 0.05, a span of 1000 ms
    // allows 50 ms of processor time and 1100 ms allows 55.
    if (double(last.processCpuMs - from->processCpuMs) > share * double(span))
        return false;
    // The first sample is left out because its gap lies before the window.
    return std::all_of(
        std::next(from), samples.end(), [this](const Sample &s) { return s.longestGapMs <= gapLimit; });
}

QByteArray StartupProbe::Report::toJson() const
{
    nlohmann::ordered_json stretches = nlohmann::ordered_json::array();
    for (const Stretch &stretch : stretchesOver)
        stretches.push_back(
            { { "from_ms", stretch.fromMs }, { "ms", stretch.lengthMs }, { "cpu_ms", stretch.cpuMs } });
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
    for (const auto &[name, at] : marks)
        steps.push_back({ { "step", name.toStdString() }, { "at_ms", at } });
    nlohmann::ordered_json waiting = nlohmann::ordered_json::array();
    for (const QString &name : stillWaitingFor)
        waiting.push_back(name.toStdString());
    // The ordered type keeps the members in the order written here.
    const nlohmann::ordered_json json = {
        { "probe_started_at_ms", probeStartedAtMs },
        { "first_frame_at_ms", firstFrameAtMs },
        { "first_frame_after_probe_ms", firstFrameAtMs < 0 ? -1 : firstFrameAtMs - probeStartedAtMs },
        { "longest_gui_stretch_ms", longestStretchMs },
        { "longest_gui_stretch_cpu_ms", longestStretchCpuMs },
        { "gui_stretches_over_50_ms", stretchesOverLimit },
        { "long_gui_stretches", stretches },
        { "steps", steps },
        { "resident_kb", residentKb },
        { "settle_ms", settleMs },
        { "quiet_ms", quietMs },
        { "settled_after_first_frame_ms", settledAfterFirstFrameMs },
        { "settled_quietly", settledQuietly },
        { "still_waiting_for", waiting },
    };
    return QByteArray::fromStdString(json.dump(2) + "\n");
}

StartupProbe::StartupProbe(
    QString reportPath, int settleMs, qint64 startedAtMs, qint64 startedCpuMs, QObject *parent)
    : QObject(parent)
    , m_reportPath(std::move(reportPath))
    , m_settleMs(settleMs)
{
    m_report.probeStartedAtMs = startedAtMs;
    m_report.settleMs = settleMs;
    m_meter.startedAt = m_report.probeStartedAtMs;
    // An unknown start of -1 becomes 0, where the thread's processor clock begins.
    m_meter.cpuStartedAt = std::max<qint64>(startedCpuMs, 0);
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, [this] { m_meter.turn(monotonicNow(), threadCpuNow()); });
    m_tick.start();
    m_quietCheck.setInterval(100);
    connect(&m_quietCheck, &QTimer::timeout, this, &StartupProbe::checkQuiet);
}

StartupProbe::~StartupProbe() = default;

qint64 StartupProbe::monotonicNow()
{
    QElapsedTimer clock;
    // Starting the timer stamps it with the current time, and msecsSinceReference() returns that
    // stamp, not an elapsed time.
    clock.start();
    return clock.msecsSinceReference();
}

qint64 StartupProbe::threadCpuNow()
{
    timespec now {};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return -1;
    // 1 s and 250000000 ns give 1250; fractions of a millisecond are dropped.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

qint64 StartupProbe::processCpuNow()
{
    timespec now {};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0)
        return -1;
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::unique_ptr<StartupProbe> StartupProbe::fromEnvironment(qint64 startedAtMs, qint64 startedCpuMs)
{
    const QString path = qEnvironmentVariable("ZARVO_STARTUP_REPORT");
    if (path.isEmpty())
        return nullptr;
    bool ok = false;
    const int settle = qEnvironmentVariableIntValue("ZARVO_STARTUP_SETTLE_MS", &ok);
    // A settle of 0 is accepted; an unset, unreadable or negative value gives 3000.
    auto probe
        = std::make_unique<StartupProbe>(path, ok && settle >= 0 ? settle : 3000, startedAtMs, startedCpuMs);
    const int quiet = qEnvironmentVariableIntValue("ZARVO_STARTUP_QUIET_MS", &ok);
    if (ok && quiet > 0) {
        const int limit = qEnvironmentVariableIntValue("ZARVO_STARTUP_SETTLE_LIMIT_MS", &ok);
        probe->settleWhenQuiet(quiet, ok && limit > 0 ? limit : 120000);
    }
    return probe;
}

void StartupProbe::mark(const QString &name)
{
    m_report.marks.emplace_back(name, monotonicNow() - m_report.probeStartedAtMs);
}

// Has to be called before the first frame, since the frame handler picks the way to settle from
// m_quietMs. The limit is raised to the fixed settle if lower: 1000 with a settle of 3000 becomes
// 3000.
void StartupProbe::settleWhenQuiet(int quietMs, int limitMs)
{
    m_quietMs = std::max(quietMs, 0);
    m_settleLimitMs = std::max(limitMs, m_settleMs);
    m_report.quietMs = m_quietMs;
}

void StartupProbe::waitFor(const QString &name)
{
    if (std::find(m_waitingFor.begin(), m_waitingFor.end(), name) == m_waitingFor.end())
        m_waitingFor.push_back(name);
}

void StartupProbe::finished(const QString &name)
{
    const auto it = std::find(m_waitingFor.begin(), m_waitingFor.end(), name);
    // A name not being waited for is ignored and leaves no mark, so waitFor() must come before
    // finished().
    if (it == m_waitingFor.end())
        return;
    m_waitingFor.erase(it);
    mark(name);
}

void StartupProbe::watchFirstFrame(QQuickWindow *window, std::function<bool()> ready)
{
    if (!window || m_window)
        return;
    m_window = window;
    m_frameConnection = connect(window, &QQuickWindow::frameSwapped, this, [this, ready = std::move(ready)] {
        // The connection stays while ready() says no, so the next frame asks again.
        if (ready && !ready())
            return;
        disconnect(m_frameConnection);
        m_report.firstFrameAtMs = monotonicNow();
        if (m_quietMs > 0) {
            m_quiet.samples.clear();
            // Discards the longest gap of the launch itself, which would otherwise count against
            // the first quiet sample.
            m_meter.takeRecent();
            m_quietCheck.start();
            checkQuiet();
        } else {
            QTimer::singleShot(m_settleMs, this, [this] { settle(false); });
        }
    });
}

int StartupProbe::tickIntervalMs(qint64 sinceFirstFrameMs, int settleMs, bool settlingWhenQuiet)
{
    // With a settle of 3000, 2999 ms still gives 1 and 3000 gives 10; a fixed settle stays at 1.
    return settlingWhenQuiet && sinceFirstFrameMs >= settleMs ? kQuietTickMs : kTickMs;
}

void StartupProbe::checkQuiet()
{
    const qint64 now = monotonicNow();
    const qint64 sinceFirstFrame = now - m_report.firstFrameAtMs;
    if (const int interval = tickIntervalMs(sinceFirstFrame, m_settleMs, m_quietMs > 0);
        interval != m_tick.interval()) {
        // The quiet window starts again with the lighter tick: the samples before it carry the
        // other tick's cost.
        m_tick.setInterval(interval);
        // As the tick changes once the fixed settle has passed, a quiet settle cannot come before
        // settle plus quiet time: 3000 and 2000 make about 5000 ms after the first frame.
        m_quiet.samples.clear();
    }
    m_quiet.sample({ now, processCpuNow(), m_meter.takeRecent() }, m_quietMs);
    // The limit is tested first, so a launch that reaches it is reported as not quiet whatever the
    // samples say.
    if (sinceFirstFrame >= m_settleLimitMs) {
        settle(false);
        return;
    }
    if (sinceFirstFrame >= m_settleMs && m_waitingFor.empty() && m_quiet.quietFor(m_quietMs))
        settle(true);
}

void StartupProbe::settle(bool quietly)
{
    m_quietCheck.stop();
    m_report.settledAfterFirstFrameMs = monotonicNow() - m_report.firstFrameAtMs;
    m_report.settledQuietly = quietly;
    m_report.stillWaitingFor = m_waitingFor;
    m_tick.stop();
    m_report.longestStretchMs = m_meter.longest;
    m_report.longestStretchCpuMs = m_meter.longestCpu;
    m_report.stretchesOverLimit = m_meter.overLimit;
    m_report.stretchesOver = m_meter.overLimitStretches;
    // Read before the JSON text is built, so that text does not add to the figure.
    m_report.residentKb = residentKilobytes();
    const auto written = AtomicFile::writeAtomically(m_reportPath, m_report.toJson());
    if (!written)
        std::fprintf(stderr, "Could not write the start-up report to %s\n", qPrintable(m_reportPath));
    // Emitted after a failed write too, so a listener that waits for it is not left hanging.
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
        // "VmRSS:" is six characters long; from the rest, such as "123456 kB", the part before the
        // space is the number.
        const qint64 kb = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kb : -1;
    }
    return -1;
}

} // namespace zarvo
