/*
 * Holds the Work/Personal settings in one in-memory document, m_doc, and mirrors it to a JSON
 * file. Loading builds a fresh document and publishes its differences from the old one as signals,
 * while the setters change m_doc, emit and then call persist(), which writes the whole document. A
 * repeating timer turns the enabled switch on and off at the edges of the schedule window. The AI
 * pass chooses its people on the main thread, does the blocking work in a job, and returns to the
 * main thread, where finishPass() merges the reply into whatever m_doc holds by then.
 */
#include "workpersonal/WorkPersonalStore.h"

#include "aiusage/AIBudgetPrecheck.h"
#include "aiusage/AIUsageLedger.h"
#include "conversations/BusinessFilter.h"
#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/CorruptFile.h"
#include "core/IsoDate.h"
#include "core/JsonReader.h"
#include "core/PoolJob.h"
#include "core/QtScheduler.h"
#include "preferences/LabModelPreferences.h"
#include "workpersonal/WorkPersonalAIFirstPass.h"
#include "workpersonal/WorkPersonalClassifier.h"
#include "workpersonal/WorkPersonalKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QUuid>
#include <algorithm>

namespace zarvo {

// Carries the result of an AI pass from the worker to the main thread. It holds its own data, so
// the worker never has to touch m_doc.
struct WorkPersonalStore::PassOutcome {
    // The keys that were sent to the model; finishPass() ignores decisions about anyone else.
    QSet<QString> batchKeys;
    int people = 0;
    // Either the error of the pass or the parsed list of decisions; finishPass() must test for the
    // error before it takes the list.
    WorkPersonalClassifier::Decisions decisions;
};

WorkPersonalStore::WorkPersonalStore(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // An injected scheduler is not owned and must outlive the store, because the destructor still
    // cancels the timer on it.
    if (m_deps.scheduler) {
        m_scheduler = m_deps.scheduler;
    } else {
        m_ownScheduler = std::make_unique<QtScheduler>();
        m_scheduler = m_ownScheduler.get();
    }
    const QString home = m_deps.homeOverride ? *m_deps.homeOverride : AppStoragePaths::storageRoot();
    const QString folder = QDir(home).filePath(QString::fromLatin1(AppStoragePaths::kOrrinFolder));
    // A folder that cannot be made is not reported here: the first save then fails.
    QDir().mkpath(folder);
    m_file = QDir(folder).filePath(QString::fromLatin1(kFileName));
    // Must come last: loading reads m_file, may write it, and may start the schedule timer on
    // m_scheduler.
    load(true);
}

WorkPersonalStore::WorkPersonalStore(std::optional<QString> homeOverride, QObject *parent)
    : WorkPersonalStore(Dependencies { std::move(homeOverride), nullptr, nullptr, nullptr, {}, {}, {} }, parent)
{
}

WorkPersonalStore::~WorkPersonalStore()
{
    // The repeating callback captures this, so it has to be cancelled before the members go. The
    // store's own scheduler is still alive here, since members are destroyed after this body.
    if (m_scheduleTimer.isValid())
        m_scheduler->cancel(m_scheduleTimer);
}

LocalCalendar WorkPersonalStore::calendar() const
{
    return m_deps.calendar ? m_deps.calendar() : LocalCalendar::current();
}

QDateTime WorkPersonalStore::now() const
{
    return m_scheduler->now();
}

QString WorkPersonalStore::nowText() const
{
    return IsoDate::format(now());
}

// Reads the file into a local document that starts with the defaults, so a file that is missing or
// cannot be used publishes those defaults instead of leaving old values in place. Only a missing
// file or one with an older schema version is written back at once; an unusable file never sets
// mustWrite.
void WorkPersonalStore::load(bool initial)
{
    JsonCaps caps;
    caps.maxBytes = kMaxFileBytes;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(m_file, caps);

    WorkPersonalDocument document;
    std::optional<QString> error;
    bool mustWrite = false;
    bool unusable = false;
    if (read) {
        auto decoded = WorkPersonalDocument::decode(*read.value);
        if (auto *good = std::get_if<WorkPersonalDocument>(&decoded)) {
            document = std::move(*good);
            // A document from an older schema is still accepted, but is saved again straight away
            // so that the file on disk takes the current form.
            mustWrite = document.schemaVersion < WorkPersonalDocument::kSchemaVersion;
        } else {
            unusable = true;
            error = QStringLiteral("The Work/Personal file %1 is not valid (%2); it was left unchanged.")
                        .arg(QDir::toNativeSeparators(m_file), std::get<QString>(decoded));
        }
    } else if (read.error->kind == JsonReadErrorKind::NotFound) {
        mustWrite = true;
    } else {
        unusable = true;
        error = QStringLiteral("%1; it was left unchanged.").arg(read.error->message);
    }
    // Set on every load, so a reload that finds a usable file also clears the flag, and the next
    // save then moves nothing aside.
    m_unusableFile = unusable;
    // Has to be compared before publish() replaces m_doc. The trailing underscore keeps the
    // variable from hiding the signal scheduleChanged().
    const bool scheduleChanged_ = document.schedule != m_doc.schedule;
    publish(std::move(document));
    setLastError(std::move(error));
    if (mustWrite)
        persist();
    // The first load needs the timer even when the schedule equals the defaults. A reload with the
    // same schedule leaves the timer and its remembered window state alone.
    if (initial || scheduleChanged_)
        syncScheduleTimer();
}

// Swaps in the whole document before the first signal, so a slot that reads several properties
// sees only new values. Each signal is sent only when its own part differs.
void WorkPersonalStore::publish(WorkPersonalDocument document)
{
    const WorkPersonalDocument old = std::exchange(m_doc, std::move(document));
    if (old.enabled != m_doc.enabled)
        emit enabledChanged();
    if (old.mode != m_doc.mode)
        emit modeChanged();
    if (old.workDescription != m_doc.workDescription)
        emit workDescriptionChanged();
    if (old.schedule != m_doc.schedule)
        emit scheduleChanged();
    if (old.personLabels != m_doc.personLabels)
        emit personLabelsChanged();
    if (old.aiSuggestions != m_doc.aiSuggestions)
        emit aiSuggestionsChanged();
}

void WorkPersonalStore::reload()
{
    load(false);
}

void WorkPersonalStore::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void WorkPersonalStore::setLastError(std::optional<QString> error)
{
    if (error == m_lastError)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

// Writes m_doc in full. After an unusable load it first clears the path, and it gives up without
// writing if the old file is still there.
void WorkPersonalStore::persist()
{
    if (m_unusableFile) {
        // Keep what the user had before anything new is written over it.
        const std::optional<QString> kept = CorruptFile::moveAside(m_file, now());
        const QFileInfo at(m_file);
        // No kept copy is acceptable only when nothing is left at the path. exists() follows links
        // and is false for a dangling one, so isSymLink() is asked as well.
        if (!kept && (at.exists() || at.isSymLink())) {
            setLastError(QStringLiteral("The Work/Personal file %1 could not be read and could not be moved aside; "
                                        "it was left unchanged and nothing was saved.")
                             .arg(QDir::toNativeSeparators(m_file)));
            setStatus(QString::fromUtf8(kSaveFailed));
            return;
        }
        // Cleared only once the path is free; after a failed move the flag stays set and the next
        // save tries again.
        m_unusableFile = false;
        if (kept) {
            const QString name = QFileInfo(*kept).fileName();
            setLastError(QStringLiteral("The Work/Personal file could not be read; it was kept as %1.")
                             .arg(QDir::toNativeSeparators(*kept)));
            setStatus(QStringLiteral("Rorivazir settings could not be read; they were kept as %1.").arg(name));
        }
    }
    const FileWriteResult written = AtomicFile::writeJsonAtomically(m_file, m_doc.encode(), JsonLayout::Pretty);
    if (!written) {
        setStatus(QString::fromUtf8(kSaveFailed));
        return;
    }
    emit saved();
}

// Saves even when the value is unchanged, but signals only a real change. While the schedule is
// on, a switch flipped by hand holds until the next edge of the window, because
// applyScheduleTick() ignores ticks on which the window state is the same.
void WorkPersonalStore::setEnabled(bool enabled)
{
    const bool changed = enabled != m_doc.enabled;
    m_doc.enabled = enabled;
    if (changed)
        emit enabledChanged();
    persist();
}

void WorkPersonalStore::setMode(WorkPersonalMode mode)
{
    const bool changed = mode != m_doc.mode;
    m_doc.mode = mode;
    if (changed)
        emit modeChanged();
    persist();
}

// Text that names no mode is ignored: nothing changes, no signal is sent and nothing is saved.
void WorkPersonalStore::setModeText(const QString &raw)
{
    if (const std::optional<WorkPersonalMode> mode = workPersonalModeFromString(raw))
        setMode(*mode);
}

void WorkPersonalStore::setWorkDescription(const QString &text)
{
    const bool changed = text != m_doc.workDescription;
    m_doc.workDescription = text;
    if (changed)
        emit workDescriptionChanged();
    persist();
}

// Passing an equal schedule still saves and restarts the timer, which brings a switch flipped by
// hand back in line with the window. The restart can flip the switch and so save a second time.
void WorkPersonalStore::setSchedule(const WorkPersonalSchedule &schedule)
{
    const bool changed = schedule != m_doc.schedule;
    m_doc.schedule = schedule;
    if (changed)
        emit scheduleChanged();
    persist();
    syncScheduleTimer();
}

void WorkPersonalStore::setScheduleOn(bool on)
{
    // Edits a copy, because setSchedule() compares its argument with m_doc.schedule; a change made
    // in place would look like no change and send no signal. The other schedule setters do the
    // same.
    WorkPersonalSchedule copy = m_doc.schedule;
    copy.isOn = on;
    setSchedule(copy);
}

QVariantList WorkPersonalStore::scheduleWeekdays() const
{
    // The set has no fixed order, so the days are sorted to give readers a stable list.
    QList<int> days(m_doc.schedule.weekdays.cbegin(), m_doc.schedule.weekdays.cend());
    std::sort(days.begin(), days.end());
    QVariantList list;
    for (int day : days)
        list.append(day);
    return list;
}

void WorkPersonalStore::toggleWeekday(int weekday)
{
    WorkPersonalSchedule copy = m_doc.schedule;
    // remove() tells whether the day was there, so one call both tests and removes: toggling 3 in
    // {2, 3} leaves {2}, and toggling it again restores {2, 3}.
    if (!copy.weekdays.remove(weekday))
        copy.weekdays.insert(weekday);
    setSchedule(copy);
}

void WorkPersonalStore::setScheduleStartMinutes(int minutes)
{
    WorkPersonalSchedule copy = m_doc.schedule;
    copy.startMinutes = minutes;
    setSchedule(copy);
}

void WorkPersonalStore::setScheduleEndMinutes(int minutes)
{
    WorkPersonalSchedule copy = m_doc.schedule;
    copy.endMinutes = minutes;
    setSchedule(copy);
}

bool WorkPersonalStore::scheduleActiveNow() const
{
    return m_doc.schedule.isActive(now(), calendar());
}

WorkPersonalLabel WorkPersonalStore::personLabel(const QString &personKey) const
{
    const auto it = m_doc.personLabels.constFind(personKey);
    return it == m_doc.personLabels.constEnd() ? WorkPersonalLabel::Unknown : it->label;
}

WorkPersonalLabel WorkPersonalStore::personLabel(Platform platform, const QString &handle) const
{
    return personLabel(WorkPersonalKeys::personKey(platform, handle));
}

WorkPersonalLabel WorkPersonalStore::personLabel(const RecentComposeThread &thread) const
{
    return personLabel(thread.platform, thread.handle);
}

bool WorkPersonalStore::isUnsorted(const QString &personKey) const
{
    return personLabel(personKey) == WorkPersonalLabel::Unknown;
}

// Replaces any earlier label and signals even if the label is the same. Storing Unknown leaves the
// person unsorted, so a later automatic pass may label them again. Only a manual source drops the
// pending suggestion.
void WorkPersonalStore::setPersonLabel(WorkPersonalLabel label, const QString &personKey, const QString &source)
{
    m_doc.personLabels.insert(personKey, WorkPersonalPersonLabel { label, nowText(), source });
    emit personLabelsChanged();
    if (source == QLatin1String(kSourceManual) && m_doc.aiSuggestions.remove(personKey) > 0)
        emit aiSuggestionsChanged();
    persist();
}

// The person counts as unsorted again afterwards and can be picked by the automatic passes. The
// file is saved even when there was no label to remove.
void WorkPersonalStore::removePersonLabel(const QString &personKey)
{
    if (m_doc.personLabels.remove(personKey) > 0)
        emit personLabelsChanged();
    persist();
}

int WorkPersonalStore::autoTagObviousBusinesses(const QList<RecentComposeThread> &threads)
{
    const QString stamp = nowText();
    int count = 0;
    for (const RecentComposeThread &thread : threads) {
        if (!WorkPersonalAIFirstPass::isOneToOne(thread))
            continue;
        const QString key = WorkPersonalKeys::personKey(thread.platform, thread.handle);
        // Also covers several threads of one person in the list: the first one stores the label,
        // so the rest are skipped and the person is counted once.
        if (!isUnsorted(key))
            continue;
        if (!BusinessFilter::looksLikeBusiness(thread.handle, thread.title))
            continue;
        m_doc.personLabels.insert(key,
            WorkPersonalPersonLabel { WorkPersonalLabel::Business, stamp, QString::fromLatin1(kSourceAutoBusiness) });
        ++count;
    }
    if (count > 0) {
        emit personLabelsChanged();
        persist();
    }
    return count;
}

// Starts the schedule afresh: it stops the old timer, forgets the last window state, and sets a
// new timer only if the schedule is on.
void WorkPersonalStore::syncScheduleTimer()
{
    if (m_scheduleTimer.isValid())
        m_scheduler->cancel(m_scheduleTimer);
    m_scheduleTimer = {};
    // With no remembered state the next tick cannot be taken for a repeat, so it compares the
    // switch with the window.
    m_lastScheduleState.reset();
    if (!m_doc.schedule.isOn)
        return;
    // Applied at once, otherwise the switch would stay out of step until the first interval had
    // passed.
    applyScheduleTick(now());
    m_scheduleTimer = m_scheduler->scheduleRepeating(kScheduleIntervalMs, this, [this] { applyScheduleTick(now()); });
}

// Acts only when the window state differs from the last one seen. For example, the window opens
// and the switch goes on; if the user turns it off, later ticks still see an open window and
// return, so it stays off. When the window closes, the switch is already off and nothing is saved.
void WorkPersonalStore::applyScheduleTick(const QDateTime &now)
{
    if (!m_doc.schedule.isOn)
        return;
    const bool active = m_doc.schedule.isActive(now, calendar());
    if (m_lastScheduleState && *m_lastScheduleState == active)
        return;
    m_lastScheduleState = active;
    if (m_doc.enabled == active)
        return;
    m_doc.enabled = active;
    emit enabledChanged();
    persist();
}

void WorkPersonalStore::runAIFirstPass(
    const QList<RecentComposeThread> &candidates, int cap, ContextLoader contextLoader, std::function<void()> done)
{
    // Ends the passes that stop early by calling done directly, before runAIFirstPass() returns.
    // It holds done by reference, so it must not be kept beyond this call.
    const auto finish = [&done] {
        if (done)
            done();
    };
    const std::optional<LabModelSelection> selection
        = m_deps.preferences ? m_deps.preferences->clientSelection(AILab::WorkPersonal) : std::nullopt;
    // Without preferences there is no selection either, so this return also protects the
    // dereference of m_deps.preferences in the budget check below.
    if (!selection) {
        setStatus(QString::fromUtf8(kNoKey));
        finish();
        return;
    }
    if (!AIBudgetPrecheck::allow(AILab::WorkPersonal, m_deps.usageLedger, *m_deps.preferences)) {
        setStatus(QString::fromUtf8(AIBudgetPrecheck::kBudgetReachedMessage));
        finish();
        return;
    }
    QList<RecentComposeThread> batch;
    for (const RecentComposeThread &thread : candidates) {
        // The cap limits the people accepted, not the candidates examined. With a cap of 2 and
        // four one-to-one candidates of which the first is already sorted, the second and third
        // are sent. A cap of 0 gives an empty batch.
        if (batch.size() >= cap)
            break;
        if (!WorkPersonalAIFirstPass::isOneToOne(thread))
            continue;
        if (!isUnsorted(WorkPersonalKeys::personKey(thread.platform, thread.handle)))
            continue;
        batch.append(thread);
    }
    if (batch.isEmpty()) {
        setStatus(QString::fromUtf8(kNothingToRefine));
        finish();
        return;
    }
    setStatus(QString::fromUtf8(kRefining));

    // Everything the job needs is copied here, because it runs while the main thread may change or
    // destroy the store. The recorder is copied as a bare pointer, so the ledger has to outlive
    // the job.
    QPointer<WorkPersonalStore> self(this);
    const QString description = m_doc.workDescription;
    const LLMVendorHosts hosts = m_deps.hosts;
    AIUsageRecording *recorder = m_deps.usageLedger;
    const LabModelSelection chosen = *selection;
    auto job = [self, batch, contextLoader, description, hosts, recorder, chosen, done] {
        PassOutcome outcome;
        nlohmann::json people = nlohmann::json::array();
        for (const RecentComposeThread &thread : batch) {
            const QString key = WorkPersonalKeys::personKey(thread.platform, thread.handle);
            outcome.batchKeys.insert(key);
            const QList<ContextMessage> messages = contextLoader ? contextLoader(thread) : QList<ContextMessage>();
            people.push_back(WorkPersonalAIFirstPass::personObject(key, thread, messages));
        }
        outcome.people = int(batch.size());
        const QString prompt = WorkPersonalAIFirstPass::prompt(people, description);
        WorkPersonalClassifier::Reply reply
            = WorkPersonalClassifier::request(prompt, chosen, recorder, QUuid::createUuid(), hosts);
        if (auto *error = std::get_if<WorkPersonalClassifierError>(&reply))
            outcome.decisions = *error;
        else
            outcome.decisions = WorkPersonalClassifier::parsePeople(std::get<QString>(reply));
        // Back through the application object, which outlives the store: the store may go on the
        // main thread at any moment, so its guard is read only there.
        PoolJob::toMainThread([self, outcome, done] {
            // When the store is gone the result is dropped and done is not called.
            if (!self)
                return;
            // Merged before done runs, so the callback sees the new labels and the final status.
            self->finishPass(outcome);
            if (done)
                done();
        });
    };
    if (m_deps.runInBackground)
        m_deps.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

// Merges the reply on the main thread. An error only changes the status and leaves labels,
// suggestions and the file as they were.
void WorkPersonalStore::finishPass(const PassOutcome &outcome)
{
    if (const auto *error = std::get_if<WorkPersonalClassifierError>(&outcome.decisions)) {
        setStatus(error->statusText());
        return;
    }
    const auto &decisions = std::get<QList<WorkPersonalAIFirstPass::PersonDecision>>(outcome.decisions);
    const WorkPersonalAIFirstPass::Partition split = WorkPersonalAIFirstPass::partition(decisions);
    const QString stamp = nowText();
    bool labelsChanged = false;
    bool suggestionsChanged = false;
    // Only people still unsorted now: a label the user set while the model was thinking stays.
    for (const auto &decision : split.apply) {
        // The key check drops people the model names without having been asked about them.
        if (!outcome.batchKeys.contains(decision.personKey) || !isUnsorted(decision.personKey))
            continue;
        m_doc.personLabels.insert(
            decision.personKey, WorkPersonalPersonLabel { decision.label, stamp, QString::fromLatin1(kSourceAI) });
        labelsChanged = true;
    }
    // Runs after the labels are stored, so someone who has just received a label does not get a
    // suggestion as well.
    for (const auto &decision : split.suggest) {
        if (!outcome.batchKeys.contains(decision.personKey) || !isUnsorted(decision.personKey))
            continue;
        m_doc.aiSuggestions.insert(decision.personKey,
            WorkPersonalAISuggestion { decision.label, decision.confidence, decision.reason, stamp });
        suggestionsChanged = true;
    }
    // Signalled once after both loops, so slots see the finished merge and not one update per
    // person.
    if (labelsChanged)
        emit personLabelsChanged();
    if (suggestionsChanged)
        emit aiSuggestionsChanged();
    persist();
    setStatus(QStringLiteral("AI sorted %1 of %2; %3 left for you.")
                  .arg(split.apply.size())
                  .arg(outcome.people)
                  .arg(split.suggest.size()));
}

} // namespace zarvo
