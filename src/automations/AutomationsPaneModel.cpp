/*
 * Keeps an editable copy of one automation beside the store's list and derives from both what the
 * pane displays. Selecting loads the stored record into the form fields, the setters change those
 * fields, and saveEditor() writes them back through the store, then loads the result again. Rows,
 * titles, pills and history are computed on demand from the store, so they follow it without a
 * cache. A signal from the store, drafts or settings makes the view read again but leaves typed
 * fields alone. m_loaded remembers the schedule as loaded, which lets a save tell a changed
 * schedule from a changed title.
 */
#include "automations/AutomationsPaneModel.h"

#include "core/Graphemes.h"
#include "automations/AutomationStore.h"
#include "automations/WhatsAppRecipient.h"
#include "core/LocalCalendar.h"
#include "core/PoolJob.h"
#include "core/RelativeDatePhrase.h"
#include "core/RelativeTimeTicker.h"
#include "core/Scheduler.h"
#include "design/Formatters.h"
#include "drafts/DraftStore.h"
#include "preferences/SettingsStore.h"
#include "services/MessagingHandle.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <algorithm>

namespace zarvo {

namespace {

constexpr qint64 kNewRunDelaySeconds = 3600;

// QSet has no defined order, so lists for the view, the summary and the store go through here to
// come out ascending.
QList<int> sorted(const QSet<int> &set)
{
    QList<int> list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

QSet<int> toSet(const QList<int> &list)
{
    return QSet<int>(list.begin(), list.end());
}

// Reads the stored status and nothing else. Whether the store vouches for that approval is a
// separate question, asked through isAuthenticallyApproved().
bool isApprovedStatus(const MessageAutomation &automation)
{
    return automation.approvalStatus == AutomationApprovalStatus::approved;
}

} // namespace

AutomationsPaneModel::AutomationsPaneModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // Calling an empty std::function throws, so these three get defaults here and are called later
    // without a test. searchContacts gets none; refreshContacts() checks for it instead.
    if (!m_deps.calendar)
        m_deps.calendar = [] { return LocalCalendar::current(); };
    if (!m_deps.region)
        m_deps.region = [] { return QLocale().territory(); };
    if (!m_deps.runInBackground)
        m_deps.runInBackground = [](std::function<void()> job) { PoolJob::start(std::move(job)); };
    m_nextRunAt = m_deps.clock.now().addSecs(kNewRunDelaySeconds);
    // Store changes are passed on as changed() without reloading the form, so a background update
    // does not overwrite what is being typed.
    connect(&m_deps.store, &AutomationStore::automationsChanged, this, &AutomationsPaneModel::changed);
    connect(&m_deps.store, &AutomationStore::lastErrorChanged, this, &AutomationsPaneModel::changed);
    if (m_deps.drafts)
        connect(m_deps.drafts, &DraftStore::draftsChanged, this, &AutomationsPaneModel::changed);
    if (m_deps.settings)
        connect(m_deps.settings, &SettingsStore::whatsappEnabledChanged, this, &AutomationsPaneModel::changed);
    // historyRows is announced by its own signal. Chaining it here means a plain changed()
    // refreshes the history too, while a ticker beat can refresh the history alone.
    connect(this, &AutomationsPaneModel::changed, this, &AutomationsPaneModel::historyChanged);
    if (m_deps.ticker)
        m_deps.ticker->retell(this, &AutomationsPaneModel::historyChanged, [this] { return historyRows(); });
}

AutomationsPaneModel::~AutomationsPaneModel() = default;

// Asked for anew on each call rather than kept, so a provider that starts returning another
// calendar takes effect at once.
LocalCalendar AutomationsPaneModel::calendar() const
{
    return m_deps.calendar();
}

int AutomationsPaneModel::weekdayOf(const QDateTime &when) const
{
    return calendar().weekday(when);
}

std::optional<QString> AutomationsPaneModel::whatsappJID(const QString &handle) const
{
    return WhatsAppRecipient::whatsappJID(handle, m_deps.region());
}

// --- The list pane ---

QString AutomationsPaneModel::approvalState(const MessageAutomation &automation) const
{
    // The order matters: an unapproved automation is "awaiting" whatever its switch says, and one
    // marked approved that the store does not vouch for is "lost". The enabled switch decides
    // between "active" and "paused" after both tests have passed.
    if (!isApprovedStatus(automation))
        return QStringLiteral("awaiting");
    if (!m_deps.store.isAuthenticallyApproved(automation))
        return QStringLiteral("lost");
    return automation.isEnabled ? QStringLiteral("active") : QStringLiteral("paused");
}

// Callers hand in the result of parseISO(), so a due time that cannot be read gives "No next run"
// as well.
QString AutomationsPaneModel::nextRunText(const std::optional<QDateTime> &when) const
{
    if (!when)
        return QStringLiteral("No next run");
    return QStringLiteral("Next ") + m_deps.formatters.mediumDate(*when) + QStringLiteral(" at ")
        + m_deps.formatters.shortTime(*when);
}

QVariantList AutomationsPaneModel::rows() const
{
    QVariantList out;
    for (const MessageAutomation &a : m_deps.store.automations()) {
        const QString state = approvalState(a);
        QVariantMap row;
        row.insert(QStringLiteral("id"), a.id);
        row.insert(QStringLiteral("title"), a.displayTitle());
        row.insert(QStringLiteral("body"), a.body);
        row.insert(QStringLiteral("platform"), toString(a.platform));
        row.insert(QStringLiteral("state"), state);
        row.insert(QStringLiteral("enabled"), a.isEnabled);
        row.insert(QStringLiteral("selected"), m_selectedID == a.id);
        row.insert(QStringLiteral("symbol"),
            state == QLatin1String("active")       ? QStringLiteral("repeat")
                : state == QLatin1String("paused") ? QStringLiteral("pause.circle")
                                                   : QStringLiteral("hand.raised.fill"));
        // The platform shows in the colour of active rows alone: WhatsApp has its own tint and
        // iMessage is blue. Paused rows are grey and both approval states amber, whatever the
        // platform.
        row.insert(QStringLiteral("tint"),
            state == QLatin1String("active")
                ? (a.platform == Platform::WhatsApp ? QStringLiteral("whatsapp") : QStringLiteral("blue"))
                : state == QLatin1String("paused") ? QStringLiteral("ink3")
                                                   : QStringLiteral("amber"));
        row.insert(QStringLiteral("schedule"),
            a.recurrenceLabel().toUpper() + QStringLiteral(" · ")
                + nextRunText(MessageAutomation::parseISO(a.nextRunAt)).toUpper());
        QString chip;
        if (state == QLatin1String("awaiting"))
            chip = QStringLiteral("Needs approval");
        else if (state == QLatin1String("lost"))
            chip = QStringLiteral("Re-approve to keep sending");
        row.insert(QStringLiteral("chip"), chip);
        // A row that asks for approval hides its failure note, so the chip and the note are not
        // shown together.
        row.insert(QStringLiteral("failureNote"), chip.isEmpty() ? a.failureNote.value_or(QString()) : QString());
        out.append(row);
    }
    return out;
}

bool AutomationsPaneModel::isEmpty() const
{
    return m_deps.store.automations().isEmpty();
}

QString AutomationsPaneModel::proposalLine() const
{
    const int count = m_deps.store.pendingApprovalCount();
    if (count < 1)
        return {};
    return QString::number(count) + QStringLiteral(" proposal") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" need approval.");
}

QString AutomationsPaneModel::lastError() const
{
    return m_deps.store.lastErrorText();
}

// --- Selection and loading ---

std::optional<MessageAutomation> AutomationsPaneModel::selectedAutomation() const
{
    // Looked up in the store at each call, so callers see the current record. An id the store no
    // longer holds gives nullopt, and the editor then counts as composing a new automation.
    if (!m_selectedID)
        return std::nullopt;
    return m_deps.store.automation(*m_selectedID);
}

void AutomationsPaneModel::shown()
{
    // Showing the pane again with something selected leaves the form as it was, unsaved edits
    // included.
    if (m_selectedID)
        return;
    const auto &list = m_deps.store.automations();
    if (!list.isEmpty())
        m_selectedID = list.first().id;
    // With an empty store nothing is selected here, and loadSelected() goes on to startNew(), so
    // the form opens with usable defaults.
    loadSelected();
}

void AutomationsPaneModel::select(const QString &id)
{
    setSelectedID(id);
}

void AutomationsPaneModel::setSelectedID(std::optional<QString> id)
{
    // Choosing the row that is already selected must not reload it, or the edits in progress would
    // be lost.
    if (m_selectedID == id)
        return;
    m_selectedID = std::move(id);
    loadSelected();
}

void AutomationsPaneModel::loadSelected()
{
    const auto selected = selectedAutomation();
    if (!selected) {
        if (m_deps.store.automations().isEmpty())
            startNew();
        emit changed();
        return;
    }
    m_title = selected->title;
    m_recipientName = selected->toHandleName.value_or(QString());
    m_recipientHandle = selected->toHandle;
    m_bodyText = selected->body;
    m_platform = selected->platform;
    // The form shows a stored biweekly cadence as weekly and leaves the spacing to the interval.
    // m_loaded below takes the converted value, so the conversion by itself does not count as a
    // schedule change on save.
    m_cadence = selected->cadence == AutomationCadence::biweekly ? AutomationCadence::weekly : selected->cadence;
    const auto due = MessageAutomation::parseISO(selected->nextRunAt);
    m_nextRunAt = due ? *due : m_deps.clock.now().addSecs(kNewRunDelaySeconds);
    m_recurrenceInterval = selected->effectiveInterval();
    m_selectedWeekdays = toSet(selected->normalizedWeekdays());
    // A weekly form needs at least one day. If the record names none, the weekday of the next run
    // is used, so m_nextRunAt has to be set before this line.
    if (isWeekly(m_cadence) && m_selectedWeekdays.isEmpty())
        m_selectedWeekdays = { weekdayOf(m_nextRunAt) };
    m_recipientQuery.clear();
    m_contactMatches.clear();
    m_formError.reset();
    // Taken last, after the fallbacks and conversions above, so that an untouched form compares
    // equal in saveEditor(). Taken earlier, a filled-in weekday would look like an edit and move
    // the due time.
    m_loaded = Loaded { m_nextRunAt, m_cadence, m_recurrenceInterval, m_selectedWeekdays };
    emit changed();
}

void AutomationsPaneModel::startNew()
{
    m_selectedID.reset();
    m_title.clear();
    m_recipientName.clear();
    m_recipientHandle.clear();
    m_recipientQuery.clear();
    m_bodyText.clear();
    m_contactMatches.clear();
    m_platform = Platform::IMessage;
    m_cadence = AutomationCadence::weekly;
    m_nextRunAt = m_deps.clock.now().addSecs(kNewRunDelaySeconds);
    m_recurrenceInterval = 1;
    // Derived from the time set two lines up, so the preselected day matches the day of the first
    // run.
    m_selectedWeekdays = { weekdayOf(m_nextRunAt) };
    m_formError.reset();
    m_loaded.reset();
    emit changed();
}

// --- Form fields ---

void AutomationsPaneModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void AutomationsPaneModel::setBodyText(const QString &text)
{
    if (m_bodyText == text)
        return;
    m_bodyText = text;
    emit changed();
}

void AutomationsPaneModel::setPlatformText(const QString &platform)
{
    // Text that names no known platform is ignored and the current choice stays.
    const auto parsed = platformFromString(platform);
    if (!parsed || *parsed == m_platform)
        return;
    m_platform = *parsed;
    emit changed();
}

void AutomationsPaneModel::setCadenceText(const QString &cadence)
{
    if (const auto parsed = automationCadenceFromString(cadence))
        setCadence(*parsed);
}

void AutomationsPaneModel::setCadence(AutomationCadence cadence)
{
    if (m_cadence == cadence)
        return;
    m_cadence = cadence;
    // Runs after m_cadence is set, because it reads the new cadence, and before changed(), so the
    // view does not see weekdays or an interval from the old one.
    applyCadenceChange();
    emit changed();
}

void AutomationsPaneModel::applyCadenceChange()
{
    // Keeps weekdays and interval consistent with the cadence. Going from weekly on days 2 and 5
    // to monthly empties the set; going back to weekly selects just the weekday of the next run,
    // as the earlier days are not remembered.
    if (isWeekly(m_cadence)) {
        if (m_selectedWeekdays.isEmpty())
            m_selectedWeekdays = { weekdayOf(m_nextRunAt) };
        // Biweekly raises an interval of 1 to 2, while a larger one such as 3 is left alone.
        if (m_cadence == AutomationCadence::biweekly && m_recurrenceInterval < 2)
            m_recurrenceInterval = 2;
    } else {
        m_selectedWeekdays.clear();
        m_recurrenceInterval = std::max(m_recurrenceInterval, 1);
    }
}

void AutomationsPaneModel::setRecurrenceInterval(int interval)
{
    // Out-of-range input is pulled to the nearest bound, not refused. The comparison uses the
    // clamped value, so pushing past a bound already reached emits nothing.
    const int clamped = std::clamp(interval, MessageAutomation::kMinInterval, MessageAutomation::kMaxInterval);
    if (m_recurrenceInterval == clamped)
        return;
    m_recurrenceInterval = clamped;
    emit changed();
}

QVariantList AutomationsPaneModel::selectedWeekdayList() const
{
    QVariantList out;
    for (const int day : sorted(m_selectedWeekdays))
        out.append(day);
    return out;
}

void AutomationsPaneModel::setNextRunAt(const QDateTime &when)
{
    // A time in the past is accepted here; saveEditor() raises it to the present. The selected
    // weekdays are not adjusted to the new date.
    if (!when.isValid() || m_nextRunAt == when)
        return;
    m_nextRunAt = when;
    emit changed();
}

void AutomationsPaneModel::toggleWeekday(int weekday)
{
    if (weekday < 1 || weekday > 7)
        return;
    // The last remaining day cannot be switched off: with {3}, toggling 3 falls to the insert,
    // which changes nothing. From {3, 5} it leaves {5}.
    if (m_selectedWeekdays.contains(weekday) && m_selectedWeekdays.size() > 1)
        m_selectedWeekdays.remove(weekday);
    else
        m_selectedWeekdays.insert(weekday);
    emit changed();
}

// --- Recipient ---

void AutomationsPaneModel::setRecipientQuery(const QString &query)
{
    if (m_recipientQuery == query)
        return;
    m_recipientQuery = query;
    // May clear the matches right away or start a search. In the second case the earlier matches
    // stay until the answer arrives and emits changed() itself.
    refreshContacts();
    emit changed();
}

void AutomationsPaneModel::refreshContacts()
{
    const QString q = m_recipientQuery.trimmed();
    // Counts graphemes, not UTF-16 units, so a single emoji built from several units is still one
    // letter. Surrounding spaces do not help to reach two.
    if (Graphemes::count(q) < 2 || !m_deps.searchContacts) {
        m_contactMatches.clear();
        return;
    }
    // The worker gets copies of the search function and the query and does not touch the model,
    // which may be destroyed meanwhile. The guard is tested back on the main thread, where the
    // model lives.
    QPointer<AutomationsPaneModel> guard(this);
    auto search = m_deps.searchContacts;
    m_deps.runInBackground([guard, search, q] {
        QList<ContactMatch> matches = search(q, kContactSearchLimit);
        // Handed back through the application object, which outlives every pane.
        PoolJob::toMainThread([guard, q, matches = std::move(matches)] {
            // Answers may arrive late or out of order. If "an" was searched and "ann" is typed by
            // now, the result for "an" is dropped; the same happens once a contact was chosen,
            // since that empties the query.
            if (!guard || guard->m_recipientQuery.trimmed() != q)
                return;
            guard->m_contactMatches = matches;
            emit guard->changed();
        });
    });
}

QVariantList AutomationsPaneModel::contactRows() const
{
    QVariantList out;
    // The limit applies before matches without a handle are skipped, so fewer than
    // kContactRowsShown rows can appear even when more matches exist.
    const int shown = std::min<int>(int(m_contactMatches.size()), kContactRowsShown);
    for (int i = 0; i < shown; ++i) {
        const ContactMatch &match = m_contactMatches.at(i);
        if (!match.bestHandle)
            continue;
        QVariantMap row;
        // The position in m_contactMatches, not in the rows. If match 1 has no handle, the rows
        // carry 0 and 2, and chooseContact(2) still picks the right person.
        row.insert(QStringLiteral("index"), i);
        row.insert(QStringLiteral("id"), match.bestHandle.value_or(QString()) + QLatin1Char('|') + match.name);
        row.insert(QStringLiteral("name"), match.name);
        out.append(row);
    }
    return out;
}

void AutomationsPaneModel::chooseContact(int index)
{
    // An index outside the current matches, or a match without a handle, leaves the recipient as
    // it is.
    if (index < 0 || index >= m_contactMatches.size() || !m_contactMatches.at(index).bestHandle)
        return;
    const ContactMatch match = m_contactMatches.at(index);
    m_recipientName = match.name;
    // Stored as the Messages database writes it, so each run's draft joins the person's thread.
    m_recipientHandle = MessagingHandle::normalized(*match.bestHandle);
    // Emptying the query also makes a search still under way fail its query test, so its matches
    // cannot reappear after the choice.
    m_recipientQuery.clear();
    m_contactMatches.clear();
    emit changed();
}

void AutomationsPaneModel::changeRecipient()
{
    m_recipientName.clear();
    m_recipientHandle.clear();
    m_recipientQuery.clear();
    m_contactMatches.clear();
    emit changed();
}

bool AutomationsPaneModel::showsRecipientPill() const
{
    // Goes by the handle, not the name: a recipient without a name still gets its pill.
    return !m_recipientHandle.trimmed().isEmpty();
}

QString AutomationsPaneModel::searchHint() const
{
    if (!m_contactMatches.isEmpty())
        return {};
    // Uses the same threshold as refreshContacts(), and the two must stay equal for the hint to
    // match when a search starts.
    return Graphemes::count(m_recipientQuery.trimmed()) < 2 ? QStringLiteral("Type at least two letters to search Contacts.")
                                                 : QStringLiteral("No matching contacts.");
}

bool AutomationsPaneModel::showsRecipientWarning() const
{
    // An empty handle gives no warning, as nobody has been chosen yet. Otherwise the test is the
    // one canSave() applies, so the warning explains a save that is unavailable.
    return m_platform == Platform::WhatsApp && !m_recipientHandle.isEmpty() && !whatsappJID(m_recipientHandle);
}

QString AutomationsPaneModel::recipientWarning() const
{
    if (!showsRecipientWarning())
        return {};
    return WhatsAppRecipient::refusal(m_recipientHandle, m_deps.region()).value_or(QString());
}

bool AutomationsPaneModel::showsWhatsAppOffWarning() const
{
    // Informs without blocking: canSave() does not look at this switch. Without a settings store
    // there is no warning.
    return m_platform == Platform::WhatsApp && m_deps.settings && !m_deps.settings->whatsappEnabled();
}

// --- Header ---

QString AutomationsPaneModel::headerTitle() const
{
    return isEditing() ? QStringLiteral("Edit automation") : QStringLiteral("New automation");
}

QVariantMap AutomationsPaneModel::statusPill() const
{
    const auto selected = selectedAutomation();
    // A new automation has no stored state, so the map is empty.
    if (!selected)
        return {};
    const QString state = approvalState(*selected);
    QVariantMap pill;
    if (state == QLatin1String("awaiting"))
        pill = { { QStringLiteral("label"), QStringLiteral("Needs approval") }, { QStringLiteral("tint"), QStringLiteral("amber") } };
    else if (state == QLatin1String("lost"))
        pill = { { QStringLiteral("label"), QStringLiteral("Re-approve") }, { QStringLiteral("tint"), QStringLiteral("amber") } };
    else if (state == QLatin1String("active"))
        pill = { { QStringLiteral("label"), QStringLiteral("Active") }, { QStringLiteral("tint"), QStringLiteral("green") } };
    else
        pill = { { QStringLiteral("label"), QStringLiteral("Paused") }, { QStringLiteral("tint"), QStringLiteral("ink3") } };
    return pill;
}

QString AutomationsPaneModel::proposalNotice() const
{
    const auto selected = selectedAutomation();
    // Covers automations whose status is not approved. One in the "lost" state was approved before
    // as far as its status says, so it gets no proposal notice.
    if (!selected || isApprovedStatus(*selected))
        return {};
    return QStringLiteral("Proposed by %1. Review and approve before it can run.")
        .arg(selected->proposedBy.value_or(QStringLiteral("an MCP tool")));
}

// --- Cadence ---

QString AutomationsPaneModel::cadenceUnitLabel() const
{
    const bool one = m_recurrenceInterval == 1;
    switch (m_cadence) {
    case AutomationCadence::daily:
        return one ? QStringLiteral("day") : QStringLiteral("days");
    case AutomationCadence::weekly:
    case AutomationCadence::biweekly:
        return one ? QStringLiteral("week") : QStringLiteral("weeks");
    case AutomationCadence::monthly:
        return one ? QStringLiteral("month") : QStringLiteral("months");
    case AutomationCadence::quarterly:
        return one ? QStringLiteral("quarter") : QStringLiteral("quarters");
    case AutomationCadence::yearly:
        return one ? QStringLiteral("year") : QStringLiteral("years");
    }
    return {};
}

QString AutomationsPaneModel::weekdayChipLabel(QList<int> weekdays)
{
    // Indexed by weekday number less one, with 1 for Sunday and 7 for Saturday: {7, 3} is sorted
    // to 3, 7 and becomes "T, S". The clamp keeps a number outside 1 to 7 from reading past the
    // table.
    static const char *const kLabels[] = { "S", "M", "T", "W", "Th", "F", "S" };
    std::sort(weekdays.begin(), weekdays.end());
    QStringList labels;
    for (const int day : weekdays)
        labels << QString::fromLatin1(kLabels[std::clamp(day, 1, 7) - 1]);
    return labels.join(QStringLiteral(", "));
}

QString AutomationsPaneModel::recurrenceSummary() const
{
    const QString end = QStringLiteral("After each run, the next occurrence advances automatically.");
    if (!isWeekly(m_cadence))
        return end;
    // An interval of 2 with days 2 and 5 gives "Repeats every 2 weeks on M, Th." followed by the
    // closing sentence; an interval of 1 drops the number.
    QString line = m_recurrenceInterval == 1
        ? QStringLiteral("Repeats weekly")
        : QStringLiteral("Repeats every %1 weeks").arg(m_recurrenceInterval);
    const QString days = weekdayChipLabel(sorted(m_selectedWeekdays));
    if (!days.isEmpty())
        line += QStringLiteral(" on ") + days;
    return line + QStringLiteral(". ") + end;
}

std::optional<QList<qint64>> AutomationsPaneModel::normalizedWeekdays() const
{
    // Nullopt means the cadence has no weekdays. For a weekly cadence the list is ascending and
    // not empty, because the next run's weekday fills in when no day from 1 to 7 is selected.
    if (!isWeekly(m_cadence))
        return std::nullopt;
    QList<qint64> out;
    for (const int day : sorted(m_selectedWeekdays)) {
        if (day >= 1 && day <= 7)
            out.append(day);
    }
    if (out.isEmpty())
        out.append(weekdayOf(m_nextRunAt));
    return out;
}

// --- Actions ---

bool AutomationsPaneModel::canSave() const
{
    if (m_recipientHandle.trimmed().isEmpty() || m_bodyText.trimmed().isEmpty())
        return false;
    // An iMessage recipient needs to be non-blank and no more, whereas a WhatsApp one must also
    // resolve to a WhatsApp id in the current region.
    return m_platform == Platform::IMessage || whatsappJID(m_recipientHandle).has_value();
}

QString AutomationsPaneModel::approveTitle() const
{
    const auto selected = selectedAutomation();
    // Asks the store rather than the status, so the button is also offered for an approval the
    // store does not vouch for. The status then picks between the two wordings.
    if (!selected || m_deps.store.isAuthenticallyApproved(*selected))
        return {};
    return isApprovedStatus(*selected) ? QStringLiteral("Re-approve Automation") : QStringLiteral("Approve Automation");
}

QString AutomationsPaneModel::saveTitle() const
{
    return isEditing() ? QStringLiteral("Save Changes") : QStringLiteral("Create Automation");
}

bool AutomationsPaneModel::saveIsPrimary() const
{
    const auto selected = selectedAutomation();
    // False just for a selected automation whose status is not approved. New automations and those
    // to be re-approved keep save as the primary button.
    return !(selected && !isApprovedStatus(*selected));
}

QString AutomationsPaneModel::pauseTitle() const
{
    const auto selected = selectedAutomation();
    if (!selected)
        return {};
    return selected->isEnabled ? QStringLiteral("Pause") : QStringLiteral("Resume");
}

bool AutomationsPaneModel::pauseEnabled() const
{
    const auto selected = selectedAutomation();
    return selected && isApprovedStatus(*selected);
}

void AutomationsPaneModel::save()
{
    saveEditor(false);
}

void AutomationsPaneModel::saveEditor(bool approving)
{
    m_formError.reset();
    const QDateTime now = m_deps.clock.now();
    // A first run is not scheduled in the past: with 09:00 in the form and 09:30 on the clock, it
    // becomes 09:30.
    const QDateTime firstRun = m_nextRunAt > now ? m_nextRunAt : now;
    const int interval = std::clamp(m_recurrenceInterval, MessageAutomation::kMinInterval, MessageAutomation::kMaxInterval);
    const auto selected = selectedAutomation();
    // Also taken when the selected id is no longer in the store, in which case the form is saved
    // as a new automation.
    if (!selected) {
        AutomationStore::NewAutomation request;
        request.title = m_title;
        request.platform = m_platform;
        request.toHandle = m_recipientHandle;
        request.toHandleName = m_recipientName;
        request.body = m_bodyText;
        request.cadence = m_cadence;
        request.nextRunAt = firstRun;
        request.recurrenceInterval = interval;
        request.weekdays = normalizedWeekdays();
        request.isEnabled = true;
        const auto result = m_deps.store.create(request);
        if (const auto *error = std::get_if<AutomationStoreError>(&result)) {
            // On a refusal the fields and the selection stay as they are, so the user can correct
            // the form and save again.
            m_formError = description(*error);
            emit changed();
            return;
        }
        m_selectedID = std::get<MessageAutomation>(result).id;
        // Reading the record back shows what the store kept and sets m_loaded, so the next save
        // compares against this one.
        loadSelected();
        return;
    }

    // Starting from the stored record carries over what the form does not edit, such as the run
    // history and the failure note.
    MessageAutomation copy = *selected;
    copy.title = m_title;
    copy.toHandleName = m_recipientName;
    copy.toHandle = m_recipientHandle;
    copy.body = m_bodyText;
    copy.platform = m_platform;
    copy.cadence = m_cadence;
    copy.recurrenceInterval = interval;
    copy.weekdays = normalizedWeekdays();
    // The due time moves when the first send or the schedule was changed, when the stored one
    // cannot be read (a client's proposal may hold anything: the form shows its own time, which is
    // what gets saved), and on an approval, which schedules from the time shown or now, never from
    // a past that would make the first run stale. Renaming an approved automation whose run is
    // overdue keeps that run.
    const bool scheduleTouched = !m_loaded || m_loaded->nextRunAt != m_nextRunAt || m_loaded->cadence != m_cadence
        || m_loaded->interval != interval || (isWeekly(m_cadence) && m_loaded->weekdays != m_selectedWeekdays);
    const bool unreadable = !MessageAutomation::parseISO(selected->nextRunAt).has_value();
    // If none of the three holds, the copy keeps its stored due time and anchor, even when that
    // time has passed. Weekday changes count for weekly cadences alone.
    if (scheduleTouched || unreadable || approving) {
        copy.nextRunAt = MessageAutomation::formatISO(firstRun);
        // The anchor moves together with the due time, so both start from the same moment after a
        // reschedule.
        copy.recurrenceAnchorAt = copy.nextRunAt;
    }
    if (const auto error = m_deps.store.update(copy)) {
        m_formError = description(*error);
        emit changed();
        return;
    }
    m_selectedID = copy.id;
    loadSelected();
}

void AutomationsPaneModel::approve()
{
    const auto selected = selectedAutomation();
    if (!selected)
        return;
    const QString id = selected->id;
    saveEditor(true);
    (void)m_deps.store.approve(id);
    m_selectedID = id;
    loadSelected();
}

// Flips the stored switch, then reloads the form, so the fields return to their stored values.
void AutomationsPaneModel::togglePause()
{
    const auto selected = selectedAutomation();
    if (!selected)
        return;
    (void)m_deps.store.setEnabled(selected->id, !selected->isEnabled);
    loadSelected();
}

void AutomationsPaneModel::setAutomationEnabled(const QString &id, bool enabled)
{
    (void)m_deps.store.setEnabled(id, enabled);
    // Used for a switch by id, so the form is not reloaded and edits in progress stay.
    emit changed();
}

void AutomationsPaneModel::deleteSelected()
{
    if (m_selectedID)
        deleteAutomation(*m_selectedID);
}

void AutomationsPaneModel::deleteAutomation(const QString &id)
{
    (void)m_deps.store.deleteAutomation(id);
    // The id may refer to the string inside m_selectedID, as deleteSelected() passes it. It must
    // therefore not be read after the assignment below changes that string.
    if (m_selectedID == id) {
        const auto &list = m_deps.store.automations();
        // The list is read after the deletion, so its first entry is a remaining automation. When
        // none remain, startNew() resets the form.
        m_selectedID = list.isEmpty() ? std::nullopt : std::optional<QString>(list.first().id);
        if (m_selectedID)
            loadSelected();
        else
            startNew();
    }
    // Needed when another row than the selected one was deleted, since no form load has emitted
    // changed() then.
    emit changed();
}

// --- Send history ---

QVariantMap AutomationsPaneModel::historyStatus(const Draft *draft)
{
    const auto status = [](const char *label, const char *symbol, const char *tint) {
        return QVariantMap { { QStringLiteral("label"), QString::fromUtf8(label) },
            { QStringLiteral("symbol"), QString::fromLatin1(symbol) }, { QStringLiteral("tint"), QString::fromLatin1(tint) } };
    };
    // The tests run from the most final state down. A sent draft reads "Sent" even if it still has
    // a schedule or hold reason, and a hold is tested before plain queuing because a held draft
    // has a scheduled time too.
    if (!draft)
        return status("Created scheduled message", "calendar.badge.clock", "ink3");
    if (draft->sent_at)
        return status("Sent", "checkmark.circle.fill", "green");
    if (draft->scheduled_send_at && draft->schedule_hold_reason)
        return status("Held in Messages", "pause.circle.fill", "amber");
    if (draft->scheduled_send_at)
        return status("Queued in Messages", "clock.badge.checkmark", "accentTeal");
    return status("Drafted in Messages", "pencil.circle.fill", "accentTeal");
}

QString AutomationsPaneModel::historyEmptyText() const
{
    const auto selected = selectedAutomation();
    if (!selected)
        return QStringLiteral("No send history yet.");
    // A missing history and an empty one read the same; the first case above is for a form with no
    // stored automation behind it.
    if (!selected->runHistory || selected->runHistory->isEmpty())
        return QStringLiteral(
            "No sends yet. The first run appears here after this automation creates an approved scheduled message.");
    return {};
}

QVariantList AutomationsPaneModel::historyRows() const
{
    QVariantList out;
    const auto selected = selectedAutomation();
    if (!selected || !selected->runHistory)
        return out;
    // Held in a local for the whole loop, because historyStatus() gets a pointer into it. Without
    // a draft store the list is empty and each run reads "Created scheduled message".
    const DraftList drafts = m_deps.drafts ? m_deps.drafts->drafts() : DraftList {};
    // Read once, so the ages of all rows are measured from the same moment.
    const QDateTime now = m_deps.clock.now();
    // Takes the runs from the front of the history in stored order, without sorting them here.
    const int shown = std::min<int>(int(selected->runHistory->size()), kHistoryRowsShown);
    for (int i = 0; i < shown; ++i) {
        const AutomationRunRecord &run = selected->runHistory->at(i);
        const auto found = std::find_if(drafts.begin(), drafts.end(), [&](const Draft &d) { return d.id == run.draftID; });
        QVariantMap row = historyStatus(found == drafts.end() ? nullptr : &*found);
        row.insert(QStringLiteral("id"), run.id);
        // A due time that cannot be read still gives a row, with "unknown time" in its line, while
        // an unreadable creation time leaves createdLine empty.
        const auto due = MessageAutomation::parseISO(run.dueAt);
        row.insert(QStringLiteral("dueLine"),
            QStringLiteral("Scheduled for ")
                + (due ? m_deps.formatters.mediumDate(*due) + QStringLiteral(" at ") + m_deps.formatters.shortTime(*due)
                       : QStringLiteral("unknown time")));
        const auto generated = MessageAutomation::parseISO(run.generatedAt);
        row.insert(QStringLiteral("createdLine"),
            generated ? QStringLiteral("Created ") + RelativeDatePhrase::shortPhrase(*generated, now) : QString());
        out.append(row);
    }
    return out;
}

} // namespace zarvo
