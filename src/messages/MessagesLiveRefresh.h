#pragma once

#include "core/Debouncer.h"
#include "core/FileIdentity.h"
#include "core/PathWatcher.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

namespace zarvo {

class Scheduler;

// Tells its owner, shortly after the fact, that the Messages database or the WhatsApp cache has
// changed, so the conversation list can be read again without polling. It watches the
// write-ahead log next to each database and calls onChange once per burst of changes, 500 ms
// after the last of them, when a log's size, time or file is then not what it was at the last
// start() or callback.
//
// Watched files, below the storage home: "Library/Messages/chat.db-wal" always, and
// ".pelta-mcp/messages.db-wal" when started with includeWhatsApp. A log file (or its folder)
// that does not exist yet is watched for its creation, and one that is deleted or replaced is
// followed to the new file.
//
// Main thread only. onChange runs from the event loop; it may call start() or stop(), or destroy
// this object.
class MessagesLiveRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 500;

    // The Scheduler must outlive this object.
    explicit MessagesLiveRefresh(Scheduler &scheduler, QObject *parent = nullptr);
    ~MessagesLiveRefresh() override;

    // Replaces the watched set with the files above (the Messages log first). A change already
    // counting down still fires.
    void start(bool includeWhatsApp);
    // Watches nothing and drops a pending callback.
    void stop();

    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    // The watched files as of the last start(), for the storage home of that moment.
    [[nodiscard]] QStringList desiredPaths() const { return m_desiredPaths; }
    [[nodiscard]] static QStringList pathsFor(bool includeWhatsApp);

    [[nodiscard]] bool isPending() const { return m_debouncer.isPending(); }

private:
    void fire();

    QStringList m_desiredPaths;
    // Each log as of the last callback, or as of the start() that added it.
    QHash<QString, FileIdentity> m_lastSeen;
    std::function<void()> m_onChange;
    PathWatcher m_watcher;
    Debouncer m_debouncer;
};

} // namespace zarvo
