#pragma once

#include "conversations/RecentComposeThread.h"
#include "models/Platform.h"
#include "priorities/ThreadPrioritiesFile.h"
#include "priorities/ThreadPriorityEntry.h"
#include "priorities/ThreadPriorityLevel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class Debouncer;
class DiagnosticsStore;
class PathWatcher;
class Scheduler;

struct ThreadPriorityStoreOptions {
    // Reads both files at once and watches them (the application's choice); off, the
    // store starts empty and reads only when asked.
    bool startWatching = true;
    // Empty means <storage home>/.orrin-mcp/thread-priorities.json and
    // <storage home>/.pelta-mcp/thread-priorities.json.
    QString imessageFilePath;
    QString whatsappFilePath;
    // Where refusals and failed writes are logged; null means DiagnosticsStore::shared().
    const DiagnosticsStore *diagnostics = nullptr;
};

// The priority flags of both platforms, read from the two thread-priorities.json files that the
// MCP servers write too (.orrin-mcp for iMessage, .pelta-mcp for WhatsApp). The store re-reads
// them 150 ms after the last change another process makes, and changes them through one
// read-modify-write path that starts from what is on disk at that moment. Main thread only.
//
// A change never destroys what it cannot read: a file of another schema version, one that
// cannot be read, or something other than a regular file in its place is left alone and the
// refusal is logged as "thread_priorities_write_failed"; a damaged file is moved aside before a
// fresh one is written, and the saved name is published in lastError. A change that alters
// nothing writes nothing.
class ThreadPriorityStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
public:
    static constexpr qint64 kRefreshDelayMs = 150;

    using Options = ThreadPriorityStoreOptions;

    // The scheduler runs the debounced reload and gives the time of new flags; it must outlive
    // the store.
    explicit ThreadPriorityStore(Scheduler &scheduler, Options options = {}, QObject *parent = nullptr);
    ~ThreadPriorityStore() override;

    static QString defaultFilePath(Platform platform);
    [[nodiscard]] QString filePath(Platform platform) const;

    // The accepted entries of each file as last read, by thread key.
    [[nodiscard]] const ThreadPriorityMap &imessage() const { return m_imessage; }
    [[nodiscard]] const ThreadPriorityMap &whatsapp() const { return m_whatsapp; }
    [[nodiscard]] const ThreadPriorityMap &priorities(Platform platform) const;

    // Reads both files and publishes both maps, iMessage first, changed or not.
    void reload();
    // Asks for a reload kRefreshDelayMs from now; a later call before then moves it on.
    void scheduleRefresh();
    [[nodiscard]] bool isRefreshPending() const;
    // The files being watched; empty until watching starts.
    [[nodiscard]] QStringList watchedPaths() const;

    [[nodiscard]] std::optional<ThreadPriorityEntry> priority(
        Platform platform, std::optional<qint64> threadID, const QString &handle) const;
    // The strongest flag among the row's own thread and its consolidated siblings, each looked
    // up on its own platform; of equal levels the first found (the row's own first).
    [[nodiscard]] std::optional<ThreadPriorityEntry> priority(const RecentComposeThread &thread) const;

    // Flags the thread with the level, the reason, the current time and the setter, replacing
    // any flag it had. A thread without a key changes nothing.
    void setPriority(ThreadPriorityLevel level, Platform platform, std::optional<qint64> threadID,
        const QString &handle, const std::optional<QString> &reason, const QString &setBy);
    // Flags the row's own thread (not its siblings), with no reason and setter "user".
    void setPriority(ThreadPriorityLevel level, const RecentComposeThread &thread);

    void clearPriority(Platform platform, std::optional<qint64> threadID, const QString &handle);
    // Clears the row's own thread and every consolidated sibling in one change of the file of the
    // row's platform.
    void clearPriority(const RecentComposeThread &thread);

    // The clear that follows every successful send, from the send notice's details: "platform"
    // ("imessage" or "whatsapp"; anything else clears nothing), "threadID" (an integer, else
    // none) and "handle" (text, else empty).
    void clearAfterSend(const QVariantMap &userInfo);

    // A sentence naming the saved copy of a damaged file that a change moved aside; empty until
    // that happens.
    [[nodiscard]] const QString &lastError() const { return m_lastError; }
    [[nodiscard]] const std::optional<QString> &lastMovedAsidePath() const { return m_lastMovedAside; }

signals:
    void imessageChanged();
    void whatsappChanged();
    // After both maps of a reload are published.
    void reloaded();
    void lastErrorChanged();

private:
    using Change = std::function<void(ThreadPriorityMap &)>;
    void startWatching();
    void mutateFile(Platform platform, const Change &change);
    void logWriteFailure(Platform platform, const QString &error) const;
    [[nodiscard]] QString shortened(Platform platform, QString text) const;

    Scheduler &m_scheduler;
    QString m_imessagePath;
    QString m_whatsappPath;
    const DiagnosticsStore *m_diagnostics = nullptr;
    PathWatcher *m_watcher = nullptr;
    std::unique_ptr<Debouncer> m_refresh;

    ThreadPriorityMap m_imessage;
    ThreadPriorityMap m_whatsapp;
    QString m_lastError;
    std::optional<QString> m_lastMovedAside;
};

} // namespace zarvo
