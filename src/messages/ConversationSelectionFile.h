#pragma once

#include "core/AtomicFile.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// The file that keeps the conversation open in the Messages pane between runs,
// "messages-selection.json" beside the read-state file: {"selected_conversation_id": text}, the
// member left out when nothing is selected. It names a conversation of its own storage home, so
// it lives there.
//
// Reading never fails: a missing, unreadable or damaged file gives no selection. A damaged file
// (not JSON, not an object, or a member that is not a short text) is moved aside as
// "<name>.corrupt-<stamp>" just before the first new selection is written over it; while it cannot
// be moved, nothing is written over it. Writes are atomic and leave the file at mode 0600.
class ConversationSelectionFile {
public:
    static constexpr const char *kFileName = "messages-selection.json";
    // Longer texts are no conversation id of this application.
    static constexpr qsizetype kMaxIDLength = 512;

    explicit ConversationSelectionFile(QString path);
    // The file beside the read-state file at `readLedgerPath`.
    [[nodiscard]] static QString besideReadLedger(const QString &readLedgerPath);

    [[nodiscard]] const QString &path() const { return m_path; }

    // Reads the file once; remembers whether it was damaged.
    [[nodiscard]] std::optional<QString> load();
    [[nodiscard]] bool foundDamagedFile() const { return m_damaged; }

    // Writes the selection (none: the member left out), creating missing folders. The result may
    // be ignored: the selection in memory holds for the run either way.
    FileWriteResult save(const std::optional<QString> &conversationID, const QDateTime &now);

private:
    QString m_path;
    bool m_damaged = false;
};

} // namespace zarvo
