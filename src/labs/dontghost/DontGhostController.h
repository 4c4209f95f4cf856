#pragma once

#include "aiclient/LLMVendorHosts.h"
#include "labs/dontghost/DontGhostCacheStore.h"
#include "labs/dontghost/DontGhostDismissalStore.h"
#include "labs/dontghost/DontGhostError.h"
#include "labs/dontghost/DontGhostPaths.h"
#include "labs/dontghost/DontGhostScanner.h"
#include "labs/dontghost/DontGhostStatus.h"
#include "labs/dontghost/DontGhostSuggestion.h"
#include "models/Draft.h"
#include "models/DraftList.h"
#include "whatsapp/WhatsAppRPCClient.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace zarvo {

class AIUsageLedger;
class AnalyticsClient;
class DiagnosticsStore;
class DraftSender;
class DraftStore;
class LabModelPreferences;
class Defaults;
class ThreadPriorityStore;

// The controller behind the Don't Ghost screen: the published cards and status, the scan on
// demand (scanners, cross-platform merge, dismissals, the optional AI triage, the merge with
// the cached cards and the pending-work rule), the restore of the cached cards when it is
// created, and the actions on one card (stage, send now, schedule, dismiss, mark replied, the
// typed text, a status line). Main thread only; database reads, requests to the model and
// cache saves run on workers. Every scan and cache load carries a token: only the newest one
// publishes and saves, so overlapping scans end with the one started last.
class RelativeTimeTicker;

class DontGhostController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList suggestions READ suggestionList NOTIFY suggestionsChanged)
    Q_PROPERTY(int suggestionCount READ suggestionCount NOTIFY suggestionsChanged)
    // The cards' identities in order: changes only when a card comes or goes, so the views'
    // cards are not rebuilt while the user types into one.
    Q_PROPERTY(QStringList suggestionIds READ suggestionIds NOTIFY suggestionIdsChanged)
    // Grows at every change of any card's content.
    Q_PROPERTY(int revision READ revision NOTIFY suggestionsChanged)
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY statusChanged)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY statusChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(bool isLoadingCache READ isLoadingCache NOTIFY busyChanged)
    Q_PROPERTY(bool boostEnabled READ boostEnabled WRITE setBoostEnabled NOTIFY boostEnabledChanged)
    // The key check and the two lines that follow it: told again whenever what they read (the
    // saved keys, the lab's model choice, the AI boost switch) gives other words.
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY aiLinesChanged)
    Q_PROPERTY(bool hasRun READ hasRun NOTIFY statusChanged)
    Q_PROPERTY(QString statusSubtitle READ statusSubtitle NOTIFY aiLinesChanged)
    Q_PROPERTY(QString costLine READ costLine NOTIFY aiLinesChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY busyChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY busyChanged)
    // Grows when a card's own state changes: its priority flag, its inline draft, a send in flight.
    Q_PROPERTY(int cardRevision READ cardRevision NOTIFY cardStateChanged)

public:
    struct Dependencies {
        DontGhostPaths paths;
        DraftStore *drafts = nullptr; // the scan's pending-work snapshot and every reply
        const DraftSender *sender = nullptr; // Send Now; none: Send Now reports a failure
        const LabModelPreferences *preferences = nullptr; // none: no AI triage
        Defaults *defaults = nullptr; // where the AI boost switch is written
        ThreadPriorityStore *priorities = nullptr; // the cards' priority toggle; none: no toggle
        AIUsageLedger *ledger = nullptr;
        AnalyticsClient *analytics = nullptr; // none: the shared client
        const DiagnosticsStore *diagnostics = nullptr; // none: nothing logged
        LLMVendorHosts hosts;
        WhatsAppRPCClient::CallOptions whatsApp;
        QThreadPool *pool = nullptr; // none: the application's pool
        std::function<QDateTime()> now; // none: the system clock
        // On each beat the status line's age and the cards' activity lines are told again (only
        // when their words changed); none: they age only with the next change.
        RelativeTimeTicker *ticker = nullptr;
        // Whether the cache is restored at once when the controller is created.
        bool loadCacheOnCreate = true;
    };

    static constexpr const char *kScanningOnDevice = "Scanning on-device...";
    static constexpr const char *kScanningWithAI = "Finding quiet conversations worth a nudge...";
    static constexpr const char *kReasoning = "Reasoning over which threads to nudge and which to let rest...";
    static constexpr const char *kLoadingCache = "Loading cached threads...";
    static constexpr const char *kDraftSource = "Zarvo UI";
    static constexpr const char *kFollowUpPriorityReason = "Don't Ghost: worth a check-in";
    static constexpr const char *kOwedReplyPriorityReason = "Don't Ghost: they're waiting on a reply";
    static constexpr int kContextMessages = 8;

    explicit DontGhostController(Dependencies dependencies, QObject *parent = nullptr);
    ~DontGhostController() override;

    const QList<DontGhostSuggestion> &suggestions() const { return m_suggestions; }
    const DontGhostStatus &status() const { return m_status; }
    bool isBusy() const { return m_busy; }
    bool isLoadingCache() const { return m_loadingCache; }
    const DontGhostCacheStore &cache() const { return m_cache; }
    const DontGhostDismissalStore &dismissals() const { return m_dismissals; }

    QVariantList suggestionList() const;
    QStringList suggestionIds() const;
    int revision() const { return m_revision; }
    // One card's fields for the views; empty when the card is gone.
    Q_INVOKABLE QVariantMap suggestion(const QString &id) const;
    int suggestionCount() const { return int(m_suggestions.size()); }
    QString statusKind() const { return m_status.kindName(); }
    QString statusLabel() const { return m_status.label(now()); }
    bool boostEnabled() const;
    // Writes the switch; after a scan or while the cache loads, starts a new scan at once.
    void setBoostEnabled(bool enabled);
    // A saved key of either vendor that the lab can use.
    bool hasKey() const;
    bool hasRun() const { return m_status.kind != DontGhostStatus::Kind::Idle; }
    QString statusSubtitle() const;
    QString costLine() const;
    QString emptyTitle() const;
    QString emptyMessage() const;

    // The screen came into view: the first time the cached cards are restored; every time the
    // pending-work rule is applied again and the key check is made afresh.
    Q_INVOKABLE void appear();
    // Makes the key check and the cost line again (a key saved or removed in Settings, another
    // model chosen) and announces them when their words changed. Also done on every beat of the
    // ticker and whenever the application becomes active again.
    Q_INVOKABLE void recheckAILines();

    // Starts a scan against the run's draft store and returns at once.
    Q_INVOKABLE void refresh();
    // Re-applies the pending-work rule to the published cards with the draft store's list.
    Q_INVOKABLE void suppressPendingWork();
    void suppressPendingWork(const DraftList &drafts);

    // --- Actions on one card (by its identity for the views) ---
    void dismiss(const DontGhostSuggestion &suggestion);
    void markReplied(const DontGhostSuggestion &suggestion);
    void updateDraftText(qint64 threadID, const QString &text);
    // The staged draft, or nothing (the status line says why).
    std::optional<Draft> queueDraft(const DontGhostSuggestion &suggestion, const QString &body,
        const std::optional<QDateTime> &scheduledAt, bool approveScheduledDraft);
    void scheduleDraft(const DontGhostSuggestion &suggestion, const QDateTime &scheduledAt);
    // `done` gets the draft when it stays unsent or marking it sent failed, nothing when the
    // reply was sent and recorded or staging failed; on the main thread.
    void sendNow(const DontGhostSuggestion &suggestion, const std::optional<Draft> &existingDraft,
        std::function<void(std::optional<Draft>)> done);
    void mark(qint64 threadID, const QString &status);
    // Send Now with `done` told whether the reply went out and was recorded.
    void sendNowReporting(const DontGhostSuggestion &suggestion, const std::optional<Draft> &existingDraft,
        std::function<void(std::optional<Draft>, bool sent)> done);
    // Waits until every cache save handed to the writer thread has landed.
    void flushCacheWrites();

    Q_INVOKABLE void dismiss(const QString &id);
    Q_INVOKABLE void markReplied(const QString &id);
    Q_INVOKABLE void updateDraftText(const QString &id, const QString &text);
    Q_INVOKABLE void queueReply(const QString &id);
    Q_INVOKABLE void sendNow(const QString &id);
    Q_INVOKABLE void scheduleReply(const QString &id, const QDateTime &scheduledAt);

    // --- A card's own state, by identity ---
    int cardRevision() const { return m_cardRevision; }
    // Whether the thread is in the Messages priority queue; the toggle flags it high or clears it.
    Q_INVOKABLE bool isPriority(const QString &id) const;
    Q_INVOKABLE void togglePriority(const QString &id);
    // The staged draft a failed Send Now left behind (shown inline and reused), or empty.
    Q_INVOKABLE QString inlineDraftId(const QString &id) const;
    // Whether that draft has been sent meanwhile (Send Now then stays disabled).
    Q_INVOKABLE bool inlineDraftSent(const QString &id) const;
    Q_INVOKABLE bool isSending(const QString &id) const;
    // The text a card opens with: the suggestion's typed reply, else the body of the unsent
    // composer draft kept for the same person on the same platform (then also the suggestion's).
    Q_INVOKABLE QString openingText(const QString &id);
    // Keeps the composer's text as a composer draft when the card leaves the screen. `card` is the
    // card's last view of its suggestion (it may have left the list already).
    Q_INVOKABLE void autosaveComposer(const QVariantMap &card, const QString &text);
    // Where the schedule picker of a new card starts: an hour from now.
    Q_INVOKABLE QDateTime defaultScheduleTime() const;
    // The card's conversation preview: the last 10 messages, oldest first, in the transcript
    // widgets' form, the sender shown on an incoming message that opens a run of incoming ones.
    [[nodiscard]] static QVariantList previewMessages(const DontGhostSuggestion &suggestion);
    static constexpr int kPreviewMessages = 10;
    // "You wrote last 5 days ago", "Last from them 2 days ago".
    [[nodiscard]] static QString activityLabel(const DontGhostSuggestion &suggestion, const QDateTime &now);
    // The unsent composer draft of the suggestion's person and platform.
    [[nodiscard]] static std::optional<Draft> composerAutosaveDraft(
        const DraftList &drafts, Platform platform, const QString &handle);

    // --- Pure rules ---
    [[nodiscard]] static QList<DontGhostSuggestion> merge(
        const QList<DontGhostSuggestion> &current, const QList<DontGhostSuggestion> &cached);
    [[nodiscard]] static QList<DontGhostSuggestion> suggestionsExcludingPendingWork(
        const QList<DontGhostSuggestion> &suggestions, const DraftList &drafts);
    [[nodiscard]] static QString canonicalHandle(const QString &handle);
    [[nodiscard]] static QList<ContextMessage> contextMessages(const DontGhostSuggestion &suggestion);

signals:
    void suggestionsChanged();
    void suggestionIdsChanged();
    void statusChanged();
    void busyChanged();
    void boostEnabledChanged();
    void aiLinesChanged();
    // A scan or cache load published (or failed), for tests and the screen.
    void scanFinished(bool succeeded);
    void cacheLoadFinished(bool succeeded);
    void cardStateChanged();
    // A Send Now from the card went through: the card clears its composer.
    void composerCleared(const QString &id);

private:
    struct ScanOutcome;

    void loadCachedResults();
    void finishScan(quint64 token, const ScanOutcome &outcome, const DraftList &snapshot, qint64 startedMs);
    void setStatus(const DontGhostStatus &status);
    void setBusy(bool busy, bool loadingCache);
    void publish(QList<DontGhostSuggestion> suggestions);
    void saveCacheInBackground(const QList<DontGhostSuggestion> &suggestions);
    void log(const QString &name, const QVariantMap &metadata) const;
    AnalyticsClient &analytics() const;
    QThreadPool *pool() const;
    DontGhostScanner::Environment scanEnvironment() const;
    bool aiRequested() const;
    const DontGhostSuggestion *find(const QString &id) const;
    QDateTime now() const;
    // The relative texts as of now, announced when they read differently from the last ones.
    void retellRelativeTimes();
    [[nodiscard]] QStringList activityLabels() const;

    Dependencies m_deps;
    DontGhostCacheStore m_cache;
    DontGhostDismissalStore m_dismissals;
    QList<DontGhostSuggestion> m_suggestions;
    DontGhostStatus m_status;
    bool m_busy = false;
    bool m_loadingCache = false;
    bool m_cacheRestored = false;
    int m_revision = 0;
    QStringList m_publishedIds;
    QString m_toldStatusLabel;
    struct AILines {
        bool hasKey = false;
        QString subtitle;
        QString costLine;
        bool operator==(const AILines &) const = default;
    };
    AILines aiLines() const;
    AILines m_toldAILines;
    QStringList m_toldActivityLabels;
    quint64 m_token = 0; // the newest scan or cache load; older ones publish nothing
    std::unique_ptr<QThreadPool> m_cacheWriter; // one thread, so saves land in order
    QHash<QString, Draft> m_inlineDrafts; // Send Now's staged draft per card, reused on retry
    QSet<QString> m_sending; // cards whose Send Now is in flight
    int m_cardRevision = 0;
    void cardChanged();
};

} // namespace zarvo
