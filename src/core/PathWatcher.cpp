#include "core/PathWatcher.h"

#include "core/Debouncer.h"
#include "core/FileIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace zarvo {

namespace {

QString normalised(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString parentOf(const QString &path)
{
    const QString parent = QFileInfo(path).path();
    return parent == path ? QString() : parent;
}

// The nearest existing folder above path, or nothing.
QString nearestExistingAncestor(const QString &path)
{
    for (QString dir = parentOf(path); !dir.isEmpty(); dir = parentOf(dir)) {
        if (QFileInfo(dir).isDir())
            return dir;
    }
    return {};
}

} // namespace

struct PathWatcher::Target {
    QString path;
    FileIdentity seen; // as last reported
    FileIdentity armedAs; // what the watch on path itself was added for
    std::unique_ptr<Debouncer> debouncer;
};

PathWatcher::PathWatcher(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PathWatcher::onEvent);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &PathWatcher::onEvent);
}

PathWatcher::~PathWatcher() = default;

void PathWatcher::setDebounce(Scheduler &scheduler, qint64 quietMs)
{
    m_scheduler = &scheduler;
    m_quietMs = quietMs;
    for (const auto &target : std::as_const(m_targets)) {
        const QString path = target->path;
        target->debouncer
            = std::make_unique<Debouncer>(scheduler, quietMs, [this, path] { emit changed(path); });
    }
}

void PathWatcher::addPath(const QString &rawPath)
{
    const QString path = normalised(rawPath);
    if (m_targets.contains(path))
        return;
    auto target = std::make_shared<Target>();
    target->path = path;
    if (m_scheduler)
        target->debouncer
            = std::make_unique<Debouncer>(*m_scheduler, m_quietMs, [this, path] { emit changed(path); });
    m_targets.insert(path, target);
    m_order.append(path);
    rearm();
    target->seen = FileIdentity::of(path);
}

void PathWatcher::removePath(const QString &rawPath)
{
    const QString path = normalised(rawPath);
    if (!m_targets.remove(path))
        return;
    m_order.removeAll(path);
    rearm();
}

void PathWatcher::setPaths(const QStringList &paths)
{
    QStringList wanted;
    for (const QString &p : paths) {
        const QString n = normalised(p);
        if (!wanted.contains(n))
            wanted.append(n);
    }
    for (const QString &p : QStringList(m_order)) {
        if (!wanted.contains(p))
            removePath(p);
    }
    for (const QString &p : wanted)
        addPath(p);
    m_order = wanted;
}

void PathWatcher::report(Target &target)
{
    if (target.debouncer)
        target.debouncer->trigger();
    else
        emit changed(target.path);
}

void PathWatcher::onEvent(const QString &eventPath)
{
    // Re-arm first (a replaced or re-created path needs a fresh watch, a path that appeared needs
    // its own), then compare each target with what was last reported, so an event on a folder
    // that only concerns a sibling of a watched file stays quiet.
    rearm();
    QList<std::shared_ptr<Target>> due;
    for (const QString &path : std::as_const(m_order)) {
        const std::shared_ptr<Target> &target = m_targets.value(path);
        const FileIdentity now = FileIdentity::of(path);
        const bool direct = eventPath == path;
        if (direct || !(now == target->seen)) {
            target->seen = now;
            due.append(target);
        }
    }
    // Emitted after the bookkeeping; a slot may add or remove paths, so targets are held here.
    for (const std::shared_ptr<Target> &target : due) {
        if (m_targets.value(target->path) == target)
            report(*target);
    }
}

void PathWatcher::rearm()
{
    QSet<QString> wanted;
    for (const auto &target : std::as_const(m_targets)) {
        const FileIdentity now = FileIdentity::of(target->path);
        if (now.exists) {
            // A watch added for an object the path no longer names is replaced.
            if (!now.sameObject(target->armedAs))
                m_watcher.removePath(target->path);
            target->armedAs = now;
            wanted.insert(target->path);
        } else {
            target->armedAs = {};
        }
        // The parent (or nearest existing ancestor) catches creation, deletion and renames.
        const QString parent = parentOf(target->path);
        if (!parent.isEmpty() && QFileInfo(parent).isDir())
            wanted.insert(parent);
        else if (const QString ancestor = nearestExistingAncestor(target->path); !ancestor.isEmpty())
            wanted.insert(ancestor);
    }
    const QStringList current = m_watcher.files() + m_watcher.directories();
    for (const QString &path : current) {
        if (!wanted.contains(path))
            m_watcher.removePath(path);
    }
    const QStringList now = m_watcher.files() + m_watcher.directories();
    for (const QString &path : std::as_const(wanted)) {
        if (!now.contains(path))
            m_watcher.addPath(path);
    }
}

} // namespace zarvo
