#pragma once

#include "core/AtomicFile.h"
#include "messages/ConversationReadLedger.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// The file that keeps the read ledger between runs, "messages-read-state.json" in the .orrin-mcp
// folder of the storage home.
//
// Reading never fails: a missing, unreadable or damaged file gives an empty ledger and leaves the
// file where it is. A damaged file (not JSON, or not a ledger) is moved aside as
// "<name>.corrupt-<stamp>" just before the first new ledger is written over it; while it cannot
// be moved, nothing is written over it. Writes are atomic, compact, and leave the file at mode 0600.
class ConversationReadLedgerFile {
public:
    static constexpr const char *kFileName = "messages-read-state.json";

    explicit ConversationReadLedgerFile(QString path);
    // The file in the current storage home (read from the environment on every call).
    [[nodiscard]] static QString defaultPath();

    [[nodiscard]] const QString &path() const { return m_path; }

    // Reads the file once; remembers whether it was damaged.
    [[nodiscard]] ConversationReadLedger load();
    [[nodiscard]] bool foundDamagedFile() const { return m_damaged; }

    // Writes the ledger, creating missing folders. The result may be ignored: the ledger in memory
    // stays valid for the run either way.
    FileWriteResult save(const ConversationReadLedger &ledger, const QDateTime &now);

    // Where the damaged file was moved, once that happened.
    [[nodiscard]] const std::optional<QString> &movedAsidePath() const { return m_movedAside; }

private:
    QString m_path;
    bool m_damaged = false;
    std::optional<QString> m_movedAside;
};

} // namespace zarvo
