#pragma once

#include "aiclient/LLMVendorHosts.h"
#include "conversations/RecentComposeThread.h"
#include "core/LocalCalendar.h"
#include "core/Scheduler.h"
#include "models/ContextMessage.h"
#include "models/Platform.h"
#include "workpersonal/WorkPersonalDocument.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class AIUsageLedger;
class LabModelPreferences;

// The one store of the Work/Personal filter: the switch, every person's label, the AI
// suggestions, the work description, the weekly schedule and a status line, kept in
// "<home>/.orrin-mcp/work-personal.json" (pretty-printed, sorted keys, mode 0600, written
// atomically). Every assignment to the switch, the mode, the description or the schedule saves
// the whole file once; a change of the schedule also re-synchronises the schedule timer.
//
// The schedule timer runs every 30 s on the injected scheduler while the schedule is on and
// acts only on the edges of the window: the first tick after a re-synchronisation brings the
// switch in line with the window, later ticks switch it only when the window opens or closes.
//
// A missing file gives the defaults, written at once. A file that exists but cannot be read or
// is not a valid Work/Personal file gives the defaults in memory and is left as it is until the
// first save, which moves it aside as "work-personal.json.corrupt-<stamp>" first and names the
// copy in `status` and `lastError`; a file that cannot be moved aside is never written over
// (that save fails).
//
// Main thread only; the AI first pass reads conversations and asks the model on a worker.
class WorkPersonalStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString mode READ modeText WRITE setModeText NOTIFY modeChanged)
    Q_PROPERTY(QString workDescription READ workDescription WRITE setWorkDescription NOTIFY workDescriptionChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool scheduleOn READ scheduleOn WRITE setScheduleOn NOTIFY scheduleChanged)
    Q_PROPERTY(QVariantList scheduleWeekdays READ scheduleWeekdays NOTIFY scheduleChanged)
    Q_PROPERTY(int scheduleStartMinutes READ scheduleStartMinutes WRITE setScheduleStartMinutes NOTIFY scheduleChanged)
    Q_PROPERTY(int scheduleEndMinutes READ scheduleEndMinutes WRITE setScheduleEndMinutes NOTIFY scheduleChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)

public:
    static constexpr const char *kFileName = "work-personal.json";
    static constexpr qint64 kMaxFileBytes = 8LL * 1024 * 1024;
    static constexpr qint64 kScheduleIntervalMs = 30'000;
    static constexpr const char *kReady = "Ready";
    static constexpr const char *kSaveFailed = "Couldn't save Rorivazir settings.";
    static constexpr const char *kNoKey = "Add an API key in Settings to use AI refinement.";
    static constexpr const char *kNothingToRefine = "Nothing to refine \u2014 every conversation is already sorted.";
    static constexpr const char *kRefining = "AI refinement in progress\u2026";
    static constexpr const char *kSourceManual = "manual";
    static constexpr const char *kSourceAI = "ai";
    static constexpr const char *kSourceAutoBusiness = "auto-business";

    struct Dependencies {
        std::optional<QString> homeOverride; // none: the storage home
        Scheduler *scheduler = nullptr; // the clock and the schedule timer; none: the store's own
        AIUsageLedger *usageLedger = nullptr; // budget gate and usage recorder of the AI pass
        const LabModelPreferences *preferences = nullptr; // none: no key, the AI pass refuses
        LLMVendorHosts hosts;
        std::function<LocalCalendar()> calendar; // none: LocalCalendar::current()
        // Runs a job off the main thread; none: the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
    };

    // The recent messages of a conversation, as the loader returns them; blocking, called on a
    // worker. A failed load gives an empty list.
    using ContextLoader = std::function<QList<ContextMessage>(const RecentComposeThread &thread)>;

    explicit WorkPersonalStore(Dependencies dependencies, QObject *parent = nullptr);
    // Below the given home folder, else below the storage home; the store's own timers.
    explicit WorkPersonalStore(std::optional<QString> homeOverride = std::nullopt, QObject *parent = nullptr);
    ~WorkPersonalStore() override;

    [[nodiscard]] QString file() const { return m_file; }
    [[nodiscard]] const WorkPersonalDocument &document() const { return m_doc; }

    [[nodiscard]] bool enabled() const { return m_doc.enabled; }
    void setEnabled(bool enabled);
    [[nodiscard]] WorkPersonalMode mode() const { return m_doc.mode; }
    void setMode(WorkPersonalMode mode);
    [[nodiscard]] QString modeText() const { return toString(m_doc.mode); }
    void setModeText(const QString &raw);
    [[nodiscard]] QString workDescription() const { return m_doc.workDescription; }
    void setWorkDescription(const QString &text);
    [[nodiscard]] const WorkPersonalSchedule &schedule() const { return m_doc.schedule; }
    void setSchedule(const WorkPersonalSchedule &schedule);

    [[nodiscard]] bool scheduleOn() const { return m_doc.schedule.isOn; }
    void setScheduleOn(bool on);
    [[nodiscard]] QVariantList scheduleWeekdays() const;
    // Adds the weekday (1 = Sunday ... 7 = Saturday) when absent, removes it when present.
    Q_INVOKABLE void toggleWeekday(int weekday);
    [[nodiscard]] int scheduleStartMinutes() const { return m_doc.schedule.startMinutes; }
    void setScheduleStartMinutes(int minutes);
    [[nodiscard]] int scheduleEndMinutes() const { return m_doc.schedule.endMinutes; }
    void setScheduleEndMinutes(int minutes);
    // Whether the schedule window is open now, in the store's calendar.
    Q_INVOKABLE bool scheduleActiveNow() const;

    // Person key (WorkPersonalKeys::personKey) to that person's label.
    [[nodiscard]] const QHash<QString, WorkPersonalPersonLabel> &personLabels() const { return m_doc.personLabels; }
    [[nodiscard]] const QHash<QString, WorkPersonalMessageLabel> &messageLabels() const { return m_doc.messageLabels; }
    [[nodiscard]] const std::optional<WorkPersonalLastRun> &lastRun() const { return m_doc.lastRun; }
    [[nodiscard]] const QHash<QString, WorkPersonalAISuggestion> &aiSuggestions() const { return m_doc.aiSuggestions; }

    // The stored label of a person; Unknown when there is none.
    [[nodiscard]] WorkPersonalLabel personLabel(const QString &personKey) const;
    [[nodiscard]] WorkPersonalLabel personLabel(Platform platform, const QString &handle) const;
    [[nodiscard]] WorkPersonalLabel personLabel(const RecentComposeThread &thread) const;
    // No label, or the label Unknown.
    [[nodiscard]] bool isUnsorted(const QString &personKey) const;

    // Stores the label with the time and source, drops the person's suggestion when the source
    // is "manual", and saves.
    void setPersonLabel(WorkPersonalLabel label, const QString &personKey, const QString &source);
    // Removes the person's label (the sorter's undo) and saves.
    void removePersonLabel(const QString &personKey);

    // Writes the whole file; a failure leaves the values in memory and the save-failure status.
    void persist();

    // Labels obvious business senders among the unlabelled one-to-one threads as "business"
    // ("auto-business"); saves once when any was labelled. Returns how many were.
    int autoTagObviousBusinesses(const QList<RecentComposeThread> &threads);

    // One step of the schedule switch.
    void applyScheduleTick(const QDateTime &now);

    // Pre-labels unsorted people with the user's model (at most `cap` of the candidates) and
    // writes every outcome to `status`; `done` runs on the main thread when the pass has ended,
    // also when it stopped before any request. Labels and suggestions go only to people still
    // unsorted when the reply arrives.
    void runAIFirstPass(const QList<RecentComposeThread> &candidates, int cap, ContextLoader contextLoader,
        std::function<void()> done = {});

    [[nodiscard]] QString status() const { return m_status; }

    // Why the file could not be used, or what was done about it; none when it was read or is
    // missing.
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    [[nodiscard]] QString lastErrorText() const { return m_lastError.value_or(QString()); }

    // Reads the file again and publishes what it gives.
    void reload();

    [[nodiscard]] LocalCalendar calendar() const;
    [[nodiscard]] QDateTime now() const;

signals:
    void enabledChanged();
    void modeChanged();
    void workDescriptionChanged();
    void scheduleChanged();
    void personLabelsChanged();
    void aiSuggestionsChanged();
    void statusChanged();
    void lastErrorChanged();
    // Every completed write of the file.
    void saved();

private:
    struct PassOutcome;
    void load(bool initial);
    void publish(WorkPersonalDocument document);
    void setStatus(const QString &status);
    void setLastError(std::optional<QString> error);
    void syncScheduleTimer();
    void finishPass(const PassOutcome &outcome);
    [[nodiscard]] QString nowText() const;

    Dependencies m_deps;
    std::unique_ptr<Scheduler> m_ownScheduler;
    Scheduler *m_scheduler = nullptr;
    QString m_file;
    WorkPersonalDocument m_doc;
    QString m_status = QString::fromUtf8(kReady);
    std::optional<QString> m_lastError;
    // The file at the path could not be used; it is moved aside before the next write.
    bool m_unusableFile = false;
    TimerId m_scheduleTimer;
    std::optional<bool> m_lastScheduleState;
};

} // namespace zarvo
