#pragma once

#include "automations/AutomationStoreError.h"
#include "automations/MessageAutomation.h"
#include "core/LocalCalendar.h"
#include "core/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace zarvo {

class ApprovalAuthenticator;

// The application's owner of <storage home>/.orrin-mcp/automations.json. Every change goes
// through one operation, which validates, changes the list, sorts it (enabled first, then by due
// time) and rewrites the whole file atomically (mode 0600).
//
// The MCP servers write the same file without a lock, so the store looks at the file's signature
// (modification time, size, inode) every 60 s and re-reads the file when it changed; and before
// each change it looks again, re-reads a file changed since its last read or write and applies
// the change by id to what it read, so a proposal written between two of its writes is kept. A
// file that cannot be read or decoded leaves the list empty and is moved aside as
// "automations.json.corrupt-<stamp>" before the first write, which lastError then names.
//
// Main thread only.
class AutomationStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(int enabledCount READ enabledCount NOTIFY countsChanged)
    Q_PROPERTY(int pendingApprovalCount READ pendingApprovalCount NOTIFY countsChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    static constexpr qint64 kReloadIntervalMs = 60000;
    static constexpr qint64 kMaxFileBytes = 16LL * 1024 * 1024;

    struct NewAutomation {
        QString title;
        Platform platform = Platform::IMessage;
        QString toHandle;
        std::optional<QString> toHandleName;
        QString body;
        AutomationCadence cadence = AutomationCadence::weekly;
        QDateTime nextRunAt;
        std::optional<qint64> recurrenceInterval;
        std::optional<QList<qint64>> weekdays;
        bool isEnabled = true;
    };
    using CreateResult = std::variant<MessageAutomation, AutomationStoreError>;
    using Status = std::optional<AutomationStoreError>; // none: done

    // Loads the file at once and starts the 60 s check. Without a path the file is
    // <storage home>/.orrin-mcp/automations.json. Scheduler and authenticator outlive the store.
    AutomationStore(Scheduler &scheduler, ApprovalAuthenticator &approvals,
        std::optional<QString> filePath = std::nullopt, QObject *parent = nullptr);
    ~AutomationStore() override;

    // The calendar of weekday defaults (the user's, by default).
    void setCalendar(std::function<LocalCalendar()> calendar) { m_calendar = std::move(calendar); }

    [[nodiscard]] const QList<MessageAutomation> &automations() const { return m_automations; }
    [[nodiscard]] std::optional<MessageAutomation> automation(const QString &id) const;
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    [[nodiscard]] QString lastErrorText() const { return m_lastError.value_or(QString()); }
    [[nodiscard]] QString filePath() const { return m_filePath; }

    // Reads the file again (failures go to lastError).
    void load();
    // The periodic check: reloads when the signature differs from the last read or write.
    void checkForChanges();

    CreateResult create(const NewAutomation &request);
    [[nodiscard]] Status update(const MessageAutomation &edited);
    [[nodiscard]] Status approve(const QString &id);
    [[nodiscard]] Status setEnabled(const QString &id, bool enabled);
    [[nodiscard]] Status deleteAutomation(const QString &id);
    [[nodiscard]] Status recordGenerated(const QString &id, const QString &draftID, const QDateTime &generatedAt,
        const QDateTime &dueAt, const QDateTime &nextRunAt);
    [[nodiscard]] Status recordFailure(const QString &id, const QString &note);

    // Enabled and approved (the tag is not checked).
    [[nodiscard]] int enabledCount() const;
    // Not authentically approved, paused ones included.
    [[nodiscard]] int pendingApprovalCount() const;
    [[nodiscard]] bool isAuthenticallyApproved(const MessageAutomation &automation) const;

    // The file's "mtime:size:inode", none when its attributes cannot be read.
    [[nodiscard]] static std::optional<QString> signatureOf(const QString &path);

signals:
    void automationsChanged();
    void countsChanged();
    void lastErrorChanged();

private:
    // Re-reads the file when another process changed it since the last read or write.
    void syncWithFile();
    [[nodiscard]] int indexOf(const QString &id) const;
    void sortAndPersist();
    void persist();
    void publish();
    void setLastError(std::optional<QString> error);
    [[nodiscard]] QString now() const;
    [[nodiscard]] int weekdayOf(const QDateTime &when) const;

    Scheduler &m_scheduler;
    ApprovalAuthenticator &m_approvals;
    QString m_filePath;
    std::function<LocalCalendar()> m_calendar;
    QList<MessageAutomation> m_automations;
    std::optional<QString> m_lastError;
    std::optional<QString> m_fileSignature;
    // The reason the file at the path could not be read; it is moved aside before a write.
    std::optional<QString> m_unreadableReason;
    TimerId m_reloadTimer;
};

} // namespace zarvo
