/*
 * Turns the store's watchlist and the controller's figures into lists, counts and labels for the
 * view. The getters cache nothing and derive their answer on each call, so the changed and
 * manualChanged signals are what make a view read them again. The manual add has two states, held
 * in m_selected: empty while the search is active, set once a match is chosen and the search is
 * switched off. Choosing starts a cadence lookup in the controller, whose row the selected getters
 * then find by match id. A tick on a new local day makes the controller count again.
 */
#include "labs/keeptabs/KeepTabsPaneModel.h"

#include "core/RelativeTimeTicker.h"
#include "core/Scheduler.h"
#include "labs/keeptabs/ArcadeAsteroidsModel.h"
#include "labs/keeptabs/KeepTabsController.h"
#include "labs/keeptabs/KeepTabsFrequency.h"
#include "labs/keeptabs/KeepTabsStore.h"
#include "services/ContactAvatarStore.h"

#include <algorithm>

namespace zarvo {

namespace {

// An absent value becomes an invalid QVariant rather than 0, so the view can tell "no record" from
// "today". quietLabel() turns an invalid or null variant back into an empty optional.
QVariant optionalDays(const std::optional<qint64> &days)
{
    return days ? QVariant(*days) : QVariant();
}

} // namespace

// Controller, store and scheduler must be set. The ticker may be null, and then nothing here
// starts a recount when the day changes.
KeepTabsPaneModel::KeepTabsPaneModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    connect(m_deps.controller, &KeepTabsController::overdueChanged, this, &KeepTabsPaneModel::changed);
    connect(m_deps.controller, &KeepTabsController::recommendStateChanged, this, &KeepTabsPaneModel::changed);
    connect(m_deps.store, &KeepTabsStore::databaseChanged, this, &KeepTabsPaneModel::changed);
    DebouncedContactSearch::Options search;
    search.search = m_deps.searchContacts;
    search.limit = kManualSearchLimit;
    search.runInBackground = m_deps.runSearch;
    m_search = new DebouncedContactSearch(*m_deps.scheduler, std::move(search), this);
    connect(m_deps.controller, &KeepTabsController::manualCadenceChanged, this, &KeepTabsPaneModel::manualChanged);
    // A store change also refreshes the manual add, because whether a match is already listed
    // depends on the watchlist.
    connect(m_deps.store, &KeepTabsStore::databaseChanged, this, &KeepTabsPaneModel::manualChanged);
    // The engine counts the days since the last text or call from the day it runs.
    connect(m_deps.controller, &KeepTabsController::overdueChanged, this,
        [this] { m_countedDay = now().toLocalTime().date(); });
    if (m_deps.ticker)
        connect(m_deps.ticker, &RelativeTimeTicker::ticked, this, &KeepTabsPaneModel::recountIfTheDayChanged);
}

// Runs on each tick but acts once per local day: after a count on Monday, Monday's ticks return
// early and the first one past midnight recounts. An invalid m_countedDay means no count has been
// reported yet.
void KeepTabsPaneModel::recountIfTheDayChanged()
{
    const QDate today = now().toLocalTime().date();
    if (!m_countedDay.isValid() || m_countedDay == today)
        return;
    // Noted before the recount is asked for, so later ticks of the same day return early even if
    // overdueChanged has not arrived yet.
    m_countedDay = today;
    m_deps.controller->recompute();
    if (m_selected)
        m_deps.controller->reloadCadence(*m_selected);
}

QObject *KeepTabsPaneModel::contactSearchObject() const
{
    return m_search;
}

// Finds the cadence row under the chosen person's match id. An empty result can mean that no one
// is chosen, that the lookup is still running or that it left no row; selectedLoading() singles
// out the second case.
std::optional<KeepTabsCadenceRow> KeepTabsPaneModel::selectedRow() const
{
    if (!m_selected)
        return std::nullopt;
    const auto &rows = m_deps.controller->manualCadence();
    const auto it = rows.find(DebouncedContactSearch::matchId(*m_selected));
    if (it == rows.end())
        return std::nullopt;
    return *it;
}

QVariantMap KeepTabsPaneModel::selectedMatchForView() const
{
    if (!m_selected)
        return {};
    return { { QStringLiteral("id"), DebouncedContactSearch::matchId(*m_selected) },
        { QStringLiteral("name"), m_selected->name },
        { QStringLiteral("bestHandle"), m_selected->bestHandle.value_or(QString()) },
        { QStringLiteral("hasHandle"), m_selected->bestHandle && !m_selected->bestHandle->isEmpty() } };
}

// If a row is already held while another lookup runs, this stays false and the held figures remain
// in use.
bool KeepTabsPaneModel::selectedLoading() const
{
    return m_selected && m_deps.controller->manualCadenceLoading().contains(DebouncedContactSearch::matchId(*m_selected))
        && !selectedRow();
}

QString KeepTabsPaneModel::selectedContextLine() const
{
    const auto row = selectedRow();
    return KeepTabsScreenPolicy::manualAddContextLine(
        row ? std::optional<qint64>(row->suggestedFrequencyDays) : std::nullopt,
        row ? row->lastContactedDays : std::nullopt);
}

int KeepTabsPaneModel::selectedStartDays() const
{
    const auto row = selectedRow();
    if (!row)
        return int(KeepTabsFrequency::weekly);
    // The engine's number is 64 bits wide, and converting an oversized one to int could change its
    // value or sign. Clamping first keeps it in int range: 5000000000 becomes 100000 before the
    // nearest named cadence is picked.
    return int(KeepTabsFrequencies::nearest(int(std::clamp<qint64>(row->suggestedFrequencyDays, -100000, 100000))));
}

bool KeepTabsPaneModel::matchOnList(const QString &bestHandle) const
{
    const std::optional<QString> key = ContactAvatarStore::canonicalKey(bestHandle);
    return key && m_deps.store->isWatched(*key);
}

// Silently ignores an id the search has no match for, a match without a handle and a person
// already watched. The store's add() refuses the last two as well.
void KeepTabsPaneModel::selectMatch(const QString &id)
{
    const std::optional<ContactMatch> match = m_search->match(id);
    if (!match || !match->bestHandle || match->bestHandle->isEmpty() || matchOnList(*match->bestHandle))
        return;
    // The lookup starts first, so a fresh one shows its loading line at once.
    m_deps.controller->loadCadence(*match);
    m_selected = match;
    m_search->setActive(false);
    emit manualChanged();
}

void KeepTabsPaneModel::backToResults()
{
    if (!m_selected)
        return;
    m_selected.reset();
    m_search->setActive(true);
    emit manualChanged();
}

// A refusal by the controller leaves the choice and the search as they are, so the user can try
// again or go back.
bool KeepTabsPaneModel::addSelected(int frequencyDays)
{
    if (!m_selected || !m_deps.controller->add(*m_selected, frequencyDays))
        return false;
    m_selected.reset();
    // Cleared before the search is switched on again, so it doesn't resume with the query that
    // found the person just added.
    m_search->clear();
    m_search->setActive(true);
    emit manualChanged();
    return true;
}

QObject *KeepTabsPaneModel::controllerObject() const
{
    return m_deps.controller;
}

QObject *KeepTabsPaneModel::storeObject() const
{
    return m_deps.store;
}

QDateTime KeepTabsPaneModel::now() const
{
    return m_deps.scheduler ? m_deps.scheduler->now() : QDateTime::currentDateTimeUtc();
}

KeepTabsScreenPolicy::Ranked KeepTabsPaneModel::ranked() const
{
    return KeepTabsScreenPolicy::rank(m_deps.store->watchlist(), m_deps.controller->overdue());
}

// An empty optional means the recommendations aren't loaded; an empty list means they are and
// nothing is left after filtering. The filter runs against the current database, so adding or
// dismissing someone drops them without asking the engine again.
std::optional<QList<KeepTabsRecommendation>> KeepTabsPaneModel::fresh() const
{
    if (m_deps.controller->recommendState() != KeepTabsController::RecommendState::loaded
        || !m_deps.controller->loadedResult())
        return std::nullopt;
    return KeepTabsScreenPolicy::freshRecommendations(*m_deps.controller->loadedResult(), m_deps.store->database());
}

QVariantMap KeepTabsPaneModel::row(const KeepTabsEntry &e) const
{
    const auto &overdue = m_deps.controller->overdue();
    const auto info = overdue.find(e.canonicalKey);
    // The reads through info below are guarded by hasInfo, because info is the end iterator when
    // the controller has no figures for this person.
    const bool hasInfo = info != overdue.end();
    return {
        { QStringLiteral("canonicalKey"), e.canonicalKey },
        { QStringLiteral("displayName"), e.displayName },
        { QStringLiteral("handle"), e.handle },
        { QStringLiteral("transport"), toString(e.transport) },
        { QStringLiteral("targetFrequencyDays"), e.targetFrequencyDays },
        { QStringLiteral("snoozed"), KeepTabsOverdue::isSnoozed(e, now()) },
        { QStringLiteral("status"), toString(KeepTabsScreenPolicy::arcadeStatus(e, overdue, now())) },
        { QStringLiteral("hasInfo"), hasInfo },
        { QStringLiteral("isOverdue"), hasInfo && info->isOverdue },
        { QStringLiteral("lastContactedDays"), hasInfo ? optionalDays(info->lastContactedDays) : QVariant() },
        { QStringLiteral("lastTextedDays"), hasInfo ? optionalDays(info->lastTextedDays) : QVariant() },
        { QStringLiteral("lastCallDays"), hasInfo ? optionalDays(info->lastCallDays) : QVariant() },
    };
}

QVariantList KeepTabsPaneModel::attention() const
{
    QVariantList rows;
    // The range-for keeps the whole temporary from ranked() alive while its attention member is
    // walked.
    for (const KeepTabsEntry &e : ranked().attention)
        rows << row(e);
    return rows;
}

QVariantList KeepTabsPaneModel::inTouch() const
{
    QVariantList rows;
    for (const KeepTabsEntry &e : KeepTabsScreenPolicy::sortedInTouch(ranked().inTouch, m_sort))
        rows << row(e);
    return rows;
}

QList<ArcadeOrbitMarker> KeepTabsPaneModel::heroMarkers() const
{
    return KeepTabsScreenPolicy::heroMarkers(ranked(), m_deps.controller->overdue(), fresh(), now());
}

QVariantList KeepTabsPaneModel::markers() const
{
    QVariantList out;
    for (const ArcadeOrbitMarker &m : heroMarkers()) {
        out << QVariantMap { { QStringLiteral("id"), m.id }, { QStringLiteral("label"), m.label },
            { QStringLiteral("status"), toString(m.status) }, { QStringLiteral("shape"), m.shape },
            { QStringLiteral("seed"), m.seed } };
    }
    return out;
}

QVariantList KeepTabsPaneModel::freshRecommendations() const
{
    QVariantList out;
    const auto list = fresh();
    if (!list)
        return out;
    for (const KeepTabsRecommendation &r : *list) {
        // suggestedFrequencyDays is the engine's own number, while startFrequencyDays is clamped
        // to int range and snapped to a named cadence, so it matches one of the choices.
        out << QVariantMap {
            { QStringLiteral("id"), r.id() },
            { QStringLiteral("name"), r.name },
            { QStringLiteral("bestHandle"), r.bestHandle.value_or(QString()) },
            { QStringLiteral("why"), r.why },
            { QStringLiteral("suggestedFrequencyDays"), r.suggestedFrequencyDays },
            { QStringLiteral("startFrequencyDays"), int(KeepTabsFrequencies::nearest(int(std::clamp<qint64>(r.suggestedFrequencyDays, -100000, 100000)))) },
            { QStringLiteral("lastTextedDays"), optionalDays(r.lastTextedDays) },
            { QStringLiteral("lastCallDays"), optionalDays(r.lastCallDays) },
        };
    }
    return out;
}

int KeepTabsPaneModel::dueCount() const
{
    return int(ranked().attention.size());
}

int KeepTabsPaneModel::orbitCount() const
{
    return m_deps.store->count();
}

int KeepTabsPaneModel::recommendedCount() const
{
    const auto list = fresh();
    return list ? int(list->size()) : 0;
}

void KeepTabsPaneModel::setShowInTouch(bool on)
{
    if (m_showInTouch == on)
        return;
    m_showInTouch = on;
    emit changed();
}

QString KeepTabsPaneModel::inTouchSort() const
{
    return m_sort == KeepTabsScreenPolicy::InTouchSort::frequency ? QStringLiteral("frequency")
                                                                  : QStringLiteral("alphabetical");
}

// Any text other than "frequency" selects the alphabetical order, so an unknown value is accepted
// rather than refused.
void KeepTabsPaneModel::setInTouchSort(const QString &sort)
{
    const auto next = sort == QLatin1String("frequency") ? KeepTabsScreenPolicy::InTouchSort::frequency
                                                         : KeepTabsScreenPolicy::InTouchSort::alphabetical;
    if (next == m_sort)
        return;
    m_sort = next;
    emit changed();
}

void KeepTabsPaneModel::screenBuilt()
{
    if (m_showInTouch || m_sort != KeepTabsScreenPolicy::InTouchSort::alphabetical) {
        m_showInTouch = false;
        m_sort = KeepTabsScreenPolicy::InTouchSort::alphabetical;
        emit changed();
    }
    // Remembered before the reset, because manualChanged is needed only if there was a selection
    // to drop.
    const bool hadSelection = m_selected.has_value();
    m_selected.reset();
    m_search->clear();
    m_search->setActive(true);
    if (hadSelection)
        emit manualChanged();
}

QVariantList KeepTabsPaneModel::frequencies() const
{
    QVariantList out;
    for (const KeepTabsFrequency f : kAllKeepTabsFrequencies)
        out << QVariantMap { { QStringLiteral("days"), int(f) }, { QStringLiteral("label"), KeepTabsFrequencies::label(f) } };
    return out;
}

ArcadeAsteroidsModel *KeepTabsPaneModel::createGame(QObject *owner)
{
    auto *game = new ArcadeAsteroidsModel(*m_deps.defaults, *m_deps.scheduler, {}, owner);
    // Filled before it is returned, so the game starts with the people on show; later changes need
    // another syncFriends() call.
    syncFriends(game);
    return game;
}

void KeepTabsPaneModel::syncFriends(ArcadeAsteroidsModel *game) const
{
    if (game)
        game->setFriends(heroMarkers());
}

void KeepTabsPaneModel::openConversation(const QString &handle)
{
    if (m_deps.openConversation)
        m_deps.openConversation({ handle });
}

int KeepTabsPaneModel::nearestFrequency(int days) const
{
    return int(KeepTabsFrequencies::nearest(days));
}

QString KeepTabsPaneModel::frequencyLabel(int days) const
{
    // A count that has no named cadence is spelled out, such as "Every 45 days", where
    // shortFrequencyLabel() snaps to the nearest name instead.
    if (const auto f = KeepTabsFrequencies::fromDays(days))
        return KeepTabsFrequencies::label(*f);
    return QStringLiteral("Every %1 days").arg(days);
}

QString KeepTabsPaneModel::shortFrequencyLabel(int days) const
{
    return KeepTabsFrequencies::shortLabel(KeepTabsFrequencies::nearest(days));
}

QString KeepTabsPaneModel::quietLabel(const QVariant &days) const
{
    return KeepTabsOverdue::quietLabel(days.isValid() && !days.isNull() ? std::optional<qint64>(days.toLongLong()) : std::nullopt);
}

QString KeepTabsPaneModel::terseAgo(int days) const
{
    return KeepTabsOverdue::terseAgo(days);
}

QString KeepTabsPaneModel::arcadeLabel(const QString &name) const
{
    return KeepTabsScreenPolicy::arcadeLabel(name);
}

int KeepTabsPaneModel::glyphShape(const QString &canonicalKey) const
{
    return KeepTabsScreenPolicy::glyphShape(canonicalKey);
}

} // namespace zarvo
