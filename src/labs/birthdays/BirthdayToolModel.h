#pragma once

#include "birthdays/UpcomingBirthday.h"
#include "preferences/QuietHours.h"
#include "services/ContactMatch.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace zarvo {

class BirthdayGeneratorController;
class Scheduler;
struct TimerId;

// What the Birthday Texts screen draws and does, over the run's birthday controller: when the
// list loads (on show, on a window or mode change, after a stale Contacts re-export), the inboxes
// with their triage, the missing-birthday rows, the manual add with its Contacts search, the
// calendar month, and the two hand-offs to the Messages pane. The screen's own state lives here
// for as long as the screen does; only gap dismissals are stored. Main thread.
class RelativeTimeTicker;

class BirthdayToolModel : public QObject {
    Q_OBJECT
    // "idle", "loading", "loaded" or "failed".
    Q_PROPERTY(QString state READ stateName NOTIFY listChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY listChanged)
    Q_PROPERTY(bool signalsAvailable READ signalsAvailable NOTIFY listChanged)
    Q_PROPERTY(QVariantList approved READ approved NOTIFY listChanged)
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY listChanged)
    Q_PROPERTY(QVariantList otherUpcoming READ otherUpcoming NOTIFY listChanged)
    Q_PROPERTY(QVariantList dismissed READ dismissed NOTIFY listChanged)
    Q_PROPERTY(QVariantList visibleGaps READ visibleGaps NOTIFY listChanged)
    Q_PROPERTY(int reminderCount READ reminderCount NOTIFY listChanged)
    // 0 "Next 30 days", 1 "Next 90 days", 2 "All year".
    Q_PROPERTY(int windowChoice READ windowChoice WRITE setWindowChoice NOTIFY viewChanged)
    // 0 list, 1 calendar.
    Q_PROPERTY(int viewMode READ viewMode WRITE setViewMode NOTIFY viewChanged)
    Q_PROPERTY(bool showDismissed READ showDismissed WRITE setShowDismissed NOTIFY viewChanged)
    Q_PROPERTY(bool showManualAdd READ showManualAdd WRITE setShowManualAdd NOTIFY viewChanged)
    Q_PROPERTY(int monthOffset READ monthOffset WRITE setMonthOffset NOTIFY viewChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY viewChanged)
    // One map per grid cell: blank, day, marked, line (first name or "n 🎂"), tooltip, label.
    Q_PROPERTY(QVariantList calendarCells READ calendarCells NOTIFY listChanged)
    Q_PROPERTY(QString contactQuery READ contactQuery WRITE setContactQuery NOTIFY searchChanged)
    // id, name, hasHandle, birthdayText, busy.
    Q_PROPERTY(QVariantList contactMatches READ contactMatches NOTIFY searchChanged)
    // What a screen reader hears after a search: "3 matching contacts", "No matching contacts".
    Q_PROPERTY(QString searchAnnouncement READ searchAnnouncement NOTIFY searchChanged)

public:
    static constexpr qint64 kSearchDebounceMs = 250;
    static constexpr int kSearchLimit = 20;
    static constexpr qint64 kStaleExportSeconds = 900;

    struct Dependencies {
        BirthdayGeneratorController *controller = nullptr; // required
        Scheduler *scheduler = nullptr; // required: the search pause and the current time
        // Settings: the default send minute and quiet hours; none: 540 and the defaults.
        std::function<int()> defaultSendMinute;
        std::function<QuietHours()> quietHours;
        // Hand-offs: set the Messages pane's request, then show it.
        std::function<void(const QStringList &handles)> openConversation;
        std::function<void(const QString &handle, const QString &name, const std::optional<QDateTime> &at)> compose;
        // The address book: access, the last export, an export that calls `done` when it ended.
        std::function<bool()> contactsAuthorized;
        std::function<std::optional<QDateTime>()> lastExportAt;
        std::function<void(std::function<void()> done)> exportContacts;
        // A name search of the address book; run off the main thread.
        std::function<QList<ContactMatch>(const QString &query, int limit)> searchContacts;
        // Runs a job off the main thread; none means the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
        // Where gap dismissals are kept; empty: the real home's file.
        QString dismissalsPath;
        // On each beat, a list loaded on an earlier local day is loaded again, so that "Today",
        // "Tomorrow" and "in 6 days" count from the new day; none: only a new load recounts.
        RelativeTimeTicker *ticker = nullptr;
    };

    explicit BirthdayToolModel(Dependencies dependencies, QObject *parent = nullptr);
    ~BirthdayToolModel() override;

    // The window of each choice, in days.
    [[nodiscard]] static int windowDaysOf(int choice);

    [[nodiscard]] QString stateName() const;
    [[nodiscard]] QString failureMessage() const;
    [[nodiscard]] bool signalsAvailable() const;
    [[nodiscard]] QVariantList approved() const;
    [[nodiscard]] QVariantList suggestions() const;
    [[nodiscard]] QVariantList otherUpcoming() const;
    [[nodiscard]] QVariantList dismissed() const;
    [[nodiscard]] QVariantList visibleGaps() const;
    [[nodiscard]] int reminderCount() const;
    [[nodiscard]] int windowChoice() const { return m_windowChoice; }
    void setWindowChoice(int choice);
    [[nodiscard]] int viewMode() const { return m_viewMode; }
    void setViewMode(int mode);
    [[nodiscard]] bool showDismissed() const { return m_showDismissed; }
    void setShowDismissed(bool on);
    [[nodiscard]] bool showManualAdd() const { return m_showManualAdd; }
    void setShowManualAdd(bool on);
    [[nodiscard]] int monthOffset() const { return m_monthOffset; }
    void setMonthOffset(int offset);
    [[nodiscard]] QString monthTitle() const;
    [[nodiscard]] QVariantList calendarCells() const;
    [[nodiscard]] QString contactQuery() const { return m_contactQuery; }
    void setContactQuery(const QString &query);
    [[nodiscard]] QVariantList contactMatches() const;
    [[nodiscard]] QString searchAnnouncement() const { return m_searchAnnouncement; }

    [[nodiscard]] const QSet<QString> &dismissedGapIDs() const { return m_dismissedGapIDs; }

    // The console built the screen anew: everything the screen keeps for its own lifetime starts
    // afresh (the window and mode, the calendar month, the archive and manual add, the snoozes,
    // the typed dates and the Contacts search, whose answer still on its way is dropped). The
    // list, the gaps and the stored dismissals belong to the run and stay. Called before the
    // first appeared() of each new screen.
    Q_INVOKABLE void screenBuilt();
    // Every showing: the stored dismissals, then a load unless one runs or the list on hand
    // already has the window, the gaps once, and a re-export when the last one is stale.
    Q_INVOKABLE void appeared();
    // Re-export (with access), then reload with fresh signals and reload the gaps.
    Q_INVOKABLE void refreshAll();

    Q_INVOKABLE void openConversation(const QString &rowID);
    Q_INVOKABLE void draftScheduledText(const QString &rowID);
    Q_INVOKABLE void curate(const QString &rowID, const QString &flag);
    Q_INVOKABLE void snoozeSuggestion(const QString &rowID);
    Q_INVOKABLE void setGapBirthday(const QString &gapID, const QString &text);
    Q_INVOKABLE void addGap(const QString &gapID);
    Q_INVOKABLE void dismissGap(const QString &gapID);
    Q_INVOKABLE void snoozeGap(const QString &gapID);
    Q_INVOKABLE void showRemindersAgain();
    Q_INVOKABLE void setMatchBirthday(const QString &matchID, const QString &text);
    Q_INVOKABLE void addMatch(const QString &matchID);

    // The date field: {shown, valid, text, accessibleName}; {date, includeYear}; the text a
    // picked date writes.
    Q_INVOKABLE QVariantMap interpretation(const QString &text) const;
    Q_INVOKABLE QVariantMap prefill(const QString &text) const;
    Q_INVOKABLE QString writeBack(const QDate &picked, bool includeYear) const;
    // A typed date that would be saved (trimmed of white space and parsed).
    Q_INVOKABLE bool dateParses(const QString &text) const;

    // The shared widgets: the avatar's tint and initials, the date tile's month and day.
    Q_INVOKABLE int avatarTint(const QString &name) const;
    Q_INVOKABLE QString initials(const QString &name) const;
    Q_INVOKABLE QVariantMap tileParts(const QString &nextOccurrence) const;

signals:
    void listChanged();
    void viewChanged();
    void searchChanged();

private:
    [[nodiscard]] QList<UpcomingBirthday> rows() const;
    // The rows of the window chosen: none further away than its title says.
    [[nodiscard]] QList<UpcomingBirthday> windowRows() const;
    [[nodiscard]] std::optional<UpcomingBirthday> rowByID(const QString &id) const;
    [[nodiscard]] QVariantMap rowMap(const UpcomingBirthday &row) const;
    [[nodiscard]] QVariantList rowMaps(const QList<UpcomingBirthday> &rows) const;
    [[nodiscard]] QDate today() const;
    void recountIfTheDayChanged();
    [[nodiscard]] QDate shownMonth() const;
    void loadWindow(int days);
    void refreshContactsIfStale();
    void startSearch();
    void saveDismissals();
    void background(std::function<void()> job);

    Dependencies m_deps;
    int m_windowChoice = 0;
    int m_viewMode = 0;
    int m_monthOffset = 0;
    bool m_showDismissed = false;
    bool m_showManualAdd = false;
    QSet<QString> m_snoozedSuggestionIDs;
    QSet<QString> m_snoozedGapIDs;
    QSet<QString> m_dismissedGapIDs;
    QString m_contactQuery;
    QList<ContactMatch> m_contactMatches;
    // The local day of the list on show.
    QDate m_loadedDay;
    QHash<QString, QString> m_matchBirthday;
    QHash<QString, QString> m_gapBirthday;
    QString m_searchAnnouncement;
    quint64 m_searchGeneration = 0;
    quint64 m_searchTimer = 0;
};

} // namespace zarvo
