#pragma once

#include "aiusage/AIUsageDatabase.h"
#include "aiusage/AIUsageRecording.h"
#include "core/OrderedWriter.h"

#include <QObject>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <memory>
#include <optional>

namespace zarvo {

class Clock;

// The run's one record of the language-model calls made with the user's own keys, and the
// holder of the monthly budget. Lives on the main thread. The copy in memory is the truth:
// every change rewrites <storage home>/.orrin-mcp/ai-usage.json whole, atomically, mode 0600;
// the file is read once, at construction, and never watched.
//
// The encode and the write run on a writer thread of the ledger's own, in order, the newest
// state replacing one that still waits; the result of each write comes back to lastError
// through the event loop. flush() waits for the file to hold the state in memory (the
// application calls it at quit; destruction does it too).
//
// A file that is not JSON (or not an object, or too large) is moved aside as
// "<name>.corrupt-<yyyyMMddTHHmmss>" and a fresh ledger starts. A path that is a symbolic link,
// a folder or cannot be read is refused, and is moved aside the same way so the next write
// never replaces it. No operation throws; problems reach the user through lastError.
class AIUsageLedger final : public QObject, public AIUsageRecording {
    Q_OBJECT
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool enforce READ enforce NOTIFY databaseChanged)

public:
    static constexpr qsizetype kMaxEvents = 5000;
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    struct Options {
        // None: <storage home>/.orrin-mcp/ai-usage.json.
        std::optional<QString> filePath;
        // None: the system clock.
        const Clock *clock = nullptr;
        // The user's time zone, in which calendar months begin.
        QTimeZone timeZone = QTimeZone::systemTimeZone();
    };

    AIUsageLedger();
    explicit AIUsageLedger(Options options, QObject *parent = nullptr);
    ~AIUsageLedger() override;

    static QString defaultFilePath();

    // Appends the event, drops events before the previous calendar month (and unreadable time
    // stamps), keeps the newest 5000, then writes.
    void record(const AIUsageEvent &event) override;

    // A negative or NaN cap is stored as 0 (no cap for the gate); an infinite one is refused
    // and changes nothing. An unchanged value writes nothing.
    void setMonthlyCap(std::optional<double> capUSD);
    // The enforce switch of the settings section; an unchanged value writes nothing.
    void setEnforce(bool enforce);
    // Empties the events, keeps the budget; nothing to clear writes nothing.
    void clearHistory();
    // Writes the database as it is (schema version 1). Callers that change database() through
    // mutableDatabase() call it afterwards.
    void persist();
    // Blocks until every change so far is in the file, and brings lastError up to date.
    void flush();

    [[nodiscard]] const AIUsageDatabase &database() const { return m_database; }
    AIUsageDatabase &mutableDatabase() { return m_database; }
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    [[nodiscard]] QString lastErrorText() const { return m_lastError.value_or(QString()); }
    [[nodiscard]] bool enforce() const { return m_database.budget.enforce; }
    [[nodiscard]] QString filePath() const { return m_filePath; }

    // Newest first by time stamp, stable; unreadable time stamps last.
    [[nodiscard]] QList<AIUsageEvent> eventsNewestFirst() const;
    static void sortNewestFirst(QList<AIUsageEvent> &events);

    // The clock's time and the user's time zone, for the month figures of the ledger's users.
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] const QTimeZone &timeZone() const { return m_timeZone; }

signals:
    void databaseChanged();
    void lastErrorChanged();

private:
    void load();
    void pruneEvents(const QDateTime &now);
    std::optional<QString> quarantineFile(const QDateTime &now);
    void setLastError(std::optional<QString> error);
    void applyWriteResult();

    QString m_filePath;
    std::unique_ptr<Clock> m_ownClock;
    const Clock *m_clock = nullptr;
    QTimeZone m_timeZone;
    AIUsageDatabase m_database;
    std::optional<QString> m_lastError;
    std::uint64_t m_appliedWrite = 0;
    // Last: its thread is joined before anything else of the ledger goes.
    std::unique_ptr<OrderedWriter> m_writer;
};

} // namespace zarvo
