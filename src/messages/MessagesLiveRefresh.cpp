#include "messages/MessagesLiveRefresh.h"

#include "core/AppStoragePaths.h"
#include "core/FileIdentity.h"

#include <QDir>

namespace zarvo {

MessagesLiveRefresh::MessagesLiveRefresh(Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_debouncer(scheduler, kDebounceMs, [this] { fire(); })
{
    // Every event on a watched log restarts the one countdown shared by both files.
    connect(&m_watcher, &PathWatcher::changed, this, [this] { m_debouncer.trigger(); });
}

MessagesLiveRefresh::~MessagesLiveRefresh()
{
    m_debouncer.cancel();
}

QStringList MessagesLiveRefresh::pathsFor(bool includeWhatsApp)
{
    QStringList paths { AppStoragePaths::messagesDatabasePath() + QStringLiteral("-wal") };
    if (includeWhatsApp)
        paths.append(QDir(AppStoragePaths::peltaDataFolder()).filePath(QStringLiteral("messages.db-wal")));
    return paths;
}

void MessagesLiveRefresh::start(bool includeWhatsApp)
{
    m_desiredPaths = pathsFor(includeWhatsApp);
    m_watcher.setPaths(m_desiredPaths);
    // A log dropped here keeps its last identity until the next callback, so a change of it
    // already counting down still counts.
    for (const QString &path : std::as_const(m_desiredPaths)) {
        if (!m_lastSeen.contains(path))
            m_lastSeen.insert(path, FileIdentity::of(path));
    }
}

void MessagesLiveRefresh::stop()
{
    m_desiredPaths.clear();
    m_lastSeen.clear();
    m_debouncer.cancel();
    m_watcher.setPaths({});
}

void MessagesLiveRefresh::fire()
{
    // Events that left every log as it was are not changes: opening a database touches its log's
    // attributes (SQLite gives a log it opens as root to the database's owner again), so a
    // refresh that reads the database would otherwise set off the next one, twice a second for
    // as long as the application runs. The countdown ends well after the burst that started it,
    // so a write it could miss would have to share a clock tick with one it saw.
    QHash<QString, FileIdentity> seen;
    for (const QString &path : std::as_const(m_desiredPaths))
        seen.insert(path, FileIdentity::of(path));
    bool changed = false;
    for (auto it = m_lastSeen.cbegin(); it != m_lastSeen.cend() && !changed; ++it) {
        const auto now = seen.constFind(it.key());
        changed = (now != seen.cend() ? *now : FileIdentity::of(it.key())) != it.value();
    }
    m_lastSeen = std::move(seen);
    if (!changed)
        return;
    // The watches follow deleted, replaced and newly created logs by themselves, so nothing needs
    // re-arming here; a copy, so the callback may replace onChange or destroy this object.
    if (auto onChange = m_onChange)
        onChange();
}

} // namespace zarvo
