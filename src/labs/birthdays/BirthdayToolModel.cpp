/*
 * Turns the birthday controller's result into the lists, maps and texts that QML draws, and turns
 * user actions into controller calls or hand-offs. Nothing drawn is cached: a getter rebuilds its
 * value on each read, so a change of state must emit the signal that property is bound to. Loads
 * run in the controller and come back through its stateChanged, which stamps the local day and
 * emits listChanged. The Contacts search goes its own way, through a pause, a background job and
 * back to the main thread, with a generation number that drops outdated answers. Dates are judged
 * against the scheduler's clock.
 */
#include "labs/birthdays/BirthdayToolModel.h"

#include "core/Graphemes.h"
#include "birthdays/BirthdayDateParser.h"
#include "birthdays/BirthdayGapDismissalStore.h"
#include "birthdays/BirthdayGeneratorController.h"
#include "birthdays/BirthdayInboxPolicy.h"
#include "core/PoolJob.h"
#include "core/RelativeTimeTicker.h"
#include "core/Scheduler.h"
#include "labs/birthdays/BirthdayAvatarStyle.h"
#include "labs/birthdays/BirthdayCalendar.h"
#include "labs/birthdays/BirthdayDateEntry.h"
#include "labs/birthdays/BirthdayHeroDate.h"
#include "labs/birthdays/BirthdayRowTexts.h"
#include "labs/birthdays/BirthdaySchedule.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace zarvo {

namespace {

using State = BirthdayGeneratorController::State;

// Indexed by the window choice. 366 days reach across a whole year even when it holds a leap day.
constexpr int kWindowDays[] = { 30, 90, 366 };

// The key for typed dates, busy marks and addMatch(). A match without a handle gives "|Name", and
// two matches with the same handle and name share one key.
QString matchID(const ContactMatch &match)
{
    return match.bestHandle.value_or(QString()) + QLatin1Char('|') + match.name;
}

// A missing number becomes an invalid QVariant, which QML sees as undefined, so it stays distinct
// from a real 0.
QVariant optionalInt(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

BirthdayToolModel::BirthdayToolModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // Both pointers are used below without a null check, and the assertion is gone in release
    // builds, so the caller must set them.
    Q_ASSERT(m_deps.controller && m_deps.scheduler);
    connect(m_deps.controller, &BirthdayGeneratorController::stateChanged, this, [this] {
        // The day is stamped before listChanged goes out, and only for a finished load: a loading
        // or failed state keeps the earlier day.
        if (m_deps.controller->state() == State::Loaded)
            m_loadedDay = today();
        emit listChanged();
    });
    if (m_deps.ticker)
        connect(m_deps.ticker, &RelativeTimeTicker::ticked, this, &BirthdayToolModel::recountIfTheDayChanged);
    connect(m_deps.controller, &BirthdayGeneratorController::gapsChanged, this, &BirthdayToolModel::listChanged);
    // Busy ids appear both in the list and gap rows and in the contact matches, so both groups of
    // properties must be read again.
    connect(m_deps.controller, &BirthdayGeneratorController::busyChanged, this, [this] {
        emit listChanged();
        emit searchChanged();
    });
}

BirthdayToolModel::~BirthdayToolModel()
{
    // Zero means no pause is pending. A search already in the background is not stopped here; its
    // QPointer turns null and the answer is dropped.
    if (m_searchTimer)
        m_deps.scheduler->cancel(TimerId { m_searchTimer });
}

int BirthdayToolModel::windowDaysOf(int choice)
{
    // Out-of-range choices go to the nearest end instead of reading past the array: -1 gives 30
    // days, 5 gives 366.
    return kWindowDays[std::clamp(choice, 0, 2)];
}

void BirthdayToolModel::background(std::function<void()> job)
{
    if (m_deps.runInBackground)
        m_deps.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

QDate BirthdayToolModel::today() const
{
    // The conversion to local time matters near midnight: 23:30 UTC is already the next day in a
    // zone two hours ahead.
    return m_deps.scheduler->now().toLocalTime().date();
}

// Runs on each tick and does nothing unless a loaded list was stamped on another local day. The
// new day is stored before the load starts, so later ticks of that day find nothing to do.
void BirthdayToolModel::recountIfTheDayChanged()
{
    const BirthdayGeneratorController &c = *m_deps.controller;
    if (c.state() != State::Loaded || !m_loadedDay.isValid() || m_loadedDay == today())
        return;
    // The engine counts the days to each birthday from the day it ran.
    m_loadedDay = today();
    // The shown month is counted from today, so its title can change with the day even before the
    // new list arrives.
    emit viewChanged();
    loadWindow(c.currentWindowDays());
}

// Empty unless the state is Loaded, so a list is not drawn from an older result while a reload
// runs or after one has failed.
QList<UpcomingBirthday> BirthdayToolModel::rows() const
{
    const BirthdayGeneratorController &c = *m_deps.controller;
    if (c.state() != State::Loaded || !c.result())
        return {};
    return c.result()->upcoming;
}

QList<UpcomingBirthday> BirthdayToolModel::windowRows() const
{
    // The lists hold what their title says: an engine that answers with birthdays beyond the
    // window chosen does not put them under "Next 30 days".
    const int days = windowDaysOf(m_windowChoice);
    QList<UpcomingBirthday> within;
    for (const UpcomingBirthday &row : rows()) {
        // Both ends count: with the 30-day window, 0 (today) and 30 stay, while 31 and negative
        // counts are left out.
        if (row.daysUntil >= 0 && row.daysUntil <= days)
            within.append(row);
    }
    return within;
}

// Searches the whole loaded result, not just the chosen window, and returns a copy. While no list
// is loaded it finds nothing, so an action on a row then has no effect.
std::optional<UpcomingBirthday> BirthdayToolModel::rowByID(const QString &id) const
{
    for (const UpcomingBirthday &row : rows())
        if (row.id() == id)
            return row;
    return std::nullopt;
}

QString BirthdayToolModel::stateName() const
{
    switch (m_deps.controller->state()) {
    case State::Idle:
        return QStringLiteral("idle");
    case State::Loading:
        return QStringLiteral("loading");
    case State::Loaded:
        return QStringLiteral("loaded");
    case State::Failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the four states. The switch has no default, so compilers
    // that check enum switches can warn when a state is added.
    return QStringLiteral("idle");
}

QString BirthdayToolModel::failureMessage() const
{
    return m_deps.controller->state() == State::Failed ? m_deps.controller->failureReason() : QString();
}

// False only when a loaded result says so; idle, loading and failed states do not report missing
// signals.
bool BirthdayToolModel::signalsAvailable() const
{
    const auto result = m_deps.controller->result();
    return m_deps.controller->state() != State::Loaded || !result || result->signalsAvailable;
}

// Builds everything QML needs for one row, so delegates call no formatting code. Busy is read from
// the controller at this moment, which is why busyChanged must lead to listChanged.
QVariantMap BirthdayToolModel::rowMap(const UpcomingBirthday &row) const
{
    const QLocale locale;
    const auto tile = BirthdayHeroDate::parts(row.nextOccurrence, locale);
    return {
        { QStringLiteral("id"), row.id() },
        { QStringLiteral("name"), row.name },
        { QStringLiteral("daysUntil"), row.daysUntil },
        { QStringLiteral("ageTurning"), optionalInt(row.ageTurning) },
        { QStringLiteral("pinned"), row.pinned },
        { QStringLiteral("muted"), row.muted },
        { QStringLiteral("reasons"), row.reasons },
        { QStringLiteral("nextOccurrence"), row.nextOccurrence },
        { QStringLiteral("spoken"), BirthdayHeroDate::spoken(row.nextOccurrence, locale) },
        { QStringLiteral("tileMonth"), tile ? tile->month : QStringLiteral("\u2014") },
        { QStringLiteral("tileDay"), tile ? tile->day : QStringLiteral("?") },
        { QStringLiteral("approvedWhen"), BirthdayRowTexts::approvedWhen(row) },
        { QStringLiteral("suggestionWhen"), BirthdayRowTexts::suggestionWhen(row) },
        { QStringLiteral("tailSubtitle"), BirthdayRowTexts::tailSubtitle(row) },
        { QStringLiteral("tertiary"), BirthdayRowTexts::tertiaryText(row) },
        { QStringLiteral("canOpen"), BirthdayRowTexts::canOpen(row) },
        { QStringLiteral("canSchedule"), BirthdayRowTexts::canSchedule(row) },
        { QStringLiteral("summary"), BirthdayRowTexts::accessibilitySummary(row, locale) },
        { QStringLiteral("busy"), m_deps.controller->busy().contains(row.id()) },
        { QStringLiteral("tint"), BirthdayAvatarStyle::paletteIndex(row.name) },
        { QStringLiteral("initials"), BirthdayAvatarStyle::initials(row.name) },
    };
}

QVariantList BirthdayToolModel::rowMaps(const QList<UpcomingBirthday> &list) const
{
    QVariantList out;
    for (const UpcomingBirthday &row : list)
        out.append(rowMap(row));
    return out;
}

// This and the next three getters pass the same window rows through different policy filters. Only
// suggestions also takes the snoozed ids.
QVariantList BirthdayToolModel::approved() const
{
    return rowMaps(BirthdayInboxPolicy::approved(windowRows()));
}

QVariantList BirthdayToolModel::suggestions() const
{
    return rowMaps(BirthdayInboxPolicy::suggestions(windowRows(), m_snoozedSuggestionIDs));
}

QVariantList BirthdayToolModel::otherUpcoming() const
{
    return rowMaps(BirthdayInboxPolicy::otherUpcoming(windowRows()));
}

QVariantList BirthdayToolModel::dismissed() const
{
    return rowMaps(BirthdayInboxPolicy::dismissed(windowRows()));
}

QVariantList BirthdayToolModel::visibleGaps() const
{
    QVariantList out;
    const int year = today().year();
    for (const GapContact &gap :
        BirthdayInboxPolicy::visibleGaps(m_deps.controller->gaps(), m_snoozedGapIDs, m_dismissedGapIDs)) {
        const QString id = gap.id();
        // Gives an empty string when nothing has been typed for this gap.
        const QString text = m_gapBirthday.value(id);
        // "valid" uses the same trimming, parser and year as addGap(), so it tells whether adding
        // would go through with the text as it stands.
        out.append(QVariantMap {
            { QStringLiteral("id"), id },
            { QStringLiteral("name"), gap.name },
            { QStringLiteral("reasonsText"), gap.reasons.join(QStringLiteral(" \u00B7 ")) },
            { QStringLiteral("birthdayText"), text },
            { QStringLiteral("valid"), BirthdayDateParser::parse(text.trimmed(), year).has_value() },
            { QStringLiteral("busy"), m_deps.controller->busy().contains(id) },
        });
    }
    return out;
}

// Counts hidden ids, not rows: 2 snoozed suggestions, 1 snoozed gap and 3 dismissed gaps give 6.
// Stored dismissals count too, so a newly built screen can start above zero once appeared() has
// read them.
int BirthdayToolModel::reminderCount() const
{
    return int(m_snoozedSuggestionIDs.size() + m_snoozedGapIDs.size() + m_dismissedGapIDs.size());
}

// Passes false for the second argument, an ordinary load; refreshAll() is the one that passes true
// to get fresh signals.
void BirthdayToolModel::loadWindow(int days)
{
    m_deps.controller->load(days, false);
}

void BirthdayToolModel::setWindowChoice(int choice)
{
    // Clamped before the comparison, so asking for 7 while the choice is 2 counts as no change and
    // starts no load.
    choice = std::clamp(choice, 0, 2);
    if (choice == m_windowChoice)
        return;
    m_windowChoice = choice;
    emit viewChanged();
    loadWindow(windowDaysOf(choice));
}

void BirthdayToolModel::setViewMode(int mode)
{
    mode = std::clamp(mode, 0, 1);
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    emit viewChanged();
    emit listChanged();
    // The calendar always works from the whole year.
    const int target = mode == 1 ? 2 : m_windowChoice;
    // setWindowChoice() returns early when the choice is unchanged, so that case needs its own
    // load. Entering the calendar from choice 0 moves it to 2 and loads 366 days; going back to
    // the list keeps the choice then current.
    if (m_windowChoice != target)
        setWindowChoice(target);
    else
        loadWindow(windowDaysOf(target));
}

void BirthdayToolModel::setShowDismissed(bool on)
{
    if (on == m_showDismissed)
        return;
    m_showDismissed = on;
    emit viewChanged();
}

void BirthdayToolModel::setShowManualAdd(bool on)
{
    if (on == m_showManualAdd)
        return;
    m_showManualAdd = on;
    emit viewChanged();
    // The query outlives closing the panel, so opening it searches again for the text still in the
    // field.
    if (on)
        startSearch();
}

void BirthdayToolModel::setMonthOffset(int offset)
{
    if (offset == m_monthOffset)
        return;
    m_monthOffset = offset;
    emit viewChanged();
    // Both signals are needed: the title listens to viewChanged, but the calendar cells listen to
    // listChanged.
    emit listChanged();
}

// The offset counts months from the current one and may cross years: in January, -1 gives December
// of the year before.
QDate BirthdayToolModel::shownMonth() const
{
    const QDate now = today();
    return QDate(now.year(), now.month(), 1).addMonths(m_monthOffset);
}

QString BirthdayToolModel::monthTitle() const
{
    return BirthdayCalendar::monthTitle(shownMonth(), QLocale());
}

QVariantList BirthdayToolModel::calendarCells() const
{
    const QDate month = shownMonth();
    // Works from rows(), without the window filter, and looks up by month alone. Moving twelve
    // months on therefore draws the same birthdays on the other year's grid.
    const QMap<int, QStringList> byDay = BirthdayCalendar::birthdaysByDay(rows(), month.month());
    QVariantList cells;
    // Blank cells push day 1 under its weekday; they carry only the "blank" key.
    for (int i = 0; i < BirthdayCalendar::leadingBlanks(month.year(), month.month()); ++i)
        cells.append(QVariantMap { { QStringLiteral("blank"), true } });
    const int days = BirthdayCalendar::daysInMonth(month.year(), month.month());
    for (int day = 1; day <= days; ++day) {
        const QStringList names = byDay.value(day);
        const bool marked = !names.isEmpty();
        const QString joined = names.join(QStringLiteral(", "));
        // One birthday shows the first name, three show "3" with a cake, none leaves the line
        // empty. The tooltip and the label keep the full names, for example "14: Ann, Bob".
        cells.append(QVariantMap {
            { QStringLiteral("blank"), false },
            { QStringLiteral("day"), day },
            { QStringLiteral("marked"), marked },
            { QStringLiteral("line"),
                names.size() == 1 ? BirthdayCalendar::firstName(names.first())
                    : marked      ? QString::number(names.size()) + QStringLiteral(" \U0001F382")
                                  : QString() },
            { QStringLiteral("tooltip"), joined },
            { QStringLiteral("label"), marked ? QString::number(day) + QStringLiteral(": ") + joined : QString::number(day) },
        });
    }
    return cells;
}

void BirthdayToolModel::screenBuilt()
{
    // Raised first, so the answer of a search already running no longer matches and cannot fill
    // the new screen.
    ++m_searchGeneration;
    if (m_searchTimer) {
        m_deps.scheduler->cancel(TimerId { m_searchTimer });
        m_searchTimer = 0;
    }
    // The fields are set directly because setWindowChoice() and setViewMode() would each start a
    // load; loading is left to appeared().
    m_windowChoice = 0;
    m_viewMode = 0;
    m_monthOffset = 0;
    m_showDismissed = false;
    m_showManualAdd = false;
    m_snoozedSuggestionIDs.clear();
    m_snoozedGapIDs.clear();
    m_gapBirthday.clear();
    m_matchBirthday.clear();
    m_contactQuery.clear();
    m_contactMatches.clear();
    m_searchAnnouncement.clear();
    emit viewChanged();
    emit searchChanged();
    emit listChanged();
}

void BirthdayToolModel::appeared()
{
    // Replaces the set in memory with the stored one. An empty path selects the store's own
    // default, as in saveDismissals().
    m_dismissedGapIDs = m_deps.dismissalsPath.isEmpty() ? BirthdayGapDismissalStore::load()
                                                        : BirthdayGapDismissalStore::load(m_deps.dismissalsPath);
    emit listChanged();
    BirthdayGeneratorController &c = *m_deps.controller;
    const int days = windowDaysOf(m_windowChoice);
    const auto result = c.result();
    // The loaded result must be for exactly the chosen number of days; a 366-day result does not
    // count as the 30-day one.
    const bool hasWindow = c.state() == State::Loaded && result && result->windowDays == days;
    if (c.state() != State::Loading && !hasWindow)
        loadWindow(days);
    if (!c.gapsLoaded())
        c.loadGaps();
    // Comes last, so the screen can already show what is on hand while an export runs; the export
    // then triggers its own reload.
    refreshContactsIfStale();
}

void BirthdayToolModel::refreshAll()
{
    // The export may end after the model is gone, so the callback holds a QPointer and checks it
    // first. The window is read when the reload runs, so a change made during the export is
    // respected.
    QPointer<BirthdayToolModel> self(this);
    const auto reload = [self] {
        if (!self)
            return;
        BirthdayGeneratorController &c = *self->m_deps.controller;
        c.load(c.currentWindowDays(), true);
        c.loadGaps();
    };
    // Without access, or without an export function, the reload runs at once on the data already
    // there.
    if (m_deps.contactsAuthorized && m_deps.contactsAuthorized() && m_deps.exportContacts)
        m_deps.exportContacts(reload);
    else
        reload();
}

void BirthdayToolModel::refreshContactsIfStale()
{
    if (!m_deps.contactsAuthorized || !m_deps.contactsAuthorized() || !m_deps.exportContacts)
        return;
    const std::optional<QDateTime> last = m_deps.lastExportAt ? m_deps.lastExportAt() : std::nullopt;
    // An export 899 seconds old is still fresh, one of 900 is repeated. With no known last export,
    // one is always made.
    if (last && last->secsTo(m_deps.scheduler->now()) < kStaleExportSeconds)
        return;
    QPointer<BirthdayToolModel> self(this);
    m_deps.exportContacts([self] {
        if (!self)
            return;
        BirthdayGeneratorController &c = *self->m_deps.controller;
        c.load(c.currentWindowDays(), false);
        c.loadGaps();
    });
}

void BirthdayToolModel::openConversation(const QString &rowID)
{
    const auto row = rowByID(rowID);
    if (!row || !m_deps.openConversation)
        return;
    m_deps.openConversation(row->allHandles());
}

void BirthdayToolModel::draftScheduledText(const QString &rowID)
{
    const auto row = rowByID(rowID);
    // This check must come before the hand-off, which dereferences bestHandle without testing it
    // again.
    if (!row || !BirthdayRowTexts::canSchedule(*row) || !m_deps.compose)
        return;
    // Minutes after midnight: 540 is 09:00.
    const int minute = m_deps.defaultSendMinute ? m_deps.defaultSendMinute() : 540;
    const QuietHours quiet = m_deps.quietHours ? m_deps.quietHours() : QuietHours {};
    // Only opens a draft; nothing is sent here. If the date does not parse, the time is empty and
    // compose must cope with that.
    m_deps.compose(*row->bestHandle, row->name, BirthdaySchedule::scheduledFireDate(row->nextOccurrence, minute, quiet));
}

void BirthdayToolModel::curate(const QString &rowID, const QString &flag)
{
    if (const auto row = rowByID(rowID))
        m_deps.controller->curate(*row, flag);
}

// Kept in memory only, unlike a gap dismissal, so the suggestion can return once screenBuilt()
// clears the set.
void BirthdayToolModel::snoozeSuggestion(const QString &rowID)
{
    m_snoozedSuggestionIDs.insert(rowID);
    emit listChanged();
}

void BirthdayToolModel::setGapBirthday(const QString &gapID, const QString &text)
{
    // value() gives an empty string for an unknown id too, so contains() is needed to tell "never
    // typed" from "typed and emptied".
    if (m_gapBirthday.value(gapID) == text && m_gapBirthday.contains(gapID))
        return;
    m_gapBirthday.insert(gapID, text);
    emit listChanged();
}

void BirthdayToolModel::addGap(const QString &gapID)
{
    for (const GapContact &gap : m_deps.controller->gaps()) {
        if (gap.id() != gapID)
            continue;
        // Parsed again at the moment of adding, since the button's state may be older than the
        // text. Text that does not parse adds nothing and stays in the field.
        const auto parsed = BirthdayDateParser::parse(m_gapBirthday.value(gapID).trimmed(), today().year());
        if (parsed)
            m_deps.controller->addBirthday(gap, parsed->normalized());
        return;
    }
}

void BirthdayToolModel::saveDismissals()
{
    if (m_deps.dismissalsPath.isEmpty())
        BirthdayGapDismissalStore::save(m_dismissedGapIDs);
    else
        BirthdayGapDismissalStore::save(m_dismissedGapIDs, m_deps.dismissalsPath);
}

// Hands the store the whole set, not just the new id, so appeared() must have read the earlier
// dismissals first.
void BirthdayToolModel::dismissGap(const QString &gapID)
{
    m_dismissedGapIDs.insert(gapID);
    saveDismissals();
    emit listChanged();
}

void BirthdayToolModel::snoozeGap(const QString &gapID)
{
    m_snoozedGapIDs.insert(gapID);
    emit listChanged();
}

void BirthdayToolModel::showRemindersAgain()
{
    m_snoozedSuggestionIDs.clear();
    m_snoozedGapIDs.clear();
    m_dismissedGapIDs.clear();
    // Saves the emptied set; otherwise the next appeared() would read the old dismissals back in.
    saveDismissals();
    emit listChanged();
}

void BirthdayToolModel::setContactQuery(const QString &query)
{
    if (query == m_contactQuery)
        return;
    m_contactQuery = query;
    emit searchChanged();
    startSearch();
}

// Each call makes earlier searches outdated, then waits 250 ms before asking the address book.
// Typing "an" and, 100 ms later, "ann" cancels the first pause, so one search runs, for "ann", 350
// ms after the first key.
void BirthdayToolModel::startSearch()
{
    // A newer query cancels the pause and drops whatever an older search still brings back.
    const quint64 generation = ++m_searchGeneration;
    if (m_searchTimer) {
        m_deps.scheduler->cancel(TimerId { m_searchTimer });
        m_searchTimer = 0;
    }
    const QString trimmed = m_contactQuery.trimmed();
    // Counts characters as the user sees them, so a letter with a combining accent is one. Below
    // two, old matches are cleared, and the signal goes out only if there were some.
    if (Graphemes::count(trimmed) < 2) {
        if (!m_contactMatches.isEmpty()) {
            m_contactMatches.clear();
            emit searchChanged();
        }
        return;
    }
    if (!m_deps.searchContacts)
        return;
    m_searchTimer = m_deps.scheduler->schedule(kSearchDebounceMs, this, [this, generation, trimmed] {
        // The timer has fired, so its id is dropped; otherwise a later search or the destructor
        // would cancel a timer that no longer exists.
        m_searchTimer = 0;
        // addMatch() raises the generation without cancelling the pause, so a timer can still fire
        // for a query that is no longer wanted.
        if (generation != m_searchGeneration)
            return;
        QPointer<BirthdayToolModel> self(this);
        // The job gets its own copy of the function, so the worker thread does not reach into the
        // model, which may be destroyed meanwhile.
        auto search = m_deps.searchContacts;
        background([self, search, trimmed, generation] {
            QList<ContactMatch> found = search(trimmed, kSearchLimit);
            // The model is touched only back on the main thread, where its members and the
            // QPointer may be checked and used.
            PoolJob::toMainThread(
                [self, found = std::move(found), generation] {
                    // The pointer is tested first, because reading the generation needs a live
                    // model. An answer for generation 2 is dropped once generation 3 has begun.
                    if (!self || generation != self->m_searchGeneration)
                        return;
                    self->m_contactMatches = found;
                    self->m_searchAnnouncement = found.isEmpty()
                        ? QStringLiteral("No matching contacts")
                        : QString::number(found.size()) + QStringLiteral(" matching contacts");
                    emit self->searchChanged();
                });
        });
    }).value;
}

QVariantList BirthdayToolModel::contactMatches() const
{
    QVariantList out;
    for (const ContactMatch &match : m_contactMatches) {
        const QString id = matchID(match);
        const QString saved = match.savedBirthday.value_or(QString());
        // Typed text wins over the saved birthday even when it is empty, so a user can clear the
        // field without the saved date coming back. An empty handle counts as none.
        out.append(QVariantMap {
            { QStringLiteral("id"), id },
            { QStringLiteral("name"), match.name },
            { QStringLiteral("hasHandle"), match.bestHandle.has_value() && !match.bestHandle->isEmpty() },
            { QStringLiteral("birthdayText"), m_matchBirthday.contains(id) ? m_matchBirthday.value(id) : saved },
            { QStringLiteral("busy"), m_deps.controller->busy().contains(id) },
        });
    }
    return out;
}

void BirthdayToolModel::setMatchBirthday(const QString &matchID, const QString &text)
{
    // contains() comes first so that emptying a field for the first time is recorded rather than
    // taken for no change.
    if (m_matchBirthday.contains(matchID) && m_matchBirthday.value(matchID) == text)
        return;
    m_matchBirthday.insert(matchID, text);
    emit searchChanged();
}

// The parameter is called id, unlike in the header, because the name matchID would hide the helper
// function used in the loop.
void BirthdayToolModel::addMatch(const QString &id)
{
    for (const ContactMatch &match : m_contactMatches) {
        if (matchID(match) != id)
            continue;
        const QString text = m_matchBirthday.contains(id)
            ? m_matchBirthday.value(id)
            : match.savedBirthday.value_or(QString());
        // Text that does not parse leaves the query and the matches as they are, so the user can
        // correct it.
        const auto parsed = BirthdayDateParser::parse(text.trimmed(), today().year());
        if (!parsed)
            return;
        // match refers into m_contactMatches, so it must be used before the list is cleared, and
        // the loop must be left right after.
        m_deps.controller->addMatch(match.name, match.bestHandle, parsed->normalized());
        // Drops a search still under way, which would otherwise refill the list just cleared.
        ++m_searchGeneration;
        m_contactQuery.clear();
        m_contactMatches.clear();
        emit searchChanged();
        return;
    }
}

QVariantMap BirthdayToolModel::interpretation(const QString &text) const
{
    const BirthdayDateEntry::Interpretation line = BirthdayDateEntry::interpretation(text, today().year());
    return { { QStringLiteral("shown"), line.shown }, { QStringLiteral("valid"), line.valid },
        { QStringLiteral("text"), line.text }, { QStringLiteral("accessibleName"), line.accessibleName } };
}

// The date goes to QML as separate year, month and day numbers, with today as the reference for
// the prefill.
QVariantMap BirthdayToolModel::prefill(const QString &text) const
{
    const BirthdayDateEntry::Prefill p = BirthdayDateEntry::prefill(text, today());
    return { { QStringLiteral("year"), p.date.year() }, { QStringLiteral("month"), p.date.month() },
        { QStringLiteral("day"), p.date.day() }, { QStringLiteral("includeYear"), p.includeYear } };
}

QString BirthdayToolModel::writeBack(const QDate &picked, bool includeYear) const
{
    return BirthdayDateEntry::writeBack(picked, includeYear);
}

// Uses the same trimming, parser and year as addGap() and addMatch(), so true here means they
// would accept the text.
bool BirthdayToolModel::dateParses(const QString &text) const
{
    return BirthdayDateParser::parse(text.trimmed(), today().year()).has_value();
}

// Same source as the "tint" in rowMap(), so a name gets the same colour wherever it is drawn.
int BirthdayToolModel::avatarTint(const QString &name) const
{
    return BirthdayAvatarStyle::paletteIndex(name);
}

QString BirthdayToolModel::initials(const QString &name) const
{
    return BirthdayAvatarStyle::initials(name);
}

QVariantMap BirthdayToolModel::tileParts(const QString &nextOccurrence) const
{
    const auto parts = BirthdayHeroDate::parts(nextOccurrence, QLocale());
    return { { QStringLiteral("month"), parts ? parts->month : QStringLiteral("\u2014") },
        { QStringLiteral("day"), parts ? parts->day : QStringLiteral("?") } };
}

} // namespace zarvo
