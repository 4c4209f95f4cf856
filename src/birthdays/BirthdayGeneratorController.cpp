/*
 * Runs the engine's work on background threads and publishes the results on the main thread. Every
 * job follows one path: resolve the binary, copy what the worker needs, run, then return to the
 * main thread, where a QPointer tells whether the controller still exists. load() fills the list
 * and its state, loadGaps() the missing birthdays; curate() patches the loaded list in place,
 * while addPerson() loads both again. Members are set before the signals go out, so a slot sees
 * the new values.
 */
#include "birthdays/BirthdayGeneratorController.h"

#include "birthdays/BirthdayDateParser.h"
#include "birthdays/BirthdayEngine.h"
#include "core/PoolJob.h"
#include "engines/CompanionLocator.h"

#include <QCoreApplication>
#include <QDate>
#include <QPointer>
#include <QThreadPool>

namespace zarvo {

namespace {

const QString kLab = QStringLiteral("birthday_texts");

// Only these four flags may reach the engine through curate(). applyCuration() handles the same
// four, so a new flag has to be added in both places.
bool isCurationFlag(const QString &flag)
{
    return flag == QLatin1String("--pin") || flag == QLatin1String("--unpin") || flag == QLatin1String("--mute")
        || flag == QLatin1String("--unmute");
}

} // namespace

BirthdayGeneratorController::Engine BirthdayGeneratorController::Engine::standard(qint64 timeoutMs)
{
    // The three closures share one engine. Jobs copy the closure they run, which keeps the engine
    // alive even when the controller is destroyed during a run.
    auto engine = std::make_shared<BirthdayEngine>(timeoutMs);
    Engine e;
    e.resolveBinary = [] { return CompanionLocator::locate(CompanionLocator::birthdayGenerator()); };
    e.list = [engine](const QString &path, qint64 windowDays, bool refresh) {
        return engine->runList(path, windowDays, refresh);
    };
    e.gaps = [engine](const QString &path) { return engine->runGaps(path); };
    e.curate = [engine](const QString &path, const QStringList &arguments) {
        return engine->runCuration(path, arguments);
    };
    // The background, analytics and year hooks are left unset here, so the controller falls back
    // to PoolJob, the shared analytics client and the current date.
    return e;
}

// With no binary to resolve, load() ends in Failed with the "not bundled" text, and the gaps and
// curation calls return without doing anything.
BirthdayGeneratorController::Engine BirthdayGeneratorController::Engine::none()
{
    Engine e;
    e.resolveBinary = [] { return std::optional<QString>(); };
    return e;
}

BirthdayGeneratorController::BirthdayGeneratorController(QObject *parent)
    : BirthdayGeneratorController(Engine::none(), parent)
{
}

BirthdayGeneratorController::BirthdayGeneratorController(Engine engine, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
{
}

std::optional<QString> BirthdayGeneratorController::binary() const
{
    // Asked anew on each call and not remembered, so the answer may change between two calls. A
    // missing resolver counts as no binary.
    return m_engine.resolveBinary ? m_engine.resolveBinary() : std::nullopt;
}

void BirthdayGeneratorController::background(std::function<void()> job)
{
    if (m_engine.runInBackground)
        m_engine.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

void BirthdayGeneratorController::capture(AnalyticsEvent event, const AnalyticsClient::Properties &properties)
{
    if (m_engine.capture)
        m_engine.capture(event, properties);
    else
        AnalyticsClient::shared().safeCapture(event, properties);
}

void BirthdayGeneratorController::setBusy(const QString &id, bool on)
{
    // Compared before the set is changed, so switching on an id that is already busy, or off one
    // that is not, emits nothing.
    const bool changed = on ? !m_busy.contains(id) : m_busy.contains(id);
    if (on)
        m_busy.insert(id);
    else
        m_busy.remove(id);
    if (changed)
        emit busyChanged();
}

void BirthdayGeneratorController::load(int windowDays, bool refreshSignals)
{
    // Kept so that addPerson() can reload with the same window.
    m_currentWindowDays = windowDays;
    // Marks of runs still under way are dropped as well; when such a run ends, its setBusy(id,
    // false) finds nothing to remove and stays silent.
    if (!m_busy.isEmpty()) {
        m_busy.clear();
        emit busyChanged();
    }
    const std::optional<QString> path = binary();
    // Without a binary no run starts, and neither the started nor the failed event is recorded.
    if (!path || !m_engine.list) {
        m_result.reset();
        m_failure = BirthdayEngine::kNotBundled;
        m_state = State::Failed;
        emit stateChanged();
        return;
    }
    // Numbers this load so that a later one outdates it. If load 1 is still running when load 2
    // starts, the counter is 2 and the answer to 1 is dropped on arrival, whichever finishes
    // first.
    const quint64 generation = ++m_loadGeneration;
    m_result.reset();
    m_failure.clear();
    m_state = State::Loading;
    emit stateChanged();
    capture(AnalyticsEvent::labScanStarted, { { AnalyticsProperty::lab, AnalyticsValue::string(kLab) } });

    // Started before the job is queued and copied into it, so the reported duration includes the
    // wait for a thread.
    QElapsedTimer started;
    started.start();
    QPointer<BirthdayGeneratorController> self(this);
    auto run = m_engine.list;
    const QString program = *path;
    // The worker uses only copies; self is carried along but first looked at on the main thread,
    // where the controller can be tested and used.
    background([self, run, program, windowDays, refreshSignals, generation, started] {
        EngineOutcome<BirthdayListResult> outcome = run(program, windowDays, refreshSignals);
        PoolJob::toMainThread(
            [self, outcome = std::move(outcome), generation, started] {
                // Has to come before any member is touched. An outdated load leaves neither a
                // state change nor a completed or failed event.
                if (!self || self->m_loadGeneration != generation)
                    return;
                if (outcome) {
                    self->m_result = outcome.value;
                    self->m_failure.clear();
                    self->m_state = State::Loaded;
                    emit self->stateChanged();
                    self->capture(AnalyticsEvent::labScanCompleted,
                        { { AnalyticsProperty::lab, AnalyticsValue::string(kLab) },
                            { AnalyticsProperty::resultCountBucket,
                                AnalyticsValue::string(AnalyticsClient::resultCountBucket(outcome.value->count)) },
                            { AnalyticsProperty::durationBucket,
                                AnalyticsValue::string(AnalyticsClient::durationBucket(started.elapsed())) } });
                } else {
                    self->m_result.reset();
                    self->m_failure = outcome.error ? outcome.error->message : QString();
                    self->m_state = State::Failed;
                    emit self->stateChanged();
                    self->capture(AnalyticsEvent::labScanFailed,
                        { { AnalyticsProperty::lab, AnalyticsValue::string(kLab) },
                            { AnalyticsProperty::errorCategory, AnalyticsValue::string(QStringLiteral("unknown")) } });
                }
            });
    });
}

void BirthdayGeneratorController::loadGaps()
{
    const std::optional<QString> path = binary();
    if (!path || !m_engine.gaps)
        return;
    QPointer<BirthdayGeneratorController> self(this);
    auto run = m_engine.gaps;
    const QString program = *path;
    background([self, run, program] {
        EngineOutcome<GapsResult> outcome = run(program);
        // A failed run is treated as an empty list, so it also replaces gaps shown before.
        QList<GapContact> gaps = outcome ? outcome.value->gaps : QList<GapContact>();
        PoolJob::toMainThread([self, gaps = std::move(gaps)] {
            if (!self)
                return;
            // Compared before the assignment below, so gapsChanged() stays silent when the same
            // gaps come back.
            const bool gapsChanged = self->m_gaps != gaps;
            self->m_gaps = gaps;
            // gapsLoadedChanged() goes out once in the controller's life, after the first answer,
            // even when that answer is empty and gapsChanged() is not emitted.
            const bool firstTime = !self->m_gapsLoaded;
            self->m_gapsLoaded = true;
            if (gapsChanged)
                emit self->gapsChanged();
            if (firstTime)
                emit self->gapsLoadedChanged();
        });
    });
}

// Works on a copy and returns it, leaving the given result as it was. A muted row stays in the
// list and only has its mark set; an unknown row id changes nothing.
BirthdayListResult BirthdayGeneratorController::applyCuration(
    const BirthdayListResult &result, const QString &rowID, const QString &flag)
{
    BirthdayListResult changed = result;
    for (UpcomingBirthday &row : changed.upcoming) {
        if (row.id() != rowID)
            continue;
        if (flag == QLatin1String("--pin"))
            row.pinned = true;
        else if (flag == QLatin1String("--unpin"))
            row.pinned = false;
        else if (flag == QLatin1String("--mute"))
            row.muted = true;
        else if (flag == QLatin1String("--unmute"))
            row.muted = false;
    }
    return changed;
}

void BirthdayGeneratorController::curate(const UpcomingBirthday &row, const QString &flag)
{
    if (!isCurationFlag(flag))
        return;
    const std::optional<QString> path = binary();
    if (!path || !m_engine.curate)
        return;
    const QString rowID = row.id();
    // Marked before the job starts and cleared when it reports back, whether or not the engine
    // succeeded.
    setBusy(rowID, true);
    QPointer<BirthdayGeneratorController> self(this);
    auto run = m_engine.curate;
    const QString program = *path;
    const QStringList arguments = BirthdayEngine::curationArguments(flag, row.name, row.birthday, row.bestHandle);
    background([self, run, program, arguments, rowID, flag] {
        const bool ok = run(program, arguments);
        PoolJob::toMainThread([self, ok, rowID, flag] {
            if (!self)
                return;
            self->setBusy(rowID, false);
            // The row is changed only after the engine has confirmed. If a load has begun
            // meanwhile, the state is Loading and m_result is empty, so there is nothing to patch.
            if (!ok || self->m_state != State::Loaded || !self->m_result)
                return;
            self->m_result = applyCuration(*self->m_result, rowID, flag);
            emit self->stateChanged();
        });
    });
}

void BirthdayGeneratorController::addBirthday(const GapContact &gap, const QString &birthday)
{
    addPerson(gap.name, gap.bestHandle, birthday);
}

void BirthdayGeneratorController::addMatch(
    const QString &name, const std::optional<QString> &bestHandle, const QString &birthday)
{
    addPerson(name, bestHandle, birthday);
}

// Adding a birthday is a "--pin" run that carries the new date. The typed text is parsed first,
// and text that cannot be read ends the call before anything is marked busy or started.
void BirthdayGeneratorController::addPerson(
    const QString &name, const std::optional<QString> &handle, const QString &birthday)
{
    // The busy key is the handle, a bar and the name; without a handle it is "|" and the name.
    const QString busyID = handle.value_or(QString()) + QLatin1Char('|') + name;
    const int year = m_engine.currentYear ? m_engine.currentYear() : QDate::currentDate().year();
    const std::optional<BirthdayDateParser::Parsed> parsed = BirthdayDateParser::parse(birthday, year);
    if (!parsed)
        return;
    const std::optional<QString> path = binary();
    if (!path || !m_engine.curate)
        return;
    setBusy(busyID, true);
    QPointer<BirthdayGeneratorController> self(this);
    auto run = m_engine.curate;
    const QString program = *path;
    // The engine gets the normalized date, not the typed text: "June 14th, 1990" goes out as
    // "1990-06-14".
    const QStringList arguments
        = BirthdayEngine::curationArguments(QStringLiteral("--pin"), name, parsed->normalized(), handle);
    // The result of the run is not used: both lists are fetched again either way and show what the
    // engine reports.
    background([self, run, program, arguments, busyID] {
        (void)run(program, arguments);
        PoolJob::toMainThread([self, busyID] {
            if (!self)
                return;
            // Cleared before load(), which empties the whole busy set in any case. The reload
            // passes false, so the engine is not asked to refresh its signals.
            self->setBusy(busyID, false);
            self->load(self->m_currentWindowDays, false);
            self->loadGaps();
        });
    });
}

} // namespace zarvo
