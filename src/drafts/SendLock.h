#pragma once

#include "core/Clock.h"
#include "core/UniqueFd.h"
#include "platform/ProcessInspector.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace zarvo {

// The per-draft lock shared with the MCP servers: one file per lock id in
// <home>/.orrin-mcp/locks/. Creating the file exclusively takes the lock and removing it
// releases it. A lock whose owner process has died, or whose "acquired_at" is more than
// 60000 ms old, is stale and may be taken over once. Other programs read and write the same
// files, so the folder, the file name, the content ({"pid":<pid>,"acquired_at":<ms>}) and the
// staleness rule must not change. Besides those two keys the file carries a random "token" that only
// its holder knows; readers of the two keys ignore it.
//
// Taking over a stale lock and releasing one never remove a file other than the one judged: the
// file is examined through an open descriptor under flock(), renamed to a private name, proved to
// be the very file judged, and only then removed. A holder keeps its file open, so its inode is
// never reused while it holds the lock, and refresh() accepts only a file with its own token.
//
// A lock never waits: acquire() gives none when someone else holds it. The value is move-only
// and releases the lock when destroyed, so every road out of a critical section releases it
// exactly once. A holder that may keep the lock longer than the staleness limit calls
// refresh() well within each 60 s, which keeps other takers out.
class SendLock {
public:
    static constexpr qint64 kStaleAfterMs = 60000;
    // Lock files are tiny; anything larger is not one of ours and is judged by its age.
    static constexpr qint64 kMaxLockFileBytes = 4096;

    struct Environment {
        QString lockDir; // the folder of the lock files
        const Clock *clock = nullptr; // the time written into and compared with lock files
        const ProcessInspector *processes = nullptr; // the liveness probe for owners
    };

    struct Meta {
        qint32 pid = 0; // always at least 1
        qint64 acquiredAtMs = 0;
        bool operator==(const Meta &) const = default;
    };

    // <storage home>/.orrin-mcp/locks
    [[nodiscard]] static QString defaultLockDir();
    // <home>/.orrin-mcp/locks below the given storage home.
    [[nodiscard]] static QString lockDirUnder(const QString &home);

    // The lock id with every character that is not an ASCII letter or digit, ".", "_" or "-"
    // replaced by "_" (a character made of several code points gives one "_"), then ".lock".
    [[nodiscard]] static QString lockFileName(const QString &id);
    [[nodiscard]] static QString lockPath(const QString &lockDir, const QString &id);

    // The owner recorded in a lock file; none when it is missing, not a small regular file,
    // not a JSON object, or lacks a "pid" that is a whole number from 1 to 2^31-1 or an
    // "acquired_at" that is a whole number of milliseconds.
    [[nodiscard]] static std::optional<Meta> readMeta(const QString &path);

    // Takes the lock for the id, or gives none. Never throws, never waits.
    [[nodiscard]] static std::optional<SendLock> acquire(const QString &id, const Environment &env);

    SendLock(SendLock &&other) noexcept;
    SendLock &operator=(SendLock &&other) noexcept;
    SendLock(const SendLock &) = delete;
    SendLock &operator=(const SendLock &) = delete;
    ~SendLock();

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] qint32 pid() const { return m_pid; }
    [[nodiscard]] qint64 acquiredAtMs() const { return m_acquiredAtMs; }
    [[nodiscard]] bool isReleased() const { return m_released; }

    // Writes the current time as "acquired_at" into the lock file, so that the lock stays
    // fresh for another 60 s. The file is replaced whole in one step, never rewritten in place,
    // so a reader sees the old content or the new; the lock holds the new file from then on.
    // False (and nothing written) when the file at the path is not the one this lock holds with
    // this lock's own content and token, or the lock was released.
    bool refresh();

    // Removes the lock file when it is still the one this lock holds (same device and inode,
    // and its content is this lock's or unreadable). Runs at most once; never fails.
    void release();

private:
    // What is at the lock's path now, as seen from this holder.
    enum class Standing { Ours, Unreadable, Others, Gone };

    SendLock(
        QString path, qint32 pid, qint64 acquiredAtMs, UniqueFd fd, QByteArray token, const Clock *clock);
    [[nodiscard]] Standing standing() const;
    // Puts a new file with this lock's content and the time `at` in the place of the held one, in
    // one step; the new file's descriptor, or none when the held file stayed.
    [[nodiscard]] UniqueFd replaceHeldFile(qint64 at) const;

    QString m_path;
    qint32 m_pid = 0;
    qint64 m_acquiredAtMs = 0;
    UniqueFd m_fd; // the file this lock holds (created, or put in place by refresh()), open while held
    QByteArray m_token;
    const Clock *m_clock = nullptr;
    bool m_released = true;
};

} // namespace zarvo
