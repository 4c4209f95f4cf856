#pragma once

#include "labs/recap/ChatterfoldEngineContract.h"
#include "labs/recap/ChatterfoldGeneratedExperience.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class AnalyticsClient;
class ProcessRunner;
class Scheduler;

// Runs the recap engine and publishes what the recap pane shows: nothing yet, a run under way, a
// finished story or the failure of the last run. Main thread only. One run at a time: a second
// generate while a run is under way is ignored, so a double press starts one engine.
//
// The engine is a child process of the application, started without a shell and owned by this
// controller: its standard output goes to the null device and its standard error is searched for
// the database marker as it arrives, never kept. The run waits on the event loop, not on a thread.
// A run that has not ended after ten minutes (on the injected scheduler) is stopped, SIGTERM and
// then SIGKILL, and fails with its own sentence. Destroying the controller kills a running engine,
// and so does the application's end, even by a crash; the controller is meant to live as long as
// the application, so closing the pane does not cancel a run.
class ChatterfoldGeneratorController : public QObject {
    Q_OBJECT
    // "idle", "generating", "done" or "failed".
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(bool generating READ isGenerating NOTIFY stateChanged)
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY stateChanged)
    Q_PROPERTY(bool fdaMissing READ fdaMissing NOTIFY stateChanged)
    // The story of the done state; empty otherwise.
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY stateChanged)
    Q_PROPERTY(QUrl readAccessDirectory READ readAccessDirectory NOTIFY stateChanged)
public:
    struct State {
        enum class Kind { idle, generating, done, failed };
        Kind kind = Kind::idle;
        std::optional<ChatterfoldGeneratedExperience> experience; // done
        QString reason; // failed
        bool fdaMissing = false; // failed

        bool operator==(const State &) const = default;
        static State idle() { return {}; }
        static State generating() { return { Kind::generating, std::nullopt, {}, false }; }
        static State done(ChatterfoldGeneratedExperience experience) { return { Kind::done, std::move(experience), {}, false }; }
        static State failed(QString reason, bool fdaMissing) { return { Kind::failed, std::nullopt, std::move(reason), fdaMissing }; }
    };

    // How one job ended: the page's path, an engine failure (the contract's sentence), or any
    // other failure with its description.
    struct JobResult {
        std::optional<QString> pagePath;
        std::optional<ChatterfoldEngineContract::Failure> engineFailure;
        QString otherFailure;
    };
    using JobDone = std::function<void(const JobResult &)>;
    // Runs the engine once for (engine path, output folder, include names) and calls done once,
    // from the event loop, on the main thread. The context owns the job: when it is destroyed first
    // the job is ended and done is never called.
    using JobRunner = std::function<void(const QString &, const QString &, bool, QObject *context, JobDone done)>;

    static constexpr qint64 kEngineTimeoutMs = 10 * 60 * 1000;
    static constexpr qint64 kKillGraceMs = 3000;

    struct Dependencies {
        // Where the engine is; none: the companion locator, asked afresh before every run.
        std::function<std::optional<QString>()> binaryResolver;
        // None: the engine through defaultJob() with the scheduler's watchdog.
        JobRunner jobRunner;
        // The output folder; empty: "Downloads/chatterfold" in the user's real home folder.
        QString outputDirectory;
        // The watchdog's timers and the clock of durations; none: a scheduler of its own.
        Scheduler *scheduler = nullptr;
        qint64 engineTimeoutMs = kEngineTimeoutMs;
        AnalyticsClient *analytics = nullptr; // none: the shared client
    };

    explicit ChatterfoldGeneratorController(Dependencies dependencies, QObject *parent = nullptr);
    ~ChatterfoldGeneratorController() override;

    [[nodiscard]] const State &state() const { return m_state; }
    [[nodiscard]] bool isGenerating() const { return m_state.kind == State::Kind::generating; }
    [[nodiscard]] QString failureReason() const { return m_state.reason; }
    [[nodiscard]] bool fdaMissing() const { return m_state.fdaMissing; }
    [[nodiscard]] QUrl pageUrl() const;
    [[nodiscard]] QUrl readAccessDirectory() const;
    [[nodiscard]] QString outputDirectory() const;

    // Starts one run; ignored while one is under way.
    Q_INVOKABLE void generate(bool includeNames);
    // Only from idle: shows the page an earlier run left in the output folder, if there is one,
    // with the includeNames given here.
    Q_INVOKABLE void restoreExistingIfIdle(bool includeNames);
    // Back to idle (the story's "Exit"); the page stays on disk. Ignored while a run is under way,
    // since that run still ends in its own state.
    Q_INVOKABLE void exitToIdle();

    // Shows a state without a run (the gallery's sample states).
    void preview(const State &state);

    // The experience for the page in outputDirectory when a file is there; none otherwise.
    [[nodiscard]] static std::optional<ChatterfoldGeneratedExperience> existingExperience(
        bool includeNames, const QString &outputDirectory);
    // The engine inside the application's folder, else beside it (or the override variable).
    [[nodiscard]] static std::optional<QString> defaultBinaryPath();
    // The default output folder: "Downloads/chatterfold" below the storage home.
    [[nodiscard]] static QString defaultOutputDirectory();
    // The default job: runs the engine with the contract's arguments, owned by the context, stopped
    // by the scheduler's watchdog after timeoutMs.
    static void defaultJob(const QString &engine, const QString &outputFolder, bool includeNames, QObject *context,
        Scheduler &scheduler, qint64 timeoutMs, JobDone done);

signals:
    void stateChanged();

private:
    void setState(State state);
    void finishRun(const JobResult &result, bool includeNames, const QString &folder, qint64 startedMs);
    [[nodiscard]] QString stateName() const;
    [[nodiscard]] AnalyticsClient &analytics() const;
    [[nodiscard]] Scheduler &scheduler() const;

    Dependencies m_deps;
    std::unique_ptr<Scheduler> m_ownScheduler;
    State m_state;
    // Each run's job lives in a context object of its own, so a finished run's leftovers never
    // reach a later one.
    QPointer<QObject> m_runContext;
};

} // namespace zarvo
