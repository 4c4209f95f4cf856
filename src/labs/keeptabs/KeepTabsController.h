#pragma once

#include "engines/EngineRunner.h"
#include "labs/keeptabs/KeepTabsCadenceResult.h"
#include "labs/keeptabs/KeepTabsOverdue.h"
#include "labs/keeptabs/KeepTabsRecommendResult.h"
#include "labs/keeptabs/KeepTabsStatusResult.h"
#include "services/ContactMatch.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace zarvo {

class Clock;
class KeepTabsStore;
class ThreadPriorityStore;

// The working half of Keep Tabs over the watchlist: the engine's recommendations (leaving out the
// watched and the dismissed), dismissals, adding a contact and fetching its suggested cadence,
// overdue state from the engine's last-contact days and, with auto-prioritize on, the level-3
// "keep-tabs" flags of overdue iMessage people in the priority queue (only flags it set itself
// are ever changed or removed). Main thread only; engine runs go to a worker and come back here.
//
// Every recommendation load and every status run carries a token: only the newest one's reply is
// used, so an older reply that ends last never undoes a newer change.
class KeepTabsController : public QObject {
    Q_OBJECT
    // "idle", "loading", "loaded" or "failed".
    Q_PROPERTY(QString recommendState READ recommendStateName NOTIFY recommendStateChanged)
    Q_PROPERTY(QString recommendFailure READ recommendFailure NOTIFY recommendStateChanged)
    // The loaded recommendations (maps with id, name, bestHandle, why, suggestedFrequencyDays,
    // lastTextedDays, lastCallDays); empty unless loaded.
    Q_PROPERTY(QVariantList recommendations READ recommendationsForView NOTIFY recommendStateChanged)
    Q_PROPERTY(bool recommendSignalsAvailable READ recommendSignalsAvailable NOTIFY recommendStateChanged)
    Q_PROPERTY(bool recommendContactsAvailable READ recommendContactsAvailable NOTIFY recommendStateChanged)
    // By canonical key: lastContactedDays, lastTextedDays, lastCallDays (absent when unknown), isOverdue.
    Q_PROPERTY(QVariantMap overdue READ overdueForView NOTIFY overdueChanged)
    Q_PROPERTY(int dueCount READ dueCount NOTIFY overdueChanged)
    Q_PROPERTY(bool signalsAvailable READ signalsAvailable NOTIFY overdueChanged)
    Q_PROPERTY(QVariantMap manualCadence READ manualCadenceForView NOTIFY manualCadenceChanged)
    Q_PROPERTY(QStringList manualCadenceLoading READ manualCadenceLoadingList NOTIFY manualCadenceChanged)
public:
    enum class RecommendState { idle, loading, loaded, failed };

    static constexpr int kRecommendLimit = 40;
    static constexpr qint64 kSnoozeSeconds = 604800;

    struct Engine {
        // Where the engine is; none when it is not found. Asked afresh before every run.
        std::function<std::optional<QString>()> resolveBinary;
        std::function<EngineOutcome<KeepTabsRecommendResult>(const QString &, const QStringList &, int)> recommend;
        std::function<EngineOutcome<KeepTabsCadenceResult>(const QString &, const QStringList &)> cadence;
        std::function<EngineOutcome<KeepTabsStatusResult>(const QString &, const QStringList &)> status;
        // Runs a job off the main thread; none means the application's pool.
        std::function<void(std::function<void()>)> runInBackground;

        // The birthday engine found by CompanionLocator, run through KeepTabsEngine.
        [[nodiscard]] static Engine standard(qint64 timeoutMs = EngineRunner::kDefaultTimeoutMs);
    };

    KeepTabsController(KeepTabsStore &store, ThreadPriorityStore &priorities, const Clock &clock,
        Engine engine = Engine::standard(), QObject *parent = nullptr);

    [[nodiscard]] RecommendState recommendState() const { return m_recommendState; }
    [[nodiscard]] const std::optional<KeepTabsRecommendResult> &loadedResult() const { return m_loaded; }
    [[nodiscard]] const QMap<QString, KeepTabsOverdueInfo> &overdue() const { return m_overdue; }
    [[nodiscard]] bool signalsAvailable() const { return m_signalsAvailable; }
    [[nodiscard]] const QMap<QString, KeepTabsCadenceRow> &manualCadence() const { return m_manualCadence; }
    [[nodiscard]] const QSet<QString> &manualCadenceLoading() const { return m_manualCadenceLoading; }
    [[nodiscard]] bool recommendLoaded() const { return m_recommendLoaded; }
    [[nodiscard]] QString recommendFailure() const { return m_failure; }
    [[nodiscard]] int dueCount() const;

    static QString matchKey(const ContactMatch &match);

    Q_INVOKABLE void loadRecommendations(bool force, bool silent);
    void dismissRecommendation(const KeepTabsRecommendation &recommendation);
    bool add(const ContactMatch &match, int frequencyDays);
    void loadCadence(const ContactMatch &match);
    // Looks the cadence up again (its last-contact days count from the day of the lookup); the
    // row already there stays until the new one arrives.
    void reloadCadence(const ContactMatch &match);
    Q_INVOKABLE void setAutoPrioritize(bool on);
    void recomputeOverdueAndSyncPriorities(const QDateTime &now);
    Q_INVOKABLE void recompute();

    // The screen's actions, by canonical key or recommendation id.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setFrequency(const QString &canon, int days);
    Q_INVOKABLE void snooze(const QString &canon);
    Q_INVOKABLE void unsnooze(const QString &canon);
    Q_INVOKABLE void remove(const QString &canon);
    Q_INVOKABLE bool addRecommendation(const QString &id, int frequencyDays);
    Q_INVOKABLE void dismissRecommendationById(const QString &id);
    Q_INVOKABLE bool addContact(const QString &name, const QString &bestHandle, int frequencyDays);
    Q_INVOKABLE void loadCadenceFor(const QString &name, const QString &bestHandle);

signals:
    void recommendStateChanged();
    void overdueChanged();
    void manualCadenceChanged();

private:
    void setRecommendState(RecommendState state);
    void applyStatuses(const KeepTabsStatusResult &reply, const QStringList &orderedCanon,
        const QMap<QString, KeepTabsEntry> &entryByCanon, bool autoPrioritize, const QDateTime &now);
    void reconcileKeepTabsPriorities(const QMap<qint64, QString> &desired);
    void background(std::function<void()> job);
    void startCadence(const ContactMatch &match, bool again);
    [[nodiscard]] std::optional<KeepTabsRecommendation> recommendationById(const QString &id) const;

    [[nodiscard]] QString recommendStateName() const;
    [[nodiscard]] QVariantList recommendationsForView() const;
    [[nodiscard]] bool recommendSignalsAvailable() const { return m_loaded && m_loaded->signalsAvailable; }
    [[nodiscard]] bool recommendContactsAvailable() const { return m_loaded && m_loaded->contactsAvailable; }
    [[nodiscard]] QVariantMap overdueForView() const;
    [[nodiscard]] QVariantMap manualCadenceForView() const;
    [[nodiscard]] QStringList manualCadenceLoadingList() const;

    KeepTabsStore &m_store;
    ThreadPriorityStore &m_priorities;
    const Clock &m_clock;
    Engine m_engine;

    RecommendState m_recommendState = RecommendState::idle;
    std::optional<KeepTabsRecommendResult> m_loaded;
    QString m_failure;
    QMap<QString, KeepTabsOverdueInfo> m_overdue;
    bool m_signalsAvailable = true;
    QMap<QString, KeepTabsCadenceRow> m_manualCadence;
    QSet<QString> m_manualCadenceLoading;
    bool m_recommendLoaded = false;
    quint64 m_loadGeneration = 0;
    quint64 m_statusGeneration = 0;
};

} // namespace zarvo
