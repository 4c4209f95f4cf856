#pragma once

#include "conversations/RecentComposeThread.h"
#include "core/Scheduler.h"
#include "models/ContextMessage.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace zarvo {

class WorkPersonalSorterModel;
class WorkPersonalStore;

// The Work/Personal pane: the recent conversations (both platforms, newest first) with their
// search and label pickers, the sorter's start, the AI first pass with its work-description
// sheet, and the status line. The switch, the schedule and every label live in the store.
// Main thread only; the lists and contexts are read on workers. Every reload carries a token:
// only the newest one is applied.
class WorkPersonalPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *store READ storeObject CONSTANT)
    Q_PROPERTY(QObject *sorter READ sorterObject CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int recentCount READ recentCount NOTIFY rowsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool aiAvailable READ aiAvailable NOTIFY aiAvailableChanged)
    Q_PROPERTY(bool runningAIFirstPass READ runningAIFirstPass NOTIFY runningChanged)
    Q_PROPERTY(bool professionPresented READ professionPresented NOTIFY professionChanged)
    Q_PROPERTY(bool runAfterProfession READ runAfterProfession NOTIFY professionChanged)
    Q_PROPERTY(bool canEditProfession READ canEditProfession NOTIFY professionChanged)
    Q_PROPERTY(QString sortingStatusLine READ sortingStatusLine NOTIFY statusLineChanged)
    Q_PROPERTY(QVariantList labelOptions READ labelOptions CONSTANT)
    Q_PROPERTY(QVariantList weekdayLetters READ weekdayLetters CONSTANT)

public:
    struct Dependencies {
        WorkPersonalStore *store = nullptr;
        Scheduler *scheduler = nullptr; // the sorter's flash
        std::function<bool()> whatsappEnabled;
        std::function<bool()> hasModelKey; // a saved key the Work/Personal lab can use
        // Blocking readers, called on workers.
        std::function<QList<RecentComposeThread>(int limit)> loadIMessage;
        std::function<QList<RecentComposeThread>(int limit)> loadWhatsApp;
        // The conversation's newest messages, oldest first; none when the read failed.
        std::function<std::optional<QList<ContextMessage>>(const RecentComposeThread &thread, int limit)> loadContext;
        // Runs a job off the main thread; none: the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
    };

    explicit WorkPersonalPaneModel(Dependencies dependencies, QObject *parent = nullptr);
    ~WorkPersonalPaneModel() override;

    [[nodiscard]] QObject *storeObject() const;
    [[nodiscard]] QObject *sorterObject() const;
    [[nodiscard]] WorkPersonalSorterModel &sorter() const { return *m_sorter; }
    [[nodiscard]] const QList<RecentComposeThread> &recents() const { return m_recents; }

    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] int recentCount() const { return int(m_recents.size()); }
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool aiAvailable() const { return m_aiAvailable; }
    [[nodiscard]] bool runningAIFirstPass() const { return m_running; }
    [[nodiscard]] bool professionPresented() const { return m_professionPresented; }
    [[nodiscard]] bool runAfterProfession() const { return m_runAfterProfession; }
    [[nodiscard]] bool canEditProfession() const;
    [[nodiscard]] QString sortingStatusLine() const;
    [[nodiscard]] static QVariantList labelOptions();
    [[nodiscard]] static QVariantList weekdayLetters();

    // The pane came on screen: the mode is set to basic (which saves), the key is looked for
    // again and the list reloads.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void reload();
    // A row's picker: the label's raw value for the row's person, as a manual label.
    Q_INVOKABLE void setLabel(const QString &rowID, const QString &label);
    // "Start": a walk over every loaded conversation (never the search result).
    Q_INVOKABLE void startSorting();
    // The AI button: the pass when a work description is saved, else the sheet first.
    Q_INVOKABLE void requestAIFirstPass();
    Q_INVOKABLE void editProfession();
    // The sheet's submit: a text blank after trimming does nothing (false); otherwise it is
    // stored trimmed, the sheet closes, and a pass waiting for it starts.
    Q_INVOKABLE bool submitProfession(const QString &draft);
    Q_INVOKABLE void cancelProfession();
    // Whether the schedule window is open now (the stamp reads it each time it is drawn).
    Q_INVOKABLE bool scheduleActiveNow() const;
    // The schedule's time fields: the date a field shows for a stored minute of the day (today,
    // by the pane's clock) and the minute a chosen time stores.
    Q_INVOKABLE QDateTime scheduleFieldDate(int minutes) const;
    Q_INVOKABLE int scheduleFieldMinutes(const QDateTime &chosen) const;
    // A change of the WhatsApp setting: the list reloads once the pane has been shown.
    void whatsappSettingChanged();
    // The full weekday name of 1 = Sunday ... 7 = Saturday, in the user's language.
    Q_INVOKABLE QString weekdayName(int weekday) const;

signals:
    void rowsChanged();
    void queryChanged();
    void loadingChanged();
    void aiAvailableChanged();
    void runningChanged();
    void professionChanged();
    void statusLineChanged();
    void reloaded();
    void aiFirstPassFinished();

private:
    void runAIFirstPass();
    void setRunning(bool running);
    void applyReload(QList<RecentComposeThread> threads);

    Dependencies m_deps;
    WorkPersonalSorterModel *m_sorter = nullptr;
    QList<RecentComposeThread> m_recents;
    QString m_query;
    bool m_loading = false;
    bool m_aiAvailable = false;
    bool m_running = false;
    bool m_professionPresented = false;
    bool m_runAfterProfession = false;
    quint64 m_loadToken = 0;
    bool m_appeared = false;
};

} // namespace zarvo
