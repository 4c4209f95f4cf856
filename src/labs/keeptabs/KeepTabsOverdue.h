#pragma once

#include "labs/keeptabs/KeepTabsEntry.h"
#include "labs/keeptabs/KeepTabsStatusResult.h"
#include "priorities/ThreadPrioritiesFile.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>

namespace zarvo {

// The overdue state of one watched person after a status reply.
struct KeepTabsOverdueInfo {
    std::optional<qint64> lastContactedDays;
    std::optional<qint64> lastTextedDays;
    std::optional<qint64> lastCallDays;
    bool isOverdue = false;

    bool operator==(const KeepTabsOverdueInfo &) const = default;
};

// One change the reconciliation makes to the iMessage priority file.
struct KeepTabsFlagChange {
    enum class Kind { set, clear };
    Kind kind = Kind::set;
    qint64 threadId = 0;
    QString reason; // for set

    bool operator==(const KeepTabsFlagChange &) const = default;
};

// The pure rules of overdue state and of the Keep Tabs priority flags.
namespace KeepTabsOverdue {

inline constexpr const char *kReasonPrefix = "Didov: quiet ";

// "no recent contact", "1 day", "13 days", "2 weeks", ...
[[nodiscard]] QString quietLabel(std::optional<qint64> lastContactedDays);
// "today", "yesterday", "5d ago", "2w ago", "3mo ago", "1y ago".
[[nodiscard]] QString terseAgo(qint64 days);

// The smaller of the two when both are known.
[[nodiscard]] std::optional<qint64> lastContact(std::optional<qint64> texted, std::optional<qint64> called);
// Snoozed while now is before the entry's snooze moment (with or without fractional seconds).
[[nodiscard]] bool isSnoozed(const KeepTabsEntry &entry, const QDateTime &now);

struct Applied {
    QMap<QString, KeepTabsOverdueInfo> overdue; // every watched person of the snapshot
    QMap<qint64, QString> desired; // thread id to the flag's reason
};
// The overdue map and the flags wanted from one status reply with signals available.
[[nodiscard]] Applied apply(const QList<KeepTabsStatusRow> &statuses, const QStringList &orderedCanon,
    const QMap<QString, KeepTabsEntry> &entryByCanon, bool autoPrioritize, const QDateTime &now);

// The writes and removals that make the Keep Tabs flags of the iMessage map match `desired`: only
// flags set by "keep-tabs" under decimal keys are ever changed or removed; any other flag on a
// desired thread wins; a matching flag is left alone.
[[nodiscard]] QList<KeepTabsFlagChange> reconcile(const ThreadPriorityMap &imessage, const QMap<qint64, QString> &desired);

} // namespace KeepTabsOverdue
} // namespace zarvo
