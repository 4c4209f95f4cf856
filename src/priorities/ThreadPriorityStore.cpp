#include "priorities/ThreadPriorityStore.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/CorruptFile.h"
#include "core/Debouncer.h"
#include "core/IsoDate.h"
#include "core/PathWatcher.h"
#include "core/Scheduler.h"
#include "priorities/ThreadPriorityPolicy.h"
#include "preferences/DiagnosticsStore.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

namespace zarvo {

namespace {

constexpr const char *kWriteFailedEvent = "thread_priorities_write_failed";

QString platformFolderName(Platform platform)
{
    return QString::fromLatin1(
        platform == Platform::WhatsApp ? AppStoragePaths::kPeltaFolder : AppStoragePaths::kOrrinFolder);
}

QString readRefusal(const ThreadPrioritiesRead &read)
{
    switch (read.state) {
    case ThreadPrioritiesFileState::UnsupportedVersion:
        return QStringLiteral("Left the priorities file unchanged: %1").arg(read.problem);
    case ThreadPrioritiesFileState::NotRegularFile:
        return QStringLiteral("Left the priorities file unchanged: %1").arg(read.problem);
    case ThreadPrioritiesFileState::Unreadable:
        return QStringLiteral("Left the priorities file unchanged, it could not be read: %1")
            .arg(read.problem);
    default:
        return read.problem;
    }
}

} // namespace

ThreadPriorityStore::ThreadPriorityStore(Scheduler &scheduler, Options options, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_imessagePath(options.imessageFilePath.isEmpty() ? defaultFilePath(Platform::IMessage)
                                                        : std::move(options.imessageFilePath))
    , m_whatsappPath(options.whatsappFilePath.isEmpty() ? defaultFilePath(Platform::WhatsApp)
                                                        : std::move(options.whatsappFilePath))
    , m_diagnostics(options.diagnostics)
    , m_refresh(std::make_unique<Debouncer>(scheduler, kRefreshDelayMs, [this] { reload(); }))
{
    if (options.startWatching) {
        // Watching starts before the first read, so a change made between the two is not missed.
        startWatching();
        reload();
    }
}

ThreadPriorityStore::~ThreadPriorityStore()
{
    // The watch goes first, so no event can reach the reload that is torn down with the store.
    delete m_watcher;
    m_watcher = nullptr;
}

QString ThreadPriorityStore::defaultFilePath(Platform platform)
{
    const QString folder = platform == Platform::WhatsApp ? AppStoragePaths::peltaDataFolder()
                                                          : AppStoragePaths::orrinDataFolder();
    return folder + u'/' + QString::fromLatin1(ThreadPrioritiesFile::kFileName);
}

QString ThreadPriorityStore::filePath(Platform platform) const
{
    return platform == Platform::WhatsApp ? m_whatsappPath : m_imessagePath;
}

const ThreadPriorityMap &ThreadPriorityStore::priorities(Platform platform) const
{
    return platform == Platform::WhatsApp ? m_whatsapp : m_imessage;
}

void ThreadPriorityStore::startWatching()
{
    if (m_watcher)
        return;
    // A watched path that does not exist yet (its folder included) is followed through its
    // nearest existing ancestor, so a file the servers create later is picked up too.
    m_watcher = new PathWatcher(this);
    connect(m_watcher, &PathWatcher::changed, this, [this] { scheduleRefresh(); });
    m_watcher->addPath(m_imessagePath);
    m_watcher->addPath(m_whatsappPath);
}

QStringList ThreadPriorityStore::watchedPaths() const
{
    return m_watcher ? m_watcher->paths() : QStringList();
}

void ThreadPriorityStore::scheduleRefresh()
{
    m_refresh->trigger();
}

bool ThreadPriorityStore::isRefreshPending() const
{
    return m_refresh->isPending();
}

void ThreadPriorityStore::reload()
{
    m_imessage = ThreadPrioritiesFile::read(m_imessagePath).priorities;
    emit imessageChanged();
    m_whatsapp = ThreadPrioritiesFile::read(m_whatsappPath).priorities;
    emit whatsappChanged();
    emit reloaded();
}

std::optional<ThreadPriorityEntry> ThreadPriorityStore::priority(
    Platform platform, std::optional<qint64> threadID, const QString &handle) const
{
    const std::optional<QString> key = ThreadPriorityPolicy::threadKey(platform, threadID, handle);
    if (!key)
        return std::nullopt;
    const ThreadPriorityMap &map = priorities(platform);
    const auto it = map.constFind(*key);
    // A level outside the three is no flag, wherever the entry came from: it must never beat a
    // sibling's real level.
    if (it == map.cend() || !threadPriorityLevelFromRaw(it->level))
        return std::nullopt;
    return *it;
}

std::optional<ThreadPriorityEntry> ThreadPriorityStore::priority(const RecentComposeThread &thread) const
{
    std::optional<ThreadPriorityEntry> best = priority(thread.platform, thread.threadID, thread.handle);
    for (const RecentComposeThread &sibling : thread.consolidatedSiblings) {
        std::optional<ThreadPriorityEntry> found
            = priority(sibling.platform, sibling.threadID, sibling.handle);
        if (found && (!best || found->level < best->level))
            best = std::move(found);
    }
    return best;
}

void ThreadPriorityStore::setPriority(ThreadPriorityLevel level, Platform platform,
    std::optional<qint64> threadID, const QString &handle, const std::optional<QString> &reason,
    const QString &setBy)
{
    const std::optional<QString> key = ThreadPriorityPolicy::threadKey(platform, threadID, handle);
    if (!key)
        return;
    ThreadPriorityEntry entry;
    entry.level = rawValue(level);
    entry.reason = reason;
    entry.setAt = IsoDate::format(m_scheduler.now(), IsoDate::Precision::Seconds);
    entry.setBy = setBy;
    mutateFile(platform, [&](ThreadPriorityMap &map) { map.insert(*key, entry); });
}

void ThreadPriorityStore::setPriority(ThreadPriorityLevel level, const RecentComposeThread &thread)
{
    setPriority(level, thread.platform, thread.threadID, thread.handle, std::nullopt,
        QString::fromLatin1(ThreadPriorityEntry::kSetByUser));
}

void ThreadPriorityStore::clearPriority(
    Platform platform, std::optional<qint64> threadID, const QString &handle)
{
    const std::optional<QString> key = ThreadPriorityPolicy::threadKey(platform, threadID, handle);
    if (!key)
        return;
    mutateFile(platform, [&](ThreadPriorityMap &map) { map.remove(*key); });
}

void ThreadPriorityStore::clearPriority(const RecentComposeThread &thread)
{
    // Siblings always share the row's platform, so one file holds all their keys.
    QStringList keys;
    if (const auto key = ThreadPriorityPolicy::threadKey(thread))
        keys.append(*key);
    for (const RecentComposeThread &sibling : thread.consolidatedSiblings) {
        if (const auto key
            = ThreadPriorityPolicy::threadKey(thread.platform, sibling.threadID, sibling.handle))
            keys.append(*key);
    }
    if (keys.isEmpty())
        return;
    mutateFile(thread.platform, [&](ThreadPriorityMap &map) {
        for (const QString &key : std::as_const(keys))
            map.remove(key);
    });
}

void ThreadPriorityStore::clearAfterSend(const QVariantMap &userInfo)
{
    const QVariant platformValue = userInfo.value(QStringLiteral("platform"));
    if (platformValue.typeId() != QMetaType::QString)
        return;
    const std::optional<Platform> platform = platformFromString(platformValue.toString());
    if (!platform)
        return;

    std::optional<qint64> threadID;
    const QVariant idValue = userInfo.value(QStringLiteral("threadID"));
    switch (idValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        threadID = idValue.toLongLong();
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (idValue.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            threadID = qint64(idValue.toULongLong());
        break;
    default:
        break;
    }
    const QVariant handleValue = userInfo.value(QStringLiteral("handle"));
    const QString handle = handleValue.typeId() == QMetaType::QString ? handleValue.toString() : QString();
    clearPriority(*platform, threadID, handle);
}

void ThreadPriorityStore::mutateFile(Platform platform, const Change &change)
{
    const QString path = filePath(platform);
    // The change starts from what is on disk now, never from the published map: the servers may
    // have written the file since it was last read.
    const ThreadPrioritiesRead read = ThreadPrioritiesFile::read(path);
    ThreadPriorityMap updated = read.priorities;
    change(updated);

    // Nothing to do is done without touching the file: fewer writes, fewer chances to replace a
    // change another writer has just made.
    if (updated == read.priorities) {
        reload();
        return;
    }

    if (read.state == ThreadPrioritiesFileState::Malformed) {
        // A damaged file is kept for the user before the fresh one replaces it.
        const std::optional<QString> saved = CorruptFile::moveAside(path, m_scheduler.now());
        if (!saved) {
            logWriteFailure(platform,
                QStringLiteral("Left the damaged priorities file in place: it could not be moved aside."));
            reload();
            return;
        }
        m_lastMovedAside = saved;
        m_lastError = QStringLiteral("The %1 priorities file could not be read; it was saved as %2.")
                          .arg(displayName(platform), QFileInfo(*saved).fileName());
        emit lastErrorChanged();
    } else if (!read.isReplaceable()) {
        // A newer file of the servers, an unreadable one, or a link: replacing it would lose it.
        logWriteFailure(platform, readRefusal(read));
        reload();
        return;
    }

    ThreadPrioritiesFile document;
    document.priorities = std::move(updated);
    const FileWriteResult written
        = AtomicFile::writeJsonAtomically(path, document.toJson(), JsonLayout::Pretty);
    if (!written)
        logWriteFailure(platform, written.error);
    reload();
}

QString ThreadPriorityStore::shortened(Platform platform, QString text) const
{
    // The full paths name the user's home folder; the log only needs the file within its folder.
    const QString path = filePath(platform);
    const QString shortPath = platformFolderName(platform) + u'/' + QFileInfo(path).fileName();
    text.replace(path, shortPath);
    text.replace(QFileInfo(path).path(), platformFolderName(platform));
    return text;
}

void ThreadPriorityStore::logWriteFailure(Platform platform, const QString &error) const
{
    const DiagnosticsStore &diagnostics = m_diagnostics ? *m_diagnostics : DiagnosticsStore::shared();
    diagnostics.log(
        QString::fromLatin1(kWriteFailedEvent), { { QStringLiteral("error"), shortened(platform, error) } });
}

} // namespace zarvo
