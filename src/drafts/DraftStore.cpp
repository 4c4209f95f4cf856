/*
 * Keeps staged drafts as one JSON file per draft in an iMessage and a WhatsApp folder, and
 * publishes them as a single list, newest first. Folder changes and a repeating sweep start loads
 * on a pool; each load reads the folders, reuses the records that did not change and hands its
 * list to the main thread, where a generation counter drops it if something newer has begun. A
 * change to an existing draft takes that draft's lock, reads the file again, writes the whole
 * file, then patches the published list and starts another load to bring it in line with the disk.
 * An approved schedule carries a tag computed from the draft's content, so edits have to mint it
 * again after the last field is set.
 */
#include "drafts/DraftStore.h"

#include "analytics/AnalyticsClient.h"
#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/HeapPolicy.h"
#include "core/IsoDate.h"
#include "core/JsonReader.h"
#include "core/PoolJob.h"
#include "core/RealFolder.h"
#include "core/UniqueFd.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DeliveryRecordAuthenticator.h"
#include "imessage/IMessageGroupTargetPolicy.h"
#include "platform/ProcessInspector.h"

#include <QHash>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

QString systemSentence(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The names in a folder in listing order, hidden ones (a leading ".") left out; none with the
// system's reason when the folder cannot be listed.
std::optional<QStringList> listFolder(const QString &dir, QString *reason)
{
    const QByteArray native = QFile::encodeName(dir);
    // O_NOFOLLOW makes the open fail when the folder itself is a symbolic link, so a link put in
    // its place is reported as unreadable instead of being listed. It covers only the last part of
    // the path.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *reason = systemSentence(errno);
        return std::nullopt;
    }
    // On success the directory stream owns the descriptor and closedir() closes it. On failure the
    // descriptor still belongs to this function, and the reason is taken from errno before close()
    // can change it.
    DIR *handle = ::fdopendir(fd);
    if (!handle) {
        *reason = systemSentence(errno);
        ::close(fd);
        return std::nullopt;
    }
    QStringList names;
    // readdir() returns null both at the end of the folder and on an error, and only errno tells
    // them apart. It is therefore cleared before the first call and again after each entry, since
    // decoding or storing a name may have set it.
    errno = 0;
    while (const dirent *entry = ::readdir(handle)) {
        if (entry->d_name[0] != '.')
            names.append(QFile::decodeName(entry->d_name));
        errno = 0;
    }
    // Copied before closedir(), which may overwrite errno. A listing that broke off half way is
    // reported as a failure, so a partial list is never taken for the whole folder.
    const int failure = errno;
    ::closedir(handle);
    if (failure != 0) {
        *reason = systemSentence(failure);
        return std::nullopt;
    }
    return names;
}

// The size test wants at least one character before the extension: "a.json" has six characters and
// passes, while a bare ".json" has five and does not.
bool hasJsonExtension(const QString &name)
{
    // The extension is what follows the last "."; case matters.
    return name.endsWith(QLatin1String(".json")) && name.size() > 5;
}

// Accepts a hyphenated UUID without braces whose version digit is 1 to 5 and whose variant digit
// is 8, 9, a or b, in either case. The pattern ends in \z because "$" would also match just before
// a trailing line break.
bool isUuid(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}\\z"));
    return pattern.match(text).hasMatch();
}

// The same UUID form with an optional extension of 1 to 12 lower-case letters or digits: a UUID
// followed by ".jpeg" matches, one followed by ".JPG" or ".tar.gz" does not. Removal touches only
// names of this form.
bool isSnapshotFileName(QStringView text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]"
                       "{12}(\\.[a-z0-9]{1,12})?\\z"));
    return pattern.match(text).hasMatch();
}

// Opens a folder by name inside a folder that is already open, so renaming or swapping the
// parent's path afterwards cannot redirect the step. Returns -1 on failure, a link included;
// otherwise the caller owns the descriptor.
int openFolderAt(int parent, const char *name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

QString isoNow(const Clock &clock)
{
    return IsoDate::format(clock.now(), IsoDate::Precision::Milliseconds);
}

} // namespace

DraftStore::DraftStore(Scheduler &scheduler, ApprovalAuthenticator &approvals,
    const ProcessInspector &processes, std::optional<QString> homeOverride, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_approvals(approvals)
    , m_processes(processes)
{
    m_storageHome = homeOverride ? QDir::cleanPath(*homeOverride) : AppStoragePaths::storageRoot();
    m_imessageDir = imessageDraftFolder(m_storageHome);
    m_whatsappDir = whatsappDraftFolder(m_storageHome);

    (void)QDir().mkpath(m_imessageDir);
    QFileInfo whatsapp(m_whatsappDir);
    // The WhatsApp folder is not created here, only noticed. exists() is false for a link whose
    // target is gone, so the link test is needed as well: such a folder then counts as enabled,
    // and the load reports it instead of passing over it in silence.
    m_whatsappEnabled = whatsapp.exists() || whatsapp.isSymLink();

    m_refresh = std::make_unique<Debouncer>(m_scheduler, kWatchDebounceMs, [this] { startBackgroundLoad(); });
    connect(&m_watcher, &PathWatcher::changed, this, [this](const QString &) { scheduleWatchRefresh(); });

    // The watch goes up before the first load, so a file staged while that load is reading still
    // leads to another one. The first load and the repeating one are given a time and so sweep old
    // sent drafts; loads started by the watcher only read.
    startWatching();
    startBackgroundLoad(m_scheduler.now());
    m_sweepTimer = m_scheduler.scheduleRepeating(
        kSweepIntervalMs, this, [this] { startBackgroundLoad(m_scheduler.now()); });
}

DraftStore::~DraftStore()
{
    // Both the timer and the debouncer hold callbacks that use this object, so they are stopped
    // before its members go. A load still running works on its own copies and reaches the store
    // only through a guarded pointer.
    m_scheduler.cancel(m_sweepTimer);
    m_refresh.reset();
}

QString DraftStore::lockDir() const
{
    return SendLock::lockDirUnder(m_storageHome);
}

QString DraftStore::imessageDraftFolder(const QString &home)
{
    return home + QLatin1Char('/') + QLatin1String(AppStoragePaths::kOrrinFolder) + QStringLiteral("/drafts");
}

QString DraftStore::whatsappDraftFolder(const QString &home)
{
    return home + QLatin1Char('/') + QLatin1String(AppStoragePaths::kPeltaFolder) + QStringLiteral("/drafts");
}

// Listeners to draftsChanged see the new list while the error and notices are still those of the
// previous load; lastRefreshErrorChanged follows once these are replaced. The loaded flag turns
// true once, after everything else, so a listener to loadedChanged finds the list and its errors
// already in place.
void DraftStore::publish(DraftList drafts, std::optional<QString> error, QStringList notices)
{
    m_drafts = std::move(drafts);
    emit draftsChanged();
    m_lastRefreshError = std::move(error);
    m_lastRefreshNotices = std::move(notices);
    emit lastRefreshErrorChanged();
    if (!m_loaded) {
        m_loaded = true;
        emit loadedChanged();
    }
}

// Shows the list as just edited in memory without waiting for the disk, then starts a load whose
// result replaces it. The edit is thus a preview, and the files have the last word.
void DraftStore::publishFromMemory()
{
    // Whatever a load already under way read may predate this change.
    ++m_loadGeneration;
    emit draftsChanged();
    startBackgroundLoad();
}

void DraftStore::publishChanged(const Draft &changed)
{
    // Before the first load the list in memory is not the real one. Patching it would publish a
    // list holding this draft alone, so the load is left to bring the draft in along with the
    // others.
    if (!m_loaded) {
        startBackgroundLoad();
        return;
    }
    auto record = std::make_shared<const Draft>(changed);
    const auto same = [&](const Draft &d) { return d.id == changed.id; };
    // A draft already listed keeps its position and only its record is replaced. The record is
    // new, not modified in place, because the old one may be shared with a load under way or with
    // a view.
    if (auto it = std::find_if(m_drafts.begin(), m_drafts.end(), same); it != m_drafts.end()) {
        m_drafts.replace(it - m_drafts.begin(), std::move(record));
    } else {
        // Newest first; a new draft goes before the drafts it ties with, as the reload may
        // order it otherwise.
        const auto at = std::find_if(m_drafts.begin(), m_drafts.end(),
            [&](const Draft &d) { return !(d.staged_at > changed.staged_at); });
        m_drafts.insert(at - m_drafts.begin(), std::move(record));
    }
    publishFromMemory();
}

void DraftStore::publishRemoved(const QString &id)
{
    // As in publishChanged, nothing is patched before the first load. The file is gone by the time
    // this is called, so the load will not find the draft.
    if (!m_loaded) {
        startBackgroundLoad();
        return;
    }
    m_drafts.removeIf([&](const Draft &d) { return d.id == id; });
    publishFromMemory();
}

// Reads the folders on the calling thread and publishes before it returns, so it blocks for as
// long as the disk takes. The other loads go through startBackgroundLoad().
void DraftStore::reload()
{
    // A background load started before this one is older; its result must not win.
    ++m_loadGeneration;
    LoadResult result = loadDraftDirs(m_imessageDir, m_whatsappDir, m_whatsappEnabled);
    publish(keepUnchanged(std::move(result.drafts), m_drafts), std::move(result.error),
        std::move(result.notices));
    // The copies read again and let go leave free pages behind; they go back off the GUI thread.
    PoolJob::start(&m_loads, [] { HeapPolicy::returnFreedMemory(); });
}

// Waits for the pool's work only. The finished list is published in a separate step on the main
// thread, so a true result does not mean that the list has changed yet.
bool DraftStore::waitForBackgroundLoads(int msecs)
{
    return m_loads.waitForDone(msecs);
}

void DraftStore::startWatching()
{
    m_watcher.addPath(m_imessageDir);
    if (m_whatsappEnabled) {
        m_watcher.addPath(m_whatsappDir);
        m_whatsappWatched = true;
    }
}

void DraftStore::scheduleWatchRefresh()
{
    m_refresh->trigger();
}

void DraftStore::refresh()
{
    startBackgroundLoad();
}

// Takes a new generation number and copies what the worker needs, so that the worker never reads
// members the main thread may be changing. Call it on the thread that owns the store. If load 4
// ends after load 5 was started, the counter reads 5, 4 does not match and its list is dropped.
// With a sweep time given, old sent drafts are removed first.
void DraftStore::startBackgroundLoad(std::optional<QDateTime> sweepAt)
{
    const quint64 generation = ++m_loadGeneration;
    const QString imessageDir = m_imessageDir;
    const QString whatsappDir = m_whatsappDir;
    const QString storageHome = m_storageHome;
    const bool whatsappEnabled = m_whatsappEnabled;
    // The list published now: drafts read again unchanged are handed on as these same records,
    // so the views that compare them find them shared and nothing is kept twice.
    const DraftList previous = m_drafts;
    // The store can be destroyed while a load runs. The pointer then turns null, and it is tested
    // only in the step on the main thread, where the store cannot vanish between the test and the
    // use.
    QPointer<DraftStore> guard(this);
    PoolJob::start(&m_loads, [=] {
        // The sweep runs before the read so that drafts it removes are already missing from the
        // list this same load publishes.
        if (sweepAt)
            (void)sweepFolder(imessageDir, storageHome, *sweepAt);
        LoadResult result = loadDraftDirs(imessageDir, whatsappDir, whatsappEnabled);
        DraftList drafts = keepUnchanged(std::move(result.drafts), previous);
        // Every draft was decoded again and most copies were just let go.
        HeapPolicy::returnFreedMemory();
        PoolJob::toMainThread(
            [guard, generation, drafts = std::move(drafts), error = std::move(result.error),
                notices = std::move(result.notices)]() mutable {
                if (guard && guard->m_loadGeneration == generation) {
                    guard->publish(std::move(drafts), std::move(error), std::move(notices));
                    return;
                }
                // A later load replaces this one. Its records (all of them for a first load)
                // are let go off the GUI thread, and their pages handed back.
                PoolJob::start(guard ? &guard->m_loads : nullptr, [stale = std::move(drafts)]() mutable {
                    stale = DraftList();
                    HeapPolicy::returnFreedMemory();
                });
            });
    });
}

// Order and membership come from the fresh load; the previous list only lends its records. With A
// and B published and B, a changed A and a new C loaded, the result is B's old record followed by
// new records for A and C. A draft missing from the load drops out.
DraftList DraftStore::keepUnchanged(QList<Draft> loaded, const DraftList &previous)
{
    // Maps an id to its place in the previous list. If both folders hold a draft with one id, the
    // later place wins; the other draft then fails the comparison unless it is equal, and simply
    // gets a new record.
    QHash<QString, qsizetype> byId;
    byId.reserve(previous.size());
    for (qsizetype i = 0; i < previous.size(); ++i)
        byId.insert(previous.at(i).id, i);
    QList<DraftList::Record> records;
    records.reserve(loaded.size());
    for (Draft &draft : loaded) {
        const qsizetype at = byId.value(draft.id, -1);
        if (at >= 0 && previous.at(at) == draft)
            records.append(previous.record(at));
        else
            records.append(std::make_shared<const Draft>(std::move(draft)));
    }
    return DraftList::ofRecords(std::move(records));
}

// Ids become file names, so neither "." nor "/" is accepted and an id such as "../x" cannot lead
// out of the folder. The length is counted in UTF-8 bytes, which for an accepted id equals the
// number of characters.
bool DraftStore::isSafeDraftID(const QString &id)
{
    const qsizetype bytes = id.toUtf8().size();
    if (bytes < 1 || bytes > 128)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'_' || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<Draft> DraftStore::readDraftFile(const QString &path)
{
    // A drafts folder that is a link would hand over drafts from outside the storage home.
    if (RealFolder::refusal(QFileInfo(path).path()))
        return std::nullopt;
    return decodeDraftFile(path);
}

// Leaves out the folder check that readDraftFile() makes, so the caller must have made sure that
// the folder is not a link.
std::optional<Draft> DraftStore::decodeDraftFile(const QString &path)
{
    return readDraftFileReporting(path).draft;
}

// Has three outcomes. A draft comes back alone; a file that is there but unusable gives a problem
// for the error text and a notice phrased to complete the sentence loadDir() builds; a file that
// has gone or is not a regular file gives nothing at all, and the listing skips it silently.
DraftStore::DraftFileRead DraftStore::readDraftFileReporting(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // The size and nesting limits bound the work one file can cause, since other programs can
    // stage files here. The value must also be a JSON object at the top.
    JsonCaps caps;
    caps.maxBytes = kMaxDraftFileBytes;
    caps.maxDepth = kMaxDraftNesting;
    caps.requireObject = true;
    const auto json = JsonReader::readOrderedJsonFile(path, caps);
    if (!json) {
        if (json.error && json.error->kind == JsonReadErrorKind::TooLarge)
            return { std::nullopt,
                name
                    + QStringLiteral(": the draft file is larger than the 8 MB a draft may be, so it is not "
                                     "listed"),
                QStringLiteral("is larger than the 8 MB a draft may be") };
        // A damaged file is named, as a draft that does not decode is; one that is gone or is
        // not a regular file is not a draft at all.
        if (json.error && json.error->isContentError())
            return { std::nullopt,
                name + QStringLiteral(": the draft file is not readable JSON (") + json.error->message
                    + QStringLiteral("), so it is not listed"),
                QStringLiteral("is damaged, or is not a draft file") };
        return {};
    }
    auto decoded = Draft::fromJson(*json.value);
    if (!decoded)
        return { std::nullopt,
            name + QStringLiteral(": the draft could not be read (")
                + (decoded.error ? decoded.error->describe() : QStringLiteral("unknown field"))
                + QStringLiteral("), so it is not listed"),
            QStringLiteral("lacks part of a draft, or holds a value of the wrong kind") };
    // A draft is known by its file: every action on it (reading it again under its lock, editing,
    // discarding, marking it sent) goes to "<id>.json". A file holding another id would have those
    // actions land on another draft's file.
    if (!name.endsWith(QLatin1String(".json")) || decoded.value->id != name.chopped(5))
        return { std::nullopt,
            name + QStringLiteral(": the draft's id is not the file's name, so it is not listed"),
            QStringLiteral("holds a draft whose id is not the file's name") };
    return { std::move(*decoded.value), std::nullopt, {} };
}

// Reads one folder and reports each trouble twice: in errors, with file names and technical
// detail, and in notices, as a sentence for the user. One bad file costs only itself, while a
// folder that is refused or cannot be listed yields no drafts.
QList<Draft> DraftStore::loadDir(
    const QString &dir, const QString &label, QStringList &errors, QStringList &notices)
{
    if (const auto refused = RealFolder::refusal(dir)) {
        errors.append(*refused);
        notices.append(*refused);
        return {};
    }
    QString reason;
    const auto names = listFolder(dir, &reason);
    if (!names) {
        errors.append(QFileInfo(dir).fileName() + QStringLiteral(": ") + reason);
        notices.append(QStringLiteral("The %1 drafts folder could not be read (%2).").arg(label, reason));
        return {};
    }
    // Completes the notice from readDraftFileReporting(): for a damaged "a.json" in the WhatsApp
    // folder it reads “a.json” in the WhatsApp drafts is damaged, or is not a draft file, so it is
    // not listed.
    const auto notice = [&](const QString &name, const QString &why) {
        notices.append(QStringLiteral("\u201C%1\u201D in the %2 drafts %3, so it is not listed.").arg(name, label, why));
    };
    QList<Draft> drafts;
    for (const QString &name : *names) {
        if (!hasJsonExtension(name))
            continue;
        const QString path = dir + QLatin1Char('/') + name;
        // A client that stages a link instead of a file is told so; the link is never followed.
        if (QFileInfo(path).isSymLink()) {
            errors.append(QFileInfo(dir).fileName() + QLatin1Char('/') + name
                + QStringLiteral(": the draft file is a symbolic link, so it is not listed"));
            notice(name, QStringLiteral("is a link to another file, and a draft must be a file of its own"));
            continue;
        }
        // The folder was checked above: one lstat per listing, not one per file.
        DraftFileRead read = readDraftFileReporting(path);
        if (read.draft) {
            drafts.append(std::move(*read.draft));
        } else if (read.problem) {
            errors.append(QFileInfo(dir).fileName() + QLatin1Char('/') + *read.problem);
            notice(name, read.notice);
        }
    }
    return drafts;
}

DraftStore::LoadResult DraftStore::loadDraftDirs(
    const QString &imessageDir, const QString &whatsappDir, bool whatsappEnabled)
{
    QStringList errors;
    LoadResult result;
    result.drafts = loadDir(imessageDir, QStringLiteral("iMessage"), errors, result.notices);
    if (whatsappEnabled)
        result.drafts.append(loadDir(whatsappDir, QStringLiteral("WhatsApp"), errors, result.notices));
    result.notices.removeDuplicates();
    // Newest first, comparing the stored times directly. The sort is stable, so drafts with equal
    // times keep their reading order, which puts iMessage drafts before WhatsApp ones and leaves
    // the rest as the folders listed them.
    std::stable_sort(result.drafts.begin(), result.drafts.end(),
        [](const Draft &a, const Draft &b) { return a.staged_at > b.staged_at; });
    if (!errors.isEmpty())
        result.error = errors.join(QStringLiteral("; "));
    return result;
}

// Looks in the iMessage folder first, so an id present in both folders gives the iMessage draft. A
// damaged file counts as not found, and the search goes on to the second folder.
std::optional<Draft> DraftStore::readDraft(const QString &id) const
{
    if (!isSafeDraftID(id))
        return std::nullopt;
    for (const QString &dir : { m_imessageDir, m_whatsappDir }) {
        if (auto draft = readDraftFile(dir + QLatin1Char('/') + id + QStringLiteral(".json")))
            return draft;
    }
    return std::nullopt;
}

QString DraftStore::folderFor(Platform platform) const
{
    return platform == Platform::WhatsApp ? m_whatsappDir : m_imessageDir;
}

// Creates and watches the WhatsApp folder when it is first needed; later calls return at once. The
// flags are set only after the folder is known to exist, so a failed attempt is tried again next
// time. From then on loads read this folder too.
DraftStoreStatus DraftStore::ensureWhatsAppWatching()
{
    if (m_whatsappEnabled && m_whatsappWatched)
        return {};
    if (!QDir().mkpath(m_whatsappDir) || !QFileInfo(m_whatsappDir).isDir())
        return DraftStoreError::fileSystem(
            QStringLiteral("Couldn't create the folder %1.").arg(QDir::toNativeSeparators(m_whatsappDir)));
    m_whatsappEnabled = true;
    m_watcher.addPath(m_whatsappDir);
    m_whatsappWatched = true;
    return {};
}

// Writes the complete draft as a whole-file atomic replacement, so a reader sees the old file or
// the new one. It takes no lock itself: callers that change an existing draft must already hold
// it. A missing iMessage folder is an error here, whereas the WhatsApp folder is created on
// demand.
DraftStoreStatus DraftStore::writeDraft(const Draft &draft)
{
    // Never a file name from an id that could leave the folder.
    if (!isSafeDraftID(draft.id))
        return DraftStoreError::invalidDraftID(draft.id);
    const Platform platform = draft.effectivePlatform();
    if (platform == Platform::WhatsApp) {
        if (auto status = ensureWhatsAppWatching(); !status)
            return status;
    } else if (!QFileInfo(m_imessageDir).isDir()) {
        return DraftStoreError::fileSystem(
            QStringLiteral("Couldn't save the draft: the folder %1 is missing. %2")
                .arg(QDir::toNativeSeparators(m_imessageDir), systemSentence(ENOENT)),
            ENOENT);
    }
    const QString folder = folderFor(platform);
    if (const auto refused = RealFolder::refusal(folder))
        return DraftStoreError::fileSystem(QStringLiteral("Couldn't save the draft: %1").arg(*refused));
    const QString path = folder + QLatin1Char('/') + draft.id + QStringLiteral(".json");
    const auto written = AtomicFile::writeJsonAtomically(path, draft.toJson(), JsonLayout::Pretty);
    if (!written)
        return DraftStoreError::fileSystem(written.error, written.errorCode);
    return {};
}

void DraftStore::sweepSentDrafts(const QDateTime &now)
{
    if (sweepFolder(m_imessageDir, m_storageHome, now) > 0)
        reload();
}

// Removes iMessage drafts whose sent time is older than the limit and returns how many went.
// Drafts without a sent time, or with one that cannot be parsed, stay, and a folder that cannot be
// listed counts as nothing removed.
int DraftStore::sweepFolder(const QString &imessageDir, const QString &storageHome, const QDateTime &now)
{
    QString reason;
    const auto names = listFolder(imessageDir, &reason);
    if (!names)
        return 0;
    int removed = 0;
    for (const QString &name : *names) {
        if (!hasJsonExtension(name))
            continue;
        const QString path = imessageDir + QLatin1Char('/') + name;
        const auto draft = readDraftFile(path);
        if (!draft || !draft->sent_at)
            continue;
        const auto sent = Draft::parseISO(*draft->sent_at);
        if (!sent)
            continue;
        // A draft exactly at the age limit is kept, and so is one whose sent time lies in the
        // future, for which the difference is negative.
        if (sent->msecsTo(now) <= kSweepAgeSeconds * 1000)
            continue;
        // The draft file goes first. If it cannot be removed, its attachments are left alone, so a
        // draft that stays on disk does not lose them.
        if (!QFile::remove(path))
            continue;
        removeAttachmentSnapshotUnder(storageHome, draft->id, Platform::IMessage);
        ++removed;
    }
    return removed;
}

void DraftStore::removeAttachmentSnapshot(const QString &id, Platform platform)
{
    removeAttachmentSnapshotUnder(m_storageHome, id, platform);
}

// Walks down from the storage home one folder at a time, opening each inside the one before and
// refusing links, so that deletion stays within this draft's own folder. It is best effort: a
// missing step ends it quietly and nothing is reported. Ids that are safe but not UUIDs are left
// alone.
void DraftStore::removeAttachmentSnapshotUnder(
    const QString &storageHome, const QString &id, Platform platform)
{
    if (!isUuid(id))
        return;
    const QByteArray home = QFile::encodeName(storageHome);
    UniqueFd homeFd(::open(home.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!homeFd.isValid())
        return;
    UniqueFd dataFd(openFolderAt(homeFd.get(),
        platform == Platform::WhatsApp ? AppStoragePaths::kPeltaFolder : AppStoragePaths::kOrrinFolder));
    if (!dataFd.isValid())
        return;
    UniqueFd attachmentsFd(openFolderAt(dataFd.get(), "draft-attachments"));
    if (!attachmentsFd.isValid())
        return;
    const QByteArray idName = id.toUtf8();
    UniqueFd idFd(openFolderAt(attachmentsFd.get(), idName.constData()));
    if (!idFd.isValid())
        return;

    // List the very folder opened above, through its own descriptor, so that a folder swapped
    // in at the path meanwhile is never listed.
    const int listFd = ::dup(idFd.get());
    if (listFd < 0)
        return;
    DIR *handle = ::fdopendir(listFd);
    if (!handle) {
        ::close(listFd);
        return;
    }
    // The names are gathered before anything is removed, because deleting entries during a listing
    // leaves it unspecified which ones readdir() still returns.
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(handle)) {
        const QByteArray name(entry->d_name);
        if (isSnapshotFileName(QString::fromUtf8(name)))
            names.append(name);
    }
    ::closedir(handle);

    // Entries that are not regular files are passed over. The folder itself is removed at the end,
    // which succeeds only when it is empty, so anything left behind keeps it in place.
    for (const QByteArray &name : names) {
        // Non-blocking and without following a link: a FIFO or device never stalls this, and a
        // link is never treated as the file it names.
        UniqueFd fileFd(::openat(
            idFd.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!fileFd.isValid())
            continue;
        struct stat opened { };
        if (::fstat(fileFd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        // Remove the entry only while it is still the file just examined.
        struct stat current { };
        if (::fstatat(idFd.get(), name.constData(), &current, AT_SYMLINK_NOFOLLOW) != 0
            || current.st_dev != opened.st_dev || current.st_ino != opened.st_ino)
            continue;
        (void)::unlinkat(idFd.get(), name.constData(), 0);
    }
    (void)::unlinkat(attachmentsFd.get(), idName.constData(), AT_REMOVEDIR);
}

// --- Changes ---

std::optional<SendLock> DraftStore::lockDraft(const QString &id) const
{
    SendLock::Environment env { lockDir(), &m_scheduler, &m_processes };
    return SendLock::acquire(id, env);
}

// The tag is computed over the id, recipient, payload digest and approval scope as they are now.
// Call this last, after the other fields are set: a later change to any of these would leave a tag
// made for different content.
Draft DraftStore::authenticatingScheduleApproval(const Draft &draft, ApprovalAuthenticator &approvals)
{
    const QString message = ApprovalAuthenticator::canonicalMessage(draft.id, draft.approvalRecipient(),
        draft.deliveryPayloadDigest(), draft.scheduleApprovalScopeForDraft());
    approvals.recordSessionApproval(message);
    return draft.replacingScheduleApprovalTag(approvals.tag(message));
}

// The id is checked first because the lock is taken under it, and the draft is read only once the
// lock is held, so the copy is not older than the lock. The result owns the lock: callers keep it
// in a local variable until their write is done, since letting it go sooner would let another
// holder write in between.
DraftStoreResult<DraftStore::LockedDraft> DraftStore::lockAndRead(const QString &id) const
{
    if (!isSafeDraftID(id))
        return DraftStoreError::invalidDraftID(id);
    auto lock = lockDraft(id);
    if (!lock)
        return DraftStoreError::draftBusy(id);
    auto stored = readDraft(id);
    if (!stored)
        return DraftStoreError::draftNotFound(id);
    return LockedDraft { std::move(*lock), std::move(*stored) };
}

// Writes first and publishes second, so after a failed write the list still shows what the disk
// holds.
DraftStoreStatus DraftStore::saveChanged(const Draft &changed)
{
    if (auto status = writeDraft(changed); !status)
        return status;
    publishChanged(changed);
    return {};
}

Draft DraftStore::stagedDraft(const QString &text, const std::optional<QString> &source,
    const std::optional<QList<ContextMessage>> &contextMessages) const
{
    Draft draft;
    draft.staged_at = isoNow(m_scheduler);
    // A random UUID in lower case has the form isUuid() asks for, so the attachments of such a
    // draft can be found and removed later.
    draft.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    draft.body = text;
    draft.source = source;
    draft.context_messages = contextMessages;
    return draft;
}

DraftStoreResult<Draft> DraftStore::writeCreated(
    Draft draft, const std::optional<QDateTime> &scheduledAt, bool approveScheduledDraft)
{
    // Approval counts only together with a time. A caller that asks for approval without a
    // schedule gets an ordinary unapproved draft, with no tag.
    const bool approve = scheduledAt.has_value() && approveScheduledDraft;
    if (scheduledAt)
        draft.scheduled_send_at = IsoDate::format(*scheduledAt, IsoDate::Precision::Milliseconds);
    if (approve)
        draft.schedule_approved = true;
    // The time and the approved flag are already in place here, so the tag is made from the draft
    // exactly as it will be written.
    if (approve)
        draft = authenticatingScheduleApproval(draft, m_approvals);
    if (auto status = writeDraft(draft); !status)
        return *status.error;
    trackDraftStaged(draft, scheduledAt);
    publishChanged(draft);
    return draft;
}

namespace {

AnalyticsValue transportValue(const Draft &draft)
{
    return AnalyticsValue::string(draft.effectivePlatform() == Platform::WhatsApp
            ? QStringLiteral("whatsapp")
            : QStringLiteral("imessage"));
}

AnalyticsValue sourceValue(const Draft &draft)
{
    return AnalyticsValue::string(toString(AnalyticsClient::draftSource(draft.source)));
}

} // namespace

void DraftStore::trackDraftStaged(const Draft &draft, const std::optional<QDateTime> &scheduledAt)
{
    if (!m_analytics)
        return;
    // The staged text is remembered under the draft's id, and discard() makes the analytics client
    // forget it again.
    m_analytics->rememberStagedDraft(draft.id, draft.body);
    m_analytics->safeCapture(AnalyticsEvent::draftStaged,
        { { AnalyticsProperty::transport, transportValue(draft) },
            { AnalyticsProperty::source, sourceValue(draft) } });
    if (scheduledAt) {
        m_analytics->safeCapture(AnalyticsEvent::scheduledMessageCreated,
            { { AnalyticsProperty::cadence, AnalyticsValue::string(QStringLiteral("one_time")) },
                { AnalyticsProperty::scheduledDelayBucket,
                    AnalyticsValue::string(
                        AnalyticsClient::scheduledDelayBucket(m_scheduler.now(), *scheduledAt)) } });
    }
}

DraftStoreResult<Draft> DraftStore::createWhatsAppDraft(const QString &toHandle,
    const std::optional<QString> &toHandleName, const QString &body,
    const std::optional<QDateTime> &scheduledAt, bool approveScheduledDraft,
    const std::optional<QList<ContextMessage>> &contextMessages, const std::optional<QString> &source,
    const std::optional<QString> &id)
{
    if (id && !isSafeDraftID(*id))
        return DraftStoreError::invalidDraftID(*id);
    if (auto status = ensureWhatsAppWatching(); !status)
        return *status.error;
    const QString handle = toHandle.trimmed();
    if (handle.isEmpty())
        return DraftStoreError::emptyRecipient();
    const QString text = body.trimmed();
    if (text.isEmpty())
        return DraftStoreError::emptyBody(QStringLiteral("new"));

    Draft draft = stagedDraft(text, source, contextMessages);
    if (id)
        draft.id = *id;
    draft.to_handle = handle;
    draft.to_handle_name = toHandleName;
    ContextDiagnostic diagnostic;
    // A missing list and an empty one both count as zero, which gives the status "not_found";
    // three messages give "ok" with a count of 3. The iMessage creators write "ok" whatever the
    // count.
    const qint64 count = contextMessages ? contextMessages->size() : 0;
    diagnostic.status = count > 0 ? QStringLiteral("ok") : QStringLiteral("not_found");
    diagnostic.canonical_recipient = handle;
    diagnostic.message_count = count;
    draft.context_diagnostic = diagnostic;
    draft.schema_version = 1;
    draft.platform = Platform::WhatsApp;
    draft.approval_state = ApprovalState::Pending;
    draft.induced_by_unknown_contact = false;
    return writeCreated(std::move(draft), scheduledAt, approveScheduledDraft);
}

DraftStoreResult<Draft> DraftStore::createIMessageDraft(const QString &toHandle,
    const std::optional<QString> &toHandleName, std::optional<qint64> inReplyToThreadID, const QString &body,
    const std::optional<QDateTime> &scheduledAt, bool approveScheduledDraft,
    const std::optional<QList<ContextMessage>> &contextMessages, const std::optional<QString> &source)
{
    const QString handle = toHandle.trimmed();
    if (handle.isEmpty())
        return DraftStoreError::emptyRecipient();
    const QString text = body.trimmed();
    if (text.isEmpty())
        return DraftStoreError::emptyBody(QStringLiteral("new"));

    Draft draft = stagedDraft(text, source, contextMessages);
    draft.to_handle = handle;
    draft.to_handle_name = toHandleName;
    draft.in_reply_to_thread_id = inReplyToThreadID;
    // The platform field is left unset, unlike in a WhatsApp draft, and writeDraft() picks the
    // folder through effectivePlatform(). The thread id serves twice, as the reply target and as
    // the diagnostic's chat id.
    draft.send_service = QStringLiteral("iMessage");
    ContextDiagnostic diagnostic;
    diagnostic.status = QStringLiteral("ok");
    diagnostic.canonical_recipient = handle;
    diagnostic.chat_id = inReplyToThreadID;
    diagnostic.message_count = contextMessages ? contextMessages->size() : 0;
    draft.context_diagnostic = diagnostic;
    return writeCreated(std::move(draft), scheduledAt, approveScheduledDraft);
}

DraftStoreResult<Draft> DraftStore::createIMessageGroupDraft(const IMessageGroupDraftTarget &group,
    const QString &body, const std::optional<QDateTime> &scheduledAt, bool approveScheduledDraft,
    const std::optional<QList<ContextMessage>> &contextMessages, const std::optional<QString> &source)
{
    // The participants are checked before anything is built or written. The draft then carries the
    // group twice: as one canonical recipient string in to_handle, and in full in imessage_group.
    if (const auto invalid
        = IMessageGroupTargetPolicy::validateTwoParticipantTarget(group.participant_handles))
        return DraftStoreError::invalidGroupTarget(*invalid);
    const QString text = body.trimmed();
    if (text.isEmpty())
        return DraftStoreError::emptyBody(QStringLiteral("new"));

    const QString recipient = group.canonicalRecipient();
    Draft draft = stagedDraft(text, source, contextMessages);
    draft.to_handle = recipient;
    draft.to_handle_name = group.displayName();
    draft.imessage_group = group;
    draft.send_service = QStringLiteral("iMessage");
    ContextDiagnostic diagnostic;
    diagnostic.status = QStringLiteral("ok");
    diagnostic.canonical_recipient = recipient;
    diagnostic.message_count = contextMessages ? contextMessages->size() : 0;
    draft.context_diagnostic = diagnostic;
    return writeCreated(std::move(draft), scheduledAt, approveScheduledDraft);
}

namespace {

// The draft with its scheduling fields changed as asked (see FieldChange); nothing else.
Draft withSchedulingFields(Draft draft, const FieldChange<QString> &scheduledSendAt,
    const FieldChange<QString> &holdReason, const FieldChange<bool> &overrideSend,
    const FieldChange<bool> &scheduleApproved)
{
    // An unset change leaves its field as stored, while a set one overwrites it with whatever it
    // carries. Testing the change itself is therefore not the same as testing the value inside it.
    if (scheduledSendAt)
        draft.scheduled_send_at = *scheduledSendAt;
    if (holdReason)
        draft.schedule_hold_reason = *holdReason;
    if (overrideSend)
        draft.override_send = *overrideSend;
    if (scheduleApproved)
        draft.schedule_approved = *scheduleApproved;
    return draft;
}

} // namespace

DraftStoreResult<Draft> DraftStore::updateBody(const QString &id, const QString &body)
{
    const auto locked = lockAndRead(id);
    if (!locked)
        return *locked.error;
    const Draft &stored = locked.value->stored;
    const QString text = body.trimmed();
    // A blank text is refused only when there are no attachments either, so the caption of a draft
    // with a picture can be cleared.
    if (text.isEmpty() && (!stored.attachments || stored.attachments->isEmpty()))
        return DraftStoreError::emptyBody(id);
    Draft changed = stored;
    changed.body = text;
    // The payload digest is part of what the tag covers, so the tag of an approved draft has to be
    // made again once the new text is in place.
    if (stored.schedule_approved == true)
        changed = authenticatingScheduleApproval(changed, m_approvals);
    if (auto status = saveChanged(changed); !status)
        return *status.error;
    return changed;
}

DraftStoreResult<Draft> DraftStore::updateScheduling(const QString &id,
    const FieldChange<QString> &scheduledSendAt, const FieldChange<QString> &holdReason,
    const FieldChange<bool> &overrideSend, const FieldChange<bool> &scheduleApproved)
{
    const auto locked = lockAndRead(id);
    if (!locked)
        return *locked.error;
    const Draft &stored = locked.value->stored;
    Draft changed = withSchedulingFields(stored, scheduledSendAt, holdReason, overrideSend, scheduleApproved);
    const bool timeChanged = changed.scheduled_send_at != stored.scheduled_send_at;
    const bool approvedNow = changed.schedule_approved == true;
    const bool callerApproved = scheduleApproved && *scheduleApproved == true;
    const bool callerOverrode = overrideSend && *overrideSend == true;
    // An explicit approval or override mints a tag, and so does moving an approved draft, say from
    // 09:00 to 10:00. Giving an approved draft only a hold reason matches neither branch and keeps
    // its tag. A draft left unapproved, with no override asked for, loses its tag so that no old
    // approval lingers.
    if (callerApproved || callerOverrode || (timeChanged && approvedNow))
        changed = authenticatingScheduleApproval(changed, m_approvals);
    else if (!approvedNow)
        changed.schedule_approval_tag.reset();
    if (auto status = saveChanged(changed); !status)
        return *status.error;
    return changed;
}

// Text and schedule change under one lock and in one write. Two separate calls would let a reader
// see the new text with the old time, or leave only half the edit behind if the second one failed.
DraftStoreResult<Draft> DraftStore::updateBodyAndScheduling(const QString &id, const QString &body,
    const FieldChange<QString> &scheduledSendAt, const FieldChange<QString> &holdReason,
    const FieldChange<bool> &overrideSend, const FieldChange<bool> &scheduleApproved)
{
    const auto locked = lockAndRead(id);
    if (!locked)
        return *locked.error;
    const Draft &stored = locked.value->stored;
    const QString text = body.trimmed();
    if (text.isEmpty() && (!stored.attachments || stored.attachments->isEmpty()))
        return DraftStoreError::emptyBody(id);
    Draft changed = withSchedulingFields(stored, scheduledSendAt, holdReason, overrideSend, scheduleApproved);
    changed.body = text;
    // The new text is new content: an approval that stands, or an override asked for now, is
    // minted again over it; a draft left unapproved carries no tag.
    if (changed.schedule_approved == true || (overrideSend && *overrideSend == true))
        changed = authenticatingScheduleApproval(changed, m_approvals);
    else
        changed.schedule_approval_tag.reset();
    if (auto status = saveChanged(changed); !status)
        return *status.error;
    return changed;
}

DraftDeliveryStanding DraftStore::deliveryStanding(const Draft &draft) const
{
    // Only iMessage drafts keep a delivery record in their file, so others get a default standing.
    // The id is checked because a path is built from it just below.
    if (draft.effectivePlatform() == Platform::WhatsApp || !isSafeDraftID(draft.id))
        return {};
    const QString path
        = folderFor(Platform::IMessage) + QLatin1Char('/') + draft.id + QStringLiteral(".json");
    return DraftDeliveryStanding::of(
        draft, DeliveryRecordAuthenticator(m_approvals).trust(draft, path, *m_deliveryRecords));
}

DraftStoreStatus DraftStore::markSent(const QString &id, const QDateTime &sentAt, const QString &service)
{
    const auto locked = lockAndRead(id);
    if (!locked)
        return *locked.error;
    const Draft &stored = locked.value->stored;
    if (stored.effectivePlatform() == Platform::WhatsApp)
        return DraftStoreError::platformMismatch(
            id, Platform::WhatsApp, QString::fromLatin1(kMarkSentOperation));
    // The sent time already stored stands; neither it nor the service is written again.
    if (stored.sent_at) {
        // The send road already wrote it: the list must still lose the unsent draft now.
        publishChanged(stored);
        return {};
    }
    // Only the version that went out is marked: a file replaced while it was being sent holds
    // a text that was never sent.
    const auto sentVersion = m_deliveryRecords->versionLastSent(
        folderFor(Platform::IMessage) + QLatin1Char('/') + id + QStringLiteral(".json"));
    if (sentVersion && *sentVersion != stored.deliveryPayloadDigest())
        return DraftStoreError::replacedWhileSending(id);
    Draft changed = stored;
    changed.sent_at = IsoDate::format(sentAt, IsoDate::Precision::Milliseconds);
    changed.send_service = service;
    changed.platform.reset();
    return saveChanged(changed);
}

// The file is removed first, and if that fails, the attachments, the remembered text and the list
// are left as they were. The stored copy read under the lock still supplies the platform and the
// analytics values once the file is gone.
DraftStoreStatus DraftStore::discard(const QString &id, bool trackUserDiscard)
{
    const auto locked = lockAndRead(id);
    if (!locked)
        return *locked.error;
    const Draft &stored = locked.value->stored;
    const Platform platform = stored.effectivePlatform();
    const QString path = folderFor(platform) + QLatin1Char('/') + id + QStringLiteral(".json");
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) != 0) {
        // Saved at once, because building the message makes calls that may change errno.
        const int error = errno;
        return DraftStoreError::fileSystem(QStringLiteral("Couldn't remove %1: %2")
                                               .arg(QDir::toNativeSeparators(path), systemSentence(error)),
            error);
    }
    removeAttachmentSnapshot(id, platform);
    // The remembered text is dropped on every discard, but the event is counted only when the
    // caller says that the user asked for it.
    if (m_analytics) {
        m_analytics->forgetStagedDraft(id);
        if (trackUserDiscard) {
            m_analytics->safeCapture(AnalyticsEvent::draftDiscarded,
                { { AnalyticsProperty::transport, transportValue(stored) },
                    { AnalyticsProperty::source, sourceValue(stored) } });
        }
    }
    publishRemoved(id);
    return {};
}

} // namespace zarvo
