#pragma once

#include "analytics/AnalyticsClient.h"
#include "birthdays/UpcomingBirthday.h"
#include "engines/EngineRunner.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

namespace zarvo {

// The one client of the birthday engine for the run: the list of upcoming birthdays with its
// load state, the contacts without a birthday (gaps), and curation (pin, unpin, mute, unmute)
// and added people. Every engine run goes to a worker and comes back here; a list answer is
// used only when no newer load started meanwhile. A successful curation changes every row with
// that id in the loaded list at once instead of reloading. Main thread only.
//
// The Birthdays screen and the Messages pane's reminders share it, so the last load wins.
class BirthdayGeneratorController : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Loading, Loaded, Failed };

    static constexpr int kDefaultWindowDays = 30;

    struct Engine {
        // Where the engine is; none when it is not found. Asked afresh before every run.
        std::function<std::optional<QString>()> resolveBinary;
        std::function<EngineOutcome<BirthdayListResult>(const QString &, qint64, bool)> list;
        std::function<EngineOutcome<GapsResult>(const QString &)> gaps;
        // True when the curation command started and exited with status 0.
        std::function<bool(const QString &, const QStringList &)> curate;
        // Runs a job off the main thread; none means the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
        // Records a product-analytics event; none means the shared client.
        std::function<void(AnalyticsEvent, const AnalyticsClient::Properties &)> capture;
        // The year a typed birthday is read against; none means this year in local time.
        std::function<int()> currentYear;

        // The birthday engine found by CompanionLocator, run through BirthdayEngine.
        [[nodiscard]] static Engine standard(qint64 timeoutMs = EngineRunner::kDefaultTimeoutMs);
        // No engine at all: every list load fails at once, everything else does nothing.
        [[nodiscard]] static Engine none();
    };

    explicit BirthdayGeneratorController(QObject *parent = nullptr);
    explicit BirthdayGeneratorController(Engine engine, QObject *parent = nullptr);

    [[nodiscard]] virtual State state() const { return m_state; }
    // The list while the state is Loaded.
    [[nodiscard]] virtual std::optional<BirthdayListResult> result() const { return m_result; }
    // Why the load failed, while the state is Failed.
    [[nodiscard]] virtual QString failureReason() const { return m_failure; }
    // A gaps load has ended (well or not) at least once.
    [[nodiscard]] virtual bool gapsLoaded() const { return m_gapsLoaded; }

    // Ids of rows and people with a curation or add run under way.
    [[nodiscard]] const QSet<QString> &busy() const { return m_busy; }
    [[nodiscard]] const QList<GapContact> &gaps() const { return m_gaps; }
    // The window of the last load request.
    [[nodiscard]] int currentWindowDays() const { return m_currentWindowDays; }
    [[nodiscard]] quint64 loadGeneration() const { return m_loadGeneration; }

    // Starts a fresh load of the birthdays within `windowDays`; an earlier load is not waited
    // for, its answer is dropped.
    virtual void load(int windowDays, bool refreshSignals);
    // Loads the contacts without a birthday; nothing without a birthday engine.
    virtual void loadGaps();
    // flag: "--pin", "--unpin", "--mute" or "--unmute"; anything else is ignored.
    void curate(const UpcomingBirthday &row, const QString &flag);
    // Pins a person with a typed birthday, then reloads the list and the gaps; a birthday that
    // does not parse starts nothing.
    void addBirthday(const GapContact &gap, const QString &birthday);
    void addMatch(const QString &name, const std::optional<QString> &bestHandle, const QString &birthday);

    // The list result with the curation applied to every row whose id is rowID.
    [[nodiscard]] static BirthdayListResult applyCuration(
        const BirthdayListResult &result, const QString &rowID, const QString &flag);

signals:
    void stateChanged();
    void gapsLoadedChanged();
    void gapsChanged();
    void busyChanged();

private:
    void addPerson(const QString &name, const std::optional<QString> &handle, const QString &birthday);
    void background(std::function<void()> job);
    void capture(AnalyticsEvent event, const AnalyticsClient::Properties &properties);
    void setBusy(const QString &id, bool on);
    [[nodiscard]] std::optional<QString> binary() const;

    Engine m_engine;
    State m_state = State::Idle;
    std::optional<BirthdayListResult> m_result;
    QString m_failure;
    QSet<QString> m_busy;
    QList<GapContact> m_gaps;
    int m_currentWindowDays = kDefaultWindowDays;
    bool m_gapsLoaded = false;
    quint64 m_loadGeneration = 0;
};

} // namespace zarvo
