#include "messages/MessagesLiveRefresh.h"

#include "core/AppStoragePaths.h"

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
}

void MessagesLiveRefresh::stop()
{
    m_desiredPaths.clear();
    m_debouncer.cancel();
    m_watcher.setPaths({});
}

void MessagesLiveRefresh::fire()
{
    // The watches follow deleted, replaced and newly created logs by themselves, so nothing needs
    // re-arming here; a copy, so the callback may replace onChange or destroy this object.
    if (auto onChange = m_onChange)
        onChange();
}

} // namespace zarvo
