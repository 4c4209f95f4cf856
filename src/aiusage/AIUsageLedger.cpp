/*
 * Keeps the usage events and budget in memory and mirrors them to one JSON file. Construction
 * loads the file, or moves an unusable one aside and starts empty. Each change then edits the
 * database, emits databaseChanged and calls persist(), which hands a snapshot to the writer
 * thread. Finished writes come back through applyWriteResult(), which alone turns their outcome
 * into lastError. Old events are pruned only when a new one is recorded, not on load or on a
 * budget change.
 */
#include "aiusage/AIUsageLedger.h"

#include "aiusage/LocalMonth.h"
#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/JsonReader.h"
#include "core/PoolJob.h"
#include "core/SystemClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QUuid>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>

namespace zarvo {

namespace {

QString refusalText(const QString &path)
{
    return QStringLiteral("Refused to read %1 (not a regular file).").arg(QFileInfo(path).fileName());
}

// Renames without ever replacing what is at the target; a link is moved as the link.
bool renameNoReplace(const QString &from, const QString &to)
{
    // RENAME_NOREPLACE makes the kernel check and rename in one step, so a target created after an
    // earlier pathExists() makes the call fail instead of being overwritten.
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0;
}

// lstat does not follow links, so a dangling link counts as present. Any lstat failure counts as
// absent.
bool pathExists(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

AIUsageLedger::AIUsageLedger()
    : AIUsageLedger(Options {})
{
}

// A clock passed in is borrowed and must outlive the ledger. An invalid time zone falls back to
// UTC.
AIUsageLedger::AIUsageLedger(Options options, QObject *parent)
    : QObject(parent)
    , m_filePath(options.filePath.value_or(defaultFilePath()))
    , m_clock(options.clock)
    , m_timeZone(options.timeZone.isValid() ? options.timeZone : QTimeZone::utc())
{
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    // The callback carries no result itself; applyWriteResult() asks the writer for the latest one
    // on the ledger's own thread, so members are not touched from the writer's thread.
    m_writer = std::make_unique<OrderedWriter>([this](std::uint64_t) {
        // The writer's thread is joined before the ledger goes (the destructor resets it first).
        PoolJob::toThreadOf(this, [this] { applyWriteResult(); });
    });
    // Must follow the clock setup, because moving a bad file aside stamps its name with now().
    // Nothing can be connected to lastErrorChanged yet, so an error from loading has to be read
    // from lastError() after construction.
    load();
}

AIUsageLedger::~AIUsageLedger()
{
    // Runs the write still waiting; results posted from here on die with the object.
    m_writer.reset();
}

QString AIUsageLedger::defaultFilePath()
{
    return AppStoragePaths::orrinDataFolder() + QStringLiteral("/ai-usage.json");
}

QDateTime AIUsageLedger::now() const
{
    return m_clock->now();
}

void AIUsageLedger::load()
{
    // A first run has no file: the ledger stays empty and reports no error.
    if (!pathExists(m_filePath))
        return;

    JsonCaps caps;
    caps.maxBytes = kMaxFileBytes;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(m_filePath, caps);
    if (read.value) {
        m_database = AIUsageDatabase::fromJson(*read.value);
        return;
    }

    const JsonReadError &error = *read.error;
    // The file can vanish between the check above and the read; that is treated like a first run.
    if (error.kind == JsonReadErrorKind::NotFound)
        return;
    if (!error.isContentError()) {
        // A link, a folder, something unreadable: never followed, never replaced. It is moved
        // aside so the next write does not go through it or over it.
        const std::optional<QString> saved = quarantineFile(now());
        if (saved) {
            setLastError(QStringLiteral("%1 It was saved as %2 and a fresh one was started.")
                             .arg(refusalText(m_filePath), QFileInfo(*saved).fileName()));
        } else {
            setLastError(refusalText(m_filePath));
        }
        return;
    }

    // What remains is a file that was read but whose content was rejected. The ledger starts empty
    // whether or not the move succeeds; the outcome only changes the message.
    const std::optional<QString> saved = quarantineFile(now());
    if (saved) {
        qWarning("[ai-usage] failed to load %s (%s); moved corrupt file to %s", qPrintable(m_filePath),
            qPrintable(error.message), qPrintable(QFileInfo(*saved).fileName()));
        setLastError(QStringLiteral("Couldn't read your AI usage log (%1). The old file was saved as %2 and a "
                                    "fresh one was started.")
                         .arg(error.message, QFileInfo(*saved).fileName()));
    } else {
        qWarning("[ai-usage] failed to load %s (%s); could not move corrupt file aside", qPrintable(m_filePath),
            qPrintable(error.message));
        setLastError(error.message);
    }
}

// Gives the new path, or none when the rename fails and the file stays where it was. At 09:15:00
// UTC on 1 March 2026, ai-usage.json becomes ai-usage.json.corrupt-20260301T091500.
std::optional<QString> AIUsageLedger::quarantineFile(const QDateTime &now)
{
    const QString stamp = QLocale::c().toString(now.toUTC(), QStringLiteral("yyyyMMdd'T'HHmmss"));
    QString target = m_filePath + QStringLiteral(".corrupt-") + stamp;
    if (pathExists(target)) {
        // A second file set aside within the same second gets eight random hex digits, so both are
        // kept.
        const QString salt = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().left(8);
        target = m_filePath + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + salt;
    }
    if (!renameNoReplace(m_filePath, target))
        return std::nullopt;
    return target;
}

void AIUsageLedger::setLastError(std::optional<QString> error)
{
    // Listeners are told only of real changes; repeated successful writes would otherwise emit
    // every time.
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

void AIUsageLedger::record(const AIUsageEvent &event)
{
    // Appended before pruning, so the new event is held to the same age and count limits: one with
    // an unreadable time stamp is dropped at once.
    m_database.events.append(event);
    pruneEvents(now());
    emit databaseChanged();
    persist();
}

void AIUsageLedger::pruneEvents(const QDateTime &now)
{
    // Months begin in the user's time zone. On 10 April the cutoff is the start of 1 March there,
    // so last month stays complete for comparison.
    const qint64 cutoff = LocalMonth::previousStart(now, m_timeZone).toMSecsSinceEpoch();
    QList<AIUsageEvent> kept;
    kept.reserve(m_database.events.size());
    for (const AIUsageEvent &event : std::as_const(m_database.events)) {
        const std::optional<QDateTime> date = event.date();
        if (date && date->toMSecsSinceEpoch() >= cutoff)
            kept.append(event);
    }
    // Up to the limit the events keep their order. The 5001st triggers a sort and drops the oldest
    // by time stamp, not by position; from then on the list is newest first, with later events
    // appended at the end until the next trim.
    if (kept.size() > kMaxEvents) {
        sortNewestFirst(kept);
        kept.resize(kMaxEvents);
    }
    m_database.events = std::move(kept);
}

void AIUsageLedger::sortNewestFirst(QList<AIUsageEvent> &events)
{
    // Decorate once: parsing the time stamp inside the comparator would parse each event
    // log(n) times.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(events.size()));
    for (qsizetype i = 0; i < events.size(); ++i) {
        const std::optional<QDateTime> date = events[i].date();
        // The smallest possible key puts unreadable time stamps behind all dated events.
        keys.emplace_back(date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i);
    }
    // Stability keeps events with equal time stamps in the order they had in the list.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<AIUsageEvent> sorted;
    sorted.reserve(events.size());
    // Each index occurs exactly once in keys, so no event is read after it has been moved from.
    for (const auto &key : keys)
        sorted.append(std::move(events[key.second]));
    events = std::move(sorted);
}

QList<AIUsageEvent> AIUsageLedger::eventsNewestFirst() const
{
    // Sorts a copy, leaving the stored order alone.
    QList<AIUsageEvent> events = m_database.events;
    sortNewestFirst(events);
    return events;
}

void AIUsageLedger::persist()
{
    // Whatever version was loaded, the file is written back with the current one.
    m_database.schemaVersion = AIUsageDatabase::kCurrentSchemaVersion;
    // A copy of the lists shares their data until the next change here: cheap on this thread.
    m_writer->submit([snapshot = m_database, path = m_filePath] {
        return AtomicFile::writeJsonAtomically(path, snapshot.toJson());
    });
}

void AIUsageLedger::flush()
{
    m_writer->flush();
    // Applies the result directly instead of waiting for the event loop. The call posted for the
    // same write later finds it already applied and does nothing.
    applyWriteResult();
}

void AIUsageLedger::applyWriteResult()
{
    const std::optional<OrderedWriter::Finished> latest = m_writer->latestResult();
    // Keeps results in order and applies each once: if writes 4 and 5 both finish before the first
    // posted call runs, that call applies 5 and the second returns here.
    if (!latest || latest->sequence <= m_appliedWrite)
        return;
    m_appliedWrite = latest->sequence;
    // A successful write clears any earlier message, including one left by load().
    if (latest->result)
        setLastError(std::nullopt);
    else
        setLastError(latest->result.error);
}

void AIUsageLedger::setMonthlyCap(std::optional<double> capUSD)
{
    std::optional<double> cap = capUSD;
    if (cap) {
        if (std::isinf(*cap) && *cap > 0)
            return; // no finite cap to store; the file could not keep it
        // Written as a negation so that NaN, which fails every comparison, also becomes 0.
        if (!(*cap >= 0))
            cap = 0.0;
    }
    // Compared after the cleanup above: NaN never equals itself, so a raw NaN would count as a
    // change on every call.
    if (cap == m_database.budget.monthlyCapUSD)
        return;
    m_database.budget.monthlyCapUSD = cap;
    emit databaseChanged();
    persist();
}

void AIUsageLedger::setEnforce(bool enforce)
{
    if (m_database.budget.enforce == enforce)
        return;
    m_database.budget.enforce = enforce;
    emit databaseChanged();
    persist();
}

void AIUsageLedger::clearHistory()
{
    if (m_database.events.isEmpty())
        return;
    m_database.events.clear();
    emit databaseChanged();
    persist();
}

} // namespace zarvo
