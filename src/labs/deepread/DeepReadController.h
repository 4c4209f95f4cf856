#pragma once

#include "aiclient/LLMVendorHosts.h"
#include "labs/deepread/DeepReadError.h"
#include "labs/deepread/DeepReadInsights.h"
#include "labs/deepread/DeepReadStats.h"
#include "preferences/LabModelPreferences.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace zarvo {

class AIUsageLedger;
class AIUsageRecording;
class AnalyticsClient;
class Clock;

// The model's reply text and the model that wrote it.
struct DeepReadCompletion {
    QString text;
    QString modelID;
};

// The object behind the Deep Read panel: the last insights at once from the cache file, and on
// request one deep read: the budget check, a scan of the last year of one-to-one metadata, the
// check that there is enough history, the model call and its reading, the cache write, usage
// and analytics. Main thread only; the scan, the call, the reading and the cache write run on
// one worker task per run, and `isBusy` keeps runs from overlapping. A run cannot be cancelled:
// it always ends ready or failed. The feature flag is decided by the host, not here.
class DeepReadController : public QObject {
    Q_OBJECT
    // "idle", "loading", "ready" or "failed".
    Q_PROPERTY(QString stateKind READ stateKind NOTIFY stateChanged)
    // The loading or failure text; empty otherwise.
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    // The ready insights for the cards; empty otherwise.
    Q_PROPERTY(QVariantMap insights READ insightsMap NOTIFY stateChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)

public:
    struct State {
        enum class Kind { Loading, Ready, Failed, Idle };
        Kind kind = Kind::Idle;
        QString text; // Loading and Failed
        std::optional<DeepReadInsights> insights; // Ready

        bool operator==(const State &) const = default;
        static State idle() { return {}; }
        static State loading(QString text) { return { Kind::Loading, std::move(text), std::nullopt }; }
        static State ready(DeepReadInsights insights) { return { Kind::Ready, {}, std::move(insights) }; }
        static State failed(QString text) { return { Kind::Failed, std::move(text), std::nullopt }; }
    };

    // Reads and aggregates the history; callable on any thread.
    using Scanner = std::function<DeepReadResult<DeepReadStats>()>;
    // Asks the model; callable on any thread. The recorder is the run's usage ledger, or none.
    using Completer
        = std::function<DeepReadResult<DeepReadCompletion>(const DeepReadStats &, AIUsageRecording *)>;

    struct Dependencies {
        QString cacheFile; // empty: the storage home's cache file
        // None: the storage home's Messages database, 365 days up to the clock's now.
        Scanner scanner;
        // None: the lab's model selection, read as a run starts, through the shared request layer.
        Completer completer;
        const LabModelPreferences *preferences = nullptr; // the budget check and the default completer
        LLMVendorHosts hosts;
        AnalyticsClient *analytics = nullptr; // none: the shared client
        const Clock *clock = nullptr; // none: the system clock
        QThreadPool *pool = nullptr; // none: the application's pool
    };

    static constexpr int kWindowDays = 365;
    static constexpr int kMinimumMessages = 25;
    static constexpr const char *kReadingText = "Reading a year of texting metadata\u2026";
    static constexpr const char *kAskingText = "Asking your model for the deep read\u2026";

    explicit DeepReadController(Dependencies dependencies, QObject *parent = nullptr);
    ~DeepReadController() override;

    [[nodiscard]] const State &state() const { return m_state; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const QString &cacheFile() const { return m_deps.cacheFile; }

    // The application's usage ledger; the host sets it each time the panel comes on screen.
    void setUsageLedger(AIUsageLedger *ledger);
    [[nodiscard]] AIUsageLedger *usageLedger() const;

    // Starts a run and returns at once. Nothing happens while busy, nor without `force` while
    // insights are shown.
    Q_INVOKABLE void generate(bool force);

    QString stateKind() const;
    QString stateText() const { return m_state.text; }
    QVariantMap insightsMap() const;

    // The cache write (failures ignored) and the text a failure shows.
    static void storeCache(const DeepReadInsights &insights, const QString &path);
    [[nodiscard]] static QString userFacingError(const DeepReadError &error);
    // The completer used when none is given, over a selection read beforehand.
    [[nodiscard]] static Completer defaultCompleter(
        std::optional<LabModelSelection> selection, LLMVendorHosts hosts);

signals:
    void stateChanged();
    void busyChanged();
    // A run ended (ready or failed), for tests and hosts.
    void runFinished(bool succeeded);

private:
    void setState(State state);
    void setBusy(bool busy);
    void finish(const DeepReadResult<DeepReadInsights> &outcome, qint64 startedMs);
    AnalyticsClient &analytics() const;
    QThreadPool *pool() const;

    Dependencies m_deps;
    // The clock, shared with the worker tasks so that a run outliving the controller still reads it.
    std::shared_ptr<const Clock> m_clock;
    QPointer<AIUsageLedger> m_ledger;
    State m_state;
    bool m_busy = false;
};

} // namespace zarvo
