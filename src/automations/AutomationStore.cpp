/*
 * Keeps the list of automations in memory in step with a JSON file that other processes also
 * write. A change first re-reads the file if its signature moved, then finds the record by id,
 * edits it and ends in sortAndPersist, which sorts, notifies listeners and rewrites the file.
 * Loading replaces the list as a whole, and an unreadable file leaves it empty with a reason that
 * persist acts on before writing. Approval is held as a tag on the record, minted again when an
 * approved record is changed through create, update, approve or setEnabled.
 */
#include "automations/AutomationStore.h"

#include "automations/AutomationApproval.h"
#include "automations/AutomationFile.h"
#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/CorruptFile.h"
#include "core/RegularFile.h"
#include "drafts/ApprovalAuthenticator.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <limits>
#include <cerrno>
#include <sys/stat.h>

namespace zarvo {

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

std::optional<QString> trimmedOrNone(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The parsed due time, or the far future after every real date.
qint64 dueKey(const MessageAutomation &automation)
{
    // A due time that does not parse sorts last instead of failing the sort.
    if (const auto due = MessageAutomation::parseISO(automation.nextRunAt))
        return due->toMSecsSinceEpoch();
    return std::numeric_limits<qint64>::max();
}

QList<qint64> asList(const QList<int> &days)
{
    QList<qint64> out;
    for (const int day : days)
        out.append(day);
    return out;
}

} // namespace

AutomationStore::AutomationStore(
    Scheduler &scheduler, ApprovalAuthenticator &approvals, std::optional<QString> filePath, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_approvals(approvals)
    , m_filePath(filePath ? *filePath : AppStoragePaths::orrinDataFolder() + QStringLiteral("/automations.json"))
    , m_calendar([] { return LocalCalendar::current(); })
{
    // The first load runs before the timer exists, so the first periodic check already has a
    // signature to compare with.
    load();
    m_reloadTimer = m_scheduler.scheduleRepeating(kReloadIntervalMs, this, [this] { checkForChanges(); });
}

AutomationStore::~AutomationStore()
{
    // The timer's callback captures this, so it must not outlive the store.
    m_scheduler.cancel(m_reloadTimer);
}

std::optional<QString> AutomationStore::signatureOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Nanoseconds are padded to nine digits, so 5 s and 42 ns reads 5.000000042 and cannot be
    // confused with 5.42.
    const QString mtime = QStringLiteral("%1.%2")
                              .arg(qint64(info.st_mtim.tv_sec))
                              .arg(qint64(info.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3").arg(mtime).arg(qint64(info.st_size)).arg(quint64(info.st_ino));
}

std::optional<MessageAutomation> AutomationStore::automation(const QString &id) const
{
    const int index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_automations.at(index);
}

void AutomationStore::load()
{
    // The signature is taken before the bytes are read. A write that lands in between then leaves
    // an older signature stored, and the next check reloads; taken afterwards, it would hide that
    // write.
    const std::optional<QString> signature = signatureOf(m_filePath);
    // No file means an empty list and no error. A symbolic link whose target cannot be reached is
    // not treated as missing: it goes on to the read below, so a failure there is reported.
    if (!signature && !QFileInfo(m_filePath).isSymLink()) {
        m_automations.clear();
        m_fileSignature.reset();
        m_unreadableReason.reset();
        publish();
        setLastError(std::nullopt);
        return;
    }
    const RegularFile::ReadResult read = RegularFile::read(m_filePath, kMaxFileBytes);
    AutomationFile::DecodeResult decoded;
    if (read)
        decoded = AutomationFile::decode(*read.bytes);
    else
        decoded.error = read.error ? read.error->message : QStringLiteral("The automations file could not be read.");
    // Stored even when decoding failed, so the periodic check does not read the same bad file
    // again until it changes.
    m_fileSignature = signature;
    if (!decoded) {
        m_automations.clear();
        m_unreadableReason = decoded.error;
        publish();
        setLastError(decoded.error);
        return;
    }
    QList<MessageAutomation> list = *decoded.automations;
    // Orders by due time alone; the grouping of enabled before paused is applied by sortAndPersist
    // on the next change.
    std::stable_sort(list.begin(), list.end(),
        [](const MessageAutomation &a, const MessageAutomation &b) { return dueKey(a) < dueKey(b); });
    m_automations = std::move(list);
    m_unreadableReason.reset();
    publish();
    setLastError(std::nullopt);
}

void AutomationStore::checkForChanges()
{
    // Two absent signatures compare equal, so a file that is still missing causes no reload.
    if (signatureOf(m_filePath) != m_fileSignature)
        load();
}

void AutomationStore::syncWithFile()
{
    checkForChanges();
}

int AutomationStore::indexOf(const QString &id) const
{
    for (int i = 0; i < m_automations.size(); ++i) {
        if (m_automations.at(i).id == id)
            return i;
    }
    return -1;
}

QString AutomationStore::now() const
{
    return MessageAutomation::formatISO(m_scheduler.now());
}

int AutomationStore::weekdayOf(const QDateTime &when) const
{
    // The calendar is fetched on each call, so a provider that returns the current settings has
    // its changes picked up.
    return m_calendar().weekday(when);
}

// Validates before touching the file, so a rejected request changes nothing. The returned record
// says the list was changed; a failed write shows up in lastError, not in the result.
AutomationStore::CreateResult AutomationStore::create(const NewAutomation &request)
{
    const QString handle = request.toHandle.trimmed();
    const QString body = request.body.trimmed();
    if (handle.isEmpty())
        return AutomationStoreError::emptyRecipient;
    if (body.isEmpty())
        return AutomationStoreError::emptyBody;
    syncWithFile();

    MessageAutomation a;
    a.id = newId();
    a.title = request.title.trimmed();
    a.platform = request.platform;
    a.toHandle = handle;
    a.toHandleName = trimmedOrNone(request.toHandleName);
    a.body = body;
    a.cadence = request.cadence;
    a.nextRunAt = MessageAutomation::formatISO(request.nextRunAt);
    // The first due date becomes the anchor from which nextWeeklyRun counts its weeks.
    a.recurrenceAnchorAt = a.nextRunAt;
    a.recurrenceInterval = MessageAutomation::effectiveInterval(request.recurrenceInterval, request.cadence);
    // Weekly cadences need at least one weekday; without a given list, the weekday of the first
    // run is used.
    if (isWeekly(request.cadence)) {
        const QList<qint64> given = request.weekdays ? *request.weekdays : QList<qint64> { weekdayOf(request.nextRunAt) };
        a.weekdays = asList(MessageAutomation::normalizeWeekdays(given));
    }
    a.isEnabled = request.isEnabled;
    a.createdAt = a.updatedAt = now();
    a.approvalStatus = AutomationApprovalStatus::approved;
    // Minted once the fields are filled in, because the tag covers the record's state, including
    // isEnabled.
    AutomationApproval::mint(a, m_approvals);
    m_automations.append(a);
    sortAndPersist();
    return a;
}

AutomationStore::Status AutomationStore::update(const MessageAutomation &edited)
{
    syncWithFile();
    // The lookup must follow the sync: a reload replaces and reorders the list, so an earlier
    // index could point at another record.
    const int index = indexOf(edited.id);
    if (index < 0)
        return AutomationStoreError::notFound;
    // Judged on the stored record, not on the caller's copy, and before that record is
    // overwritten. The caller therefore cannot gain an approval by passing one in.
    const bool wasAuthentic = isAuthenticallyApproved(m_automations.at(index));

    MessageAutomation a = edited;
    a.title = edited.title.trimmed();
    a.toHandle = edited.toHandle.trimmed();
    a.body = edited.body.trimmed();
    a.toHandleName = trimmedOrNone(edited.toHandleName);
    a.proposedBy = trimmedOrNone(edited.proposedBy);
    a.recurrenceInterval = edited.effectiveInterval();
    if (isWeekly(edited.cadence)) {
        QList<int> days = edited.normalizedWeekdays();
        // With no usable weekday left, the day of the due time is taken, or today's if that time
        // does not parse.
        if (days.isEmpty()) {
            const auto due = MessageAutomation::parseISO(edited.nextRunAt);
            days = { weekdayOf(due ? *due : m_scheduler.now()) };
        }
        a.weekdays = asList(days);
    } else {
        a.weekdays.reset();
    }
    a.recurrenceAnchorAt = edited.recurrenceAnchorAt ? edited.recurrenceAnchorAt : edited.nextRunAt;
    // These checks run on the trimmed working copy, so text of spaces only is refused and the
    // stored record stays as it was.
    if (a.toHandle.isEmpty())
        return AutomationStoreError::emptyRecipient;
    if (a.body.isEmpty())
        return AutomationStoreError::emptyBody;
    a.updatedAt = now();
    if (edited.approvalStatus == AutomationApprovalStatus::approved) {
        // An edit keeps an approval the user holds; it never grants one that was lost.
        if (wasAuthentic)
            AutomationApproval::mint(a, m_approvals);
    } else {
        // Any status other than approved drops the tag, so setting the status back later does not
        // revive the old approval.
        a.approvalTag.reset();
    }
    m_automations[index] = a;
    sortAndPersist();
    return std::nullopt;
}

// Approving also switches the automation on and clears its failure note. The tag is minted after
// isEnabled is set, since it covers that value.
AutomationStore::Status AutomationStore::approve(const QString &id)
{
    syncWithFile();
    const int index = indexOf(id);
    if (index < 0)
        return AutomationStoreError::notFound;
    // This reference is for use before sortAndPersist only; sorting moves the records, after which
    // it may name a different one.
    MessageAutomation &a = m_automations[index];
    a.approvalStatus = AutomationApprovalStatus::approved;
    a.isEnabled = true;
    a.updatedAt = now();
    a.failureNote.reset();
    AutomationApproval::mint(a, m_approvals);
    sortAndPersist();
    return std::nullopt;
}

AutomationStore::Status AutomationStore::setEnabled(const QString &id, bool enabled)
{
    syncWithFile();
    const int index = indexOf(id);
    if (index < 0)
        return AutomationStoreError::notFound;
    MessageAutomation &a = m_automations[index];
    // Must be read before isEnabled changes: the old tag covers the old value, so a check made
    // afterwards would fail and the approval would be lost.
    const bool wasAuthentic = isAuthenticallyApproved(a);
    a.isEnabled = enabled;
    a.updatedAt = now();
    a.failureNote.reset();
    // The enabled state is covered by the tag: a held approval follows the user's switch.
    if (wasAuthentic)
        AutomationApproval::mint(a, m_approvals);
    sortAndPersist();
    return std::nullopt;
}

AutomationStore::Status AutomationStore::deleteAutomation(const QString &id)
{
    syncWithFile();
    const int index = indexOf(id);
    if (index < 0)
        return AutomationStoreError::notFound;
    m_automations.removeAt(index);
    sortAndPersist();
    return std::nullopt;
}

// Moves the automation on to the next due date, which the caller has worked out, and logs the run.
// Reporting the same draft twice refreshes the dates but adds no second history entry.
AutomationStore::Status AutomationStore::recordGenerated(const QString &id, const QString &draftID,
    const QDateTime &generatedAt, const QDateTime &dueAt, const QDateTime &nextRunAt)
{
    syncWithFile();
    const int index = indexOf(id);
    if (index < 0)
        return AutomationStoreError::notFound;
    MessageAutomation &a = m_automations[index];
    a.lastGeneratedAt = MessageAutomation::formatISO(generatedAt);
    a.lastGeneratedDraftID = draftID;
    a.nextRunAt = MessageAutomation::formatISO(nextRunAt);
    a.updatedAt = *a.lastGeneratedAt;
    QList<AutomationRunRecord> runs = a.runHistory.value_or(QList<AutomationRunRecord> {});
    const bool known = std::any_of(
        runs.begin(), runs.end(), [&](const AutomationRunRecord &run) { return run.draftID == draftID; });
    if (!known) {
        // Newest first, so cutting the list to its limit drops the oldest run.
        runs.prepend({ newId(), draftID, *a.lastGeneratedAt, MessageAutomation::formatISO(dueAt) });
        if (runs.size() > MessageAutomation::kMaxRunHistory)
            runs.resize(MessageAutomation::kMaxRunHistory);
    }
    a.runHistory = runs;
    a.failureNote.reset();
    sortAndPersist();
    return std::nullopt;
}

AutomationStore::Status AutomationStore::recordFailure(const QString &id, const QString &note)
{
    syncWithFile();
    const int index = indexOf(id);
    if (index < 0)
        return AutomationStoreError::notFound;
    MessageAutomation &a = m_automations[index];
    // A failure that repeats with the same note returns here, without rewriting the file or moving
    // updatedAt.
    if (a.failureNote == note)
        return std::nullopt;
    a.failureNote = note;
    a.updatedAt = now();
    sortAndPersist();
    return std::nullopt;
}

int AutomationStore::enabledCount() const
{
    return int(std::count_if(m_automations.begin(), m_automations.end(), [](const MessageAutomation &a) {
        return a.isEnabled && a.approvalStatus == AutomationApprovalStatus::approved;
    }));
}

int AutomationStore::pendingApprovalCount() const
{
    return int(std::count_if(m_automations.begin(), m_automations.end(),
        [this](const MessageAutomation &a) { return !isAuthenticallyApproved(a); }));
}

bool AutomationStore::isAuthenticallyApproved(const MessageAutomation &automation) const
{
    return AutomationApproval::isAuthenticallyApproved(automation, m_approvals);
}

void AutomationStore::sortAndPersist()
{
    // Any enabled automation precedes any paused one, even when the paused one is due earlier;
    // equal due times keep their previous order.
    std::stable_sort(m_automations.begin(), m_automations.end(),
        [](const MessageAutomation &a, const MessageAutomation &b) {
            if (a.isEnabled != b.isEnabled)
                return a.isEnabled;
            return dueKey(a) < dueKey(b);
        });
    // Listeners see the new list before the write is tried, and a write failure leaves that list
    // in memory, with the error following through lastError.
    publish();
    persist();
}

void AutomationStore::persist()
{
    std::optional<QString> kept;
    if (m_unreadableReason) {
        // What could not be read is kept beside, never written over.
        const auto moved = CorruptFile::moveAside(m_filePath, m_scheduler.now());
        // If the move failed but something is still at the path, nothing is written. The reason
        // stays set, so the next change tries the move again. If the path is empty by now, there
        // is nothing to keep and the write goes ahead.
        if (!moved && (signatureOf(m_filePath) || QFileInfo(m_filePath).isSymLink())) {
            setLastError(QStringLiteral("The automations file could not be read (%1) and could not be moved aside, "
                                        "so nothing was saved.")
                             .arg(*m_unreadableReason));
            return;
        }
        if (moved) {
            kept = QStringLiteral("The automations file could not be read (%1); it was kept as %2.")
                       .arg(*m_unreadableReason, QFileInfo(*moved).fileName());
        }
        // Cleared once the old file is out of the way; otherwise the next save would move the
        // newly written file aside too.
        m_unreadableReason.reset();
    }
    const FileWriteResult written = AtomicFile::writeAtomically(m_filePath, AutomationFile::encode(m_automations));
    if (!written) {
        // The old file has been moved and no new one replaced it. Clearing the signature makes it
        // match the missing file, so the periodic check does not reload and empty the list.
        if (kept)
            m_fileSignature.reset();
        setLastError(kept ? *kept + QLatin1Char(' ') + written.error : written.error);
        return;
    }
    // Records the store's own write, so the next check does not take it for a change by another
    // process.
    m_fileSignature = signatureOf(m_filePath);
    // After an ordinary save this clears any earlier error; after a move it still tells the user
    // where the unreadable file went.
    setLastError(kept);
}

void AutomationStore::publish()
{
    emit automationsChanged();
    // Both counts are computed from the list, so they are announced whenever the list is.
    emit countsChanged();
}

void AutomationStore::setLastError(std::optional<QString> error)
{
    // An unchanged error emits nothing, so repeated reloads with the same outcome do not notify
    // again.
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

} // namespace zarvo
