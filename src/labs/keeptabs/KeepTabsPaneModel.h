#pragma once

#include "labs/keeptabs/ArcadeAsteroidsModel.h"
#include "labs/keeptabs/KeepTabsCadenceResult.h"
#include "labs/keeptabs/KeepTabsScreenPolicy.h"
#include "services/DebouncedContactSearch.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>

namespace zarvo {

class Clock;
class Defaults;
class KeepTabsController;
class KeepTabsStore;
class RelativeTimeTicker;
class Scheduler;

// What the Didov screen draws, derived afresh from the controller and the store on every change:
// the ranked rows, the hero's markers and counts, the fresh recommendations; and the screen's own
// view state (the in-touch disclosure and its sort). It also makes the hero's game and hands a
// person to the Messages pane.
class KeepTabsPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controllerObject CONSTANT)
    Q_PROPERTY(QObject *store READ storeObject CONSTANT)
    Q_PROPERTY(QVariantList attention READ attention NOTIFY changed)
    Q_PROPERTY(QVariantList inTouch READ inTouch NOTIFY changed)
    Q_PROPERTY(QVariantList markers READ markers NOTIFY changed)
    Q_PROPERTY(QVariantList freshRecommendations READ freshRecommendations NOTIFY changed)
    Q_PROPERTY(int dueCount READ dueCount NOTIFY changed)
    Q_PROPERTY(int orbitCount READ orbitCount NOTIFY changed)
    Q_PROPERTY(int recommendedCount READ recommendedCount NOTIFY changed)
    Q_PROPERTY(bool showInTouch READ showInTouch WRITE setShowInTouch NOTIFY changed)
    // "alphabetical" or "frequency".
    Q_PROPERTY(QString inTouchSort READ inTouchSort WRITE setInTouchSort NOTIFY changed)
    // [{days, label}] in picker order.
    Q_PROPERTY(QVariantList frequencies READ frequencies CONSTANT)
    // The manual add: the name search (at most 8 matches) and the person chosen from it.
    Q_PROPERTY(QObject *contactSearch READ contactSearchObject CONSTANT)
    // {id, name, bestHandle, hasHandle}, empty while searching.
    Q_PROPERTY(QVariantMap selectedMatch READ selectedMatchForView NOTIFY manualChanged)
    Q_PROPERTY(bool selectedLoading READ selectedLoading NOTIFY manualChanged)
    Q_PROPERTY(QString selectedContextLine READ selectedContextLine NOTIFY manualChanged)
    // The cadence the controls start at for the chosen person.
    Q_PROPERTY(int selectedStartDays READ selectedStartDays NOTIFY manualChanged)
public:
    static constexpr int kManualSearchLimit = 8;

    struct Dependencies {
        KeepTabsController *controller = nullptr;
        KeepTabsStore *store = nullptr;
        Defaults *defaults = nullptr;
        Scheduler *scheduler = nullptr; // the game's tick and the current time
        // Asks the Messages pane to open the conversation with these handles and shows it.
        std::function<void(const QStringList &handles)> openConversation;
        // The address-book name search (blocking, run off the main thread) and where it runs.
        DebouncedContactSearch::Search searchContacts;
        DebouncedContactSearch::Runner runSearch;
        // On a beat that finds the local day changed since the watchlist's last-contact days were
        // counted, they are counted again (and a chosen person's cadence looked up again), so
        // "today", "yesterday" and "5d ago" count from the new day; none: only the next count.
        RelativeTimeTicker *ticker = nullptr;
    };

    explicit KeepTabsPaneModel(Dependencies dependencies, QObject *parent = nullptr);

    [[nodiscard]] QVariantList attention() const;
    [[nodiscard]] QVariantList inTouch() const;
    [[nodiscard]] QVariantList markers() const;
    [[nodiscard]] QList<ArcadeOrbitMarker> heroMarkers() const;
    [[nodiscard]] QVariantList freshRecommendations() const;
    [[nodiscard]] int dueCount() const;
    [[nodiscard]] int orbitCount() const;
    [[nodiscard]] int recommendedCount() const;
    [[nodiscard]] bool showInTouch() const { return m_showInTouch; }
    void setShowInTouch(bool on);
    [[nodiscard]] QString inTouchSort() const;
    void setInTouchSort(const QString &sort);
    [[nodiscard]] QVariantList frequencies() const;

    // The console built the screen anew: what the screen keeps for its own lifetime starts afresh
    // (the in-touch disclosure closed and sorted A–Z, the manual add back to an empty search with
    // no one chosen, an answer still on its way dropped). The watchlist, the recommendations and
    // the cadence lookups belong to the run and stay. Called before the controller's appeared()
    // of each new screen.
    Q_INVOKABLE void screenBuilt();

    // A fresh game for one hero, owned by `owner`.
    Q_INVOKABLE zarvo::ArcadeAsteroidsModel *createGame(QObject *owner);
    // The game's friends become the markers on show.
    Q_INVOKABLE void syncFriends(zarvo::ArcadeAsteroidsModel *game) const;
    Q_INVOKABLE void openConversation(const QString &handle);
    Q_INVOKABLE int nearestFrequency(int days) const;
    Q_INVOKABLE QString frequencyLabel(int days) const;
    // The chip label of the named cadence nearest to the days.
    Q_INVOKABLE QString shortFrequencyLabel(int days) const;
    Q_INVOKABLE QString quietLabel(const QVariant &lastContactedDays) const;
    Q_INVOKABLE QString terseAgo(int days) const;
    Q_INVOKABLE QString arcadeLabel(const QString &name) const;
    Q_INVOKABLE int glyphShape(const QString &canonicalKey) const;

    [[nodiscard]] DebouncedContactSearch &contactSearch() { return *m_search; }
    [[nodiscard]] const std::optional<ContactMatch> &selectedMatch() const { return m_selected; }
    [[nodiscard]] QVariantMap selectedMatchForView() const;
    [[nodiscard]] bool selectedLoading() const;
    [[nodiscard]] QString selectedContextLine() const;
    [[nodiscard]] int selectedStartDays() const;
    // Whether a match's handle belongs to someone already watched.
    Q_INVOKABLE bool matchOnList(const QString &bestHandle) const;
    // Starts the cadence lookup for the listed match, then chooses it; the search leaves the screen.
    Q_INVOKABLE void selectMatch(const QString &id);
    // Back to the kept query and results, which are searched once more.
    Q_INVOKABLE void backToResults();
    // Adds the chosen person with the cadence; on success the query and results are cleared.
    Q_INVOKABLE bool addSelected(int frequencyDays);

signals:
    void changed();
    void manualChanged();

private:
    [[nodiscard]] KeepTabsScreenPolicy::Ranked ranked() const;
    [[nodiscard]] std::optional<QList<KeepTabsRecommendation>> fresh() const;
    [[nodiscard]] QVariantMap row(const KeepTabsEntry &entry) const;
    [[nodiscard]] QDateTime now() const;
    QObject *controllerObject() const;
    QObject *storeObject() const;
    QObject *contactSearchObject() const;
    [[nodiscard]] std::optional<KeepTabsCadenceRow> selectedRow() const;
    void recountIfTheDayChanged();

    Dependencies m_deps;
    bool m_showInTouch = false;
    KeepTabsScreenPolicy::InTouchSort m_sort = KeepTabsScreenPolicy::InTouchSort::alphabetical;
    DebouncedContactSearch *m_search = nullptr;
    std::optional<ContactMatch> m_selected;
    // The local day the overdue days on show were counted on.
    QDate m_countedDay;
};

} // namespace zarvo
