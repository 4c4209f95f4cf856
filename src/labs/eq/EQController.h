#pragma once

#include "aiclient/LLMVendorHosts.h"
#include "labs/eq/EQError.h"
#include "labs/eq/EQMessage.h"
#include "labs/eq/EQPaths.h"
#include "labs/eq/EQPerson.h"
#include "labs/eq/EQStatus.h"
#include "preferences/EQContextDepth.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QThreadPool;

namespace zarvo {

class AIUsageLedger;
class AnalyticsClient;
class Clock;
class LabModelPreferences;

// The store behind the reflection-report screen: the people a report can be about, the short
// preview of the chosen thread, and one report run (checks, the thread's sample, the prompt,
// one call to the user's model, the trimmed markdown reply). Everything stays in memory.
// Main thread only; the database reads and the call run on the pool and publish back here.
// People loads and previews publish when they end, the later finisher winning. A report run
// publishes only while nothing has cleared the report since it started: one that ends after
// the screen moved to another person or question is dropped.
class EQController : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        EQPaths paths;
        const LabModelPreferences *preferences = nullptr; // none: no key, no report
        AIUsageLedger *ledger = nullptr; // the budget check and usage records; none: always allowed
        AnalyticsClient *analytics = nullptr; // none: the shared client
        LLMVendorHosts hosts;
        QThreadPool *pool = nullptr; // none: the application's pool
        const Clock *clock = nullptr; // none: the system clock
    };

    static constexpr const char *kLoadingPeople = "Loading recent people...";
    static constexpr const char *kAsking = "Asking AI for an EQ report...";
    static constexpr const char *kEmptyQuestion = "Choose a prompt or write your own.";
    static constexpr int kShownSampleMessages = 8;

    explicit EQController(Dependencies dependencies, QObject *parent = nullptr);
    ~EQController() override;

    const QList<EQPerson> &people() const { return m_people; }
    const QList<EQMessage> &messages() const { return m_messages; }
    const QString &report() const { return m_report; }
    const EQStatus &status() const { return m_status; }
    bool isBusy() const { return m_busy; }
    QString statusLabel() const;

    AIUsageLedger *usageLedger() const { return m_deps.ledger; }
    void setUsageLedger(AIUsageLedger *ledger) { m_deps.ledger = ledger; }
    const LabModelPreferences *preferences() const { return m_deps.preferences; }
    QDateTime now() const;

    void loadPeople();
    void preview(const std::optional<EQPerson> &person);
    void generate(const std::optional<EQPerson> &person, const QString &relationship, EQContextDepth depth,
        const QString &prompt);
    // The screen moved to another person or question: no report, status idle, and a run in
    // flight publishes nothing.
    void clearReport();

    // "Reading past year context with Ana..."
    [[nodiscard]] static QString readingText(EQContextDepth depth, const QString &displayName);

signals:
    void peopleChanged();
    void messagesChanged();
    void reportChanged();
    void statusChanged();
    void busyChanged();
    // For tests and the screen: a load, preview or run has published (or was dropped).
    void peopleLoadFinished(bool succeeded);
    void previewFinished();
    void reportRunFinished(bool succeeded);

private:
    void setStatus(const EQStatus &status);
    void setBusy(bool busy);
    void setMessages(const QList<EQMessage> &messages);
    void setReport(const QString &report);
    void finishRun(quint64 generation, const EQResult<QString> &outcome, qint64 startedMs);
    AnalyticsClient &analytics() const;
    QThreadPool *pool() const;
    qint64 elapsedMs() const;

    Dependencies m_deps;
    QList<EQPerson> m_people;
    QList<EQMessage> m_messages;
    QString m_report;
    EQStatus m_status;
    bool m_busy = false;
    quint64 m_reportGeneration = 0; // grows at every clear; a run publishes only into its own
};

} // namespace zarvo
