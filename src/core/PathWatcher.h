#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <memory>

namespace zarvo {

class Debouncer;
class Scheduler;

// Watches files and folders by path, whether or not they exist yet, and emits changed(path) when
// one of them is created, modified, replaced or deleted; for a folder, also when an entry inside it
// is added, removed or renamed (writes into an existing file inside a watched folder are not
// seen, as with the kernel's own folder events).
//
// A missing path is followed through its nearest existing ancestor, so a file or folder that
// appears later (even several levels down) is picked up; a path that is deleted, renamed away or
// atomically replaced (renamed over) is watched again under its new identity.
//
// With setDebounce(), changed(path) comes once per burst of events on that path, quietMs after the
// last of them. The paths given are made absolute; changed() carries them in that form.
class PathWatcher : public QObject {
    Q_OBJECT
public:
    explicit PathWatcher(QObject *parent = nullptr);
    ~PathWatcher() override;

    // The Scheduler must outlive this watcher. Applies to paths added afterwards and before.
    void setDebounce(Scheduler &scheduler, qint64 quietMs);

    void addPath(const QString &path);
    void removePath(const QString &path);
    // Replaces the whole watched set; paths kept keep their state.
    void setPaths(const QStringList &paths);
    [[nodiscard]] QStringList paths() const { return m_order; }

signals:
    void changed(const QString &path);

private:
    struct Target;
    void onEvent(const QString &eventPath);
    void report(Target &target);
    void rearm();

    QFileSystemWatcher m_watcher;
    Scheduler *m_scheduler = nullptr;
    qint64 m_quietMs = 0;
    QStringList m_order;
    QHash<QString, std::shared_ptr<Target>> m_targets;
};

} // namespace zarvo
