/*
 * Keeps the list of scheduled drafts steady under the user's pointer while sends, holds and
 * discards run on timers. Changes are announced through rowsChanged, and rows() builds the rows
 * anew from the store's drafts plus the cards kept after a send. An approved draft goes from
 * sendNow straight to startSend, another gets there when the timer of beginHold fires, and the
 * result comes back through finishSend. The state of cards is keyed by draft id, and refresh
 * brings it back in line with the store after a publication.
 */
#include "console/SchedulePaneModel.h"

#include "console/ConsoleDrafts.h"
#include "core/FutureResult.h"
#include "drafts/SendErrorCopy.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>

namespace zarvo {

SchedulePaneModel::SchedulePaneModel(
    ConsoleDrafts &drafts, SendFunction send, Scheduler &scheduler, Formatting formatting, QObject *parent)
    : QObject(parent)
    , m_drafts(drafts)
    , m_send(std::move(send))
    , m_scheduler(scheduler)
    , m_formatting(std::move(formatting))
    , m_store(&drafts)
{
    connect(&m_drafts, &ConsoleDrafts::draftsChanged, this, &SchedulePaneModel::refresh);
    // This first refresh compares against an empty m_shownIds, so no card counts as moved and the
    // buttons work at once.
    refresh();
}

SchedulePaneModel::~SchedulePaneModel()
{
    // The user asked for these discards and did not take them back.
    const QStringList pending = m_discards.keys();
    // Emptied before the store is called: the draftsChanged connection lives until the QObject
    // base is destroyed, so a publication from here can still run refresh, which then finds no
    // discard to cancel.
    m_discards.clear();
    if (m_store) {
        for (const QString &id : pending)
            (void)m_store->discard(id);
    }
}

qint64 SchedulePaneModel::holdDurationMs(const Draft &draft)
{
    return draft.induced_by_unknown_contact == true ? inducedHoldMs : holdMs;
}

bool SchedulePaneModel::changedSinceShown(const Draft &shown, const Draft &fresh)
{
    return shown.deliveryPayloadDigest() != fresh.deliveryPayloadDigest()
        || shown.recipientDisplayName() != fresh.recipientDisplayName() || shown.sent_at != fresh.sent_at;
}

QList<Draft> SchedulePaneModel::scheduledDrafts(const DraftList &drafts)
{
    struct Entry {
        Draft draft;
        std::optional<QDateTime> at;
    };
    QList<Entry> entries;
    for (const Draft &d : drafts) {
        if (d.scheduled_send_at && !d.sent_at)
            entries.push_back({ d, Draft::parseISO(*d.scheduled_send_at) });
    }
    // Two unreadable times compare as equal, since the first test returns false for both orders.
    // That keeps the strict weak ordering the sort needs.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (!a.at)
            return false;
        if (!b.at)
            return true;
        return *a.at < *b.at;
    });
    QList<Draft> out;
    for (const Entry &e : entries)
        out << e.draft;
    return out;
}

QString SchedulePaneModel::holdLabel(const QString &reason)
{
    if (reason == QLatin1String("needs_approval"))
        return QStringLiteral("Needs approval");
    if (reason == QLatin1String("stale"))
        return QStringLiteral("Held \u00B7 past date");
    if (reason == QLatin1String("quiet_hours"))
        return QStringLiteral("Held \u00B7 quiet hours");
    if (reason == QLatin1String("send_failed"))
        return QStringLiteral("Held \u00B7 send failed");
    // A reason not listed above still gets a pill, so the card never hides that something holds it
    // back.
    return QStringLiteral("Held");
}

QString SchedulePaneModel::scheduledText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    // Converted to the zone before formatting: 20:07 UTC reads 3:07PM in a zone five hours behind
    // UTC.
    return QStringLiteral("Sends ") + locale.toString(date.toTimeZone(zone), QStringLiteral("MMM d, h:mmAP"));
}

QString SchedulePaneModel::waitingText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    return QStringLiteral("Scheduled for ")
        + locale.toString(date.toTimeZone(zone), QStringLiteral("MMM d, h:mmAP"));
}

QString SchedulePaneModel::overdueText(const QDateTime &date, const QLocale &locale, const QTimeZone &zone)
{
    return QStringLiteral("Overdue \u00B7 ")
        + locale.toString(date.toTimeZone(zone), QStringLiteral("MMM d, h:mmAP"));
}

QList<Draft> SchedulePaneModel::shownDrafts() const
{
    QList<Draft> shown = scheduledDrafts(m_drafts.drafts());
    // Kept cards the store's list no longer contains. One that is still listed is not added again,
    // or the draft would show twice.
    QList<const SentCard *> gone;
    for (const SentCard &card : m_sentCards) {
        if (std::none_of(shown.begin(), shown.end(), [&](const Draft &d) { return d.id == card.draft.id; }))
            gone << &card;
    }
    // Inserted by ascending index, because each insertion shifts what follows. With A and B sent
    // out of A, B, C, the list starts as C; A at 0 and B at 1 restore A, B, C, while B first would
    // end as A, C, B.
    std::sort(
        gone.begin(), gone.end(), [](const SentCard *a, const SentCard *b) { return a->index < b->index; });
    // The clamp covers a list that has shrunk since the card was kept: index 4 in a list of two
    // goes to the end.
    for (const SentCard *card : gone)
        shown.insert(std::clamp<qsizetype>(card->index, 0, shown.size()), card->draft);
    return shown;
}

QVariantList SchedulePaneModel::rows() const
{
    // Read once, so that all rows are judged against the same moment.
    const QDateTime now = m_scheduler.now();
    QVariantList rows;
    for (const Draft &d : shownDrafts()) {
        const bool sent = m_sentCards.contains(d.id);
        QVariantMap row;
        row.insert(QStringLiteral("id"), d.id);
        row.insert(QStringLiteral("recipient"), d.recipientDisplayName());
        row.insert(QStringLiteral("body"), d.body);
        row.insert(QStringLiteral("platform"), toString(d.effectivePlatform()));
        // The file's approval flag and hold reason are claims any process can write: the pane
        // says "Sends" only of a draft whose approval verifies and that nothing holds back.
        const bool approved = !sent && m_drafts.scheduleApproved(d);
        QStringList holds;
        if (!sent) {
            for (const QString &reason : m_drafts.holdReasons(d, approved, now))
                holds << holdLabel(reason);
        }
        QString kind;
        QString text;
        // A row that is not sent comes from scheduledDrafts, which requires scheduled_send_at, so
        // the dereference in the next branch has a value. If that value does not parse, kind and
        // text stay empty.
        if (sent) {
            kind = QStringLiteral("sent");
            text = QStringLiteral("Sent");
        } else if (const auto at = Draft::parseISO(*d.scheduled_send_at)) {
            // A time equal to now is already overdue, and overdue wins over approval and holds.
            // Before that, "Sends" needs both an approval and an empty list of holds.
            const bool overdue = *at <= now;
            kind = overdue ? QStringLiteral("overdue") : QStringLiteral("time");
            if (overdue)
                text = overdueText(*at, m_formatting.locale, m_formatting.zone);
            else if (approved && holds.isEmpty())
                text = scheduledText(*at, m_formatting.locale, m_formatting.zone);
            else
                text = waitingText(*at, m_formatting.locale, m_formatting.zone);
        }
        row.insert(QStringLiteral("badgeKind"), kind);
        row.insert(QStringLiteral("badgeText"), text);
        row.insert(QStringLiteral("holds"), holds);
        row.insert(QStringLiteral("approved"), approved);
        row.insert(QStringLiteral("sending"), m_sending.contains(d.id));
        row.insert(QStringLiteral("sent"), sent);
        row.insert(QStringLiteral("errorText"), d.id == m_errorId ? m_errorText : QString());
        row.insert(QStringLiteral("needsHold"), !sent && !approved);
        row.insert(QStringLiteral("holdMs"), holdDurationMs(d));
        row.insert(QStringLiteral("holding"), m_held && m_held->id == d.id);
        row.insert(QStringLiteral("discardPending"), m_discards.contains(d.id));
        row.insert(
            QStringLiteral("discardText"), QStringLiteral("Discarded draft to ") + d.recipientDisplayName());
        row.insert(QStringLiteral("undoName"),
            QStringLiteral("Undo discarding the draft to ") + d.recipientDisplayName());
        rows << row;
    }
    return rows;
}

void SchedulePaneModel::refresh()
{
    const QList<Draft> shown = shownDrafts();
    QStringList ids;
    for (const Draft &d : shown)
        ids << d.id;
    const qint64 nowMs = m_scheduler.elapsedMs();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // A card new to the list has index -1 here and counts as moved too. Going from A, B to A,
        // X, B stamps X and B but not A.
        const qsizetype before = m_shownIds.indexOf(ids[i]);
        if (before != i && !m_shownIds.isEmpty())
            m_movedAtMs.insert(ids[i], nowMs);
    }
    // Marks expire at exactly settleMs, the same limit takesAction uses, so dropping one here
    // never changes whether a click counts.
    for (auto it = m_movedAtMs.begin(); it != m_movedAtMs.end();) {
        if (!ids.contains(it.key()) || nowMs - it.value() >= settleMs)
            it = m_movedAtMs.erase(it);
        else
            ++it;
    }
    // Replaced only after the comparison above. keepSentCard later reads a card's place from this
    // list.
    m_shownIds = ids;
    if (!m_errorId.isEmpty() && !ids.contains(m_errorId))
        setError({}, {});
    // A held draft that has left the store ends its hold without a message; one that changed ends
    // it with an error on its card.
    if (m_held) {
        const std::optional<Draft> current = draftById(m_held->id);
        if (!current || changedSinceShown(*m_held, *current)) {
            endHold();
            if (current)
                setError(current->id,
                    current->recipientDisplayName() + QStringLiteral(": ")
                        + QString::fromLatin1(kDraftChanged));
        }
    }
    for (auto it = m_discards.begin(); it != m_discards.end();) {
        // Gone by another road (sent when due, discarded elsewhere): nothing is left to discard.
        if (!ids.contains(it.key())) {
            m_scheduler.cancel(*it);
            it = m_discards.erase(it);
        } else {
            ++it;
        }
    }

    // A card turns overdue without any change in the store: look again once the next time passes.
    m_scheduler.cancel(m_dueTimer);
    m_dueTimer = {};
    const QDateTime now = m_scheduler.now();
    std::optional<qint64> next;
    // Only the nearest future time gets a timer, and the refresh it triggers arms the next. At
    // 14:00 with drafts for 14:00 and 15:00 the wait is 3600000 ms; counting the 14:00 one would
    // fire again at once.
    for (const Draft &d : shown) {
        const auto at = d.scheduled_send_at ? Draft::parseISO(*d.scheduled_send_at) : std::nullopt;
        if (at && *at > now)
            next = std::min(next.value_or(now.msecsTo(*at)), now.msecsTo(*at));
    }
    if (next)
        m_dueTimer = m_scheduler.schedule(*next, this, [this] { refresh(); });
    emit rowsChanged();
}

void SchedulePaneModel::setError(const QString &id, const QString &text)
{
    // The id may change while the text stays the same, and then no signal goes out here. Callers
    // therefore follow up with rowsChanged, which also redraws the error on the cards.
    m_errorId = id;
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

std::optional<Draft> SchedulePaneModel::draftById(const QString &id) const
{
    // Searches all the store's drafts, not just the scheduled ones, and returns a copy the caller
    // can keep across later publications.
    for (const Draft &d : m_drafts.drafts()) {
        if (d.id == id)
            return d;
    }
    return std::nullopt;
}

bool SchedulePaneModel::needsHold(const Draft &draft) const
{
    // Asked again at each press, so an approval that no longer verifies is noticed even if the row
    // was drawn as approved.
    return !m_drafts.scheduleApproved(draft);
}

bool SchedulePaneModel::takesAction(const QString &id) const
{
    if (m_sending.contains(id) || m_sentCards.contains(id) || m_discards.contains(id))
        return false;
    // A card that moved at 5000 ms ignores clicks up to 5999 and takes them from 6000.
    const auto moved = m_movedAtMs.constFind(id);
    // A card that slid under the pointer: this click was meant for another one.
    return moved == m_movedAtMs.cend() || m_scheduler.elapsedMs() - *moved >= settleMs;
}

void SchedulePaneModel::sendNow(const QString &id)
{
    if (!takesAction(id))
        return;
    const std::optional<Draft> draft = draftById(id);
    if (!draft || draft->sent_at || needsHold(*draft))
        return;
    startSend(*draft);
}

void SchedulePaneModel::beginHold(const QString &id)
{
    // One hold at a time: a second press is ignored until the first hold has ended.
    if (m_held || !takesAction(id))
        return;
    const std::optional<Draft> draft = draftById(id);
    if (!draft || draft->sent_at || !needsHold(*draft))
        return;
    m_held = *draft;
    // Whatever clears m_held early goes through endHold, which cancels this timer, so m_held has a
    // value when it fires. The draft is copied out first because reset destroys it.
    m_holdTimer = m_scheduler.schedule(holdDurationMs(*draft), this, [this] {
        const Draft shown = *m_held;
        m_holdTimer = {};
        m_held.reset();
        startSend(shown);
    });
    emit rowsChanged();
}

void SchedulePaneModel::cancelHold()
{
    // The release after a completed hold lands here too: m_held is already empty then, and the
    // send goes on.
    if (!m_held)
        return;
    endHold();
    emit rowsChanged();
}

void SchedulePaneModel::endHold()
{
    // Emits nothing itself; refresh, cancelHold and discard announce the change afterwards.
    m_scheduler.cancel(m_holdTimer);
    m_holdTimer = {};
    m_held.reset();
}

void SchedulePaneModel::startSend(const Draft &draft)
{
    const QString id = draft.id;
    // Marked before the send starts: until finishSend removes the id, sending again, discarding
    // and going back to draft are all refused.
    m_sending.insert(id);
    setError({}, {});
    emit rowsChanged();

    // The send runs to its end even when the pane goes away; an iMessage draft is still marked
    // sent then, through the store, which outlives the pane.
    QPointer<SchedulePaneModel> self(this);
    QPointer<ConsoleDrafts> store(&m_drafts);
    const Clock *clock = &m_scheduler;
    // Without a send function a finished refusal takes the same road as a real result, so the card
    // leaves its sending state and shows the error.
    QFuture<SendResult> sent = m_send ? m_send(draft)
                                      : QtFuture::makeReadyFuture(SendResult::refusal(
                                          QStringLiteral("Sending is not available in this build.")));
    // The draft is captured by copy, since the parameter refers to a caller's local that is gone
    // when the result arrives. Pane and store are reached through guarded pointers that turn null
    // with their objects.
    whenFinished(QCoreApplication::instance(), std::move(sent), SendResult::failure(QString(), 0),
        [self, store, clock, draft](const SendResult &result) {
            // The card is held in place before the store drops it from the list.
            if (result.ok && self)
                self->keepSentCard(draft);
            if (result.ok && store)
                (void)store->markSent(
                    draft.id, clock->now(), result.service.value_or(QStringLiteral("iMessage")));
            // Runs last, so the id stays in m_sending while the store marks the draft as sent.
            if (self)
                self->finishSend(draft, result);
        });
}

void SchedulePaneModel::keepSentCard(const Draft &draft)
{
    // A draft no longer in m_shownIds gives -1, which is raised to 0, the top of the list.
    SentCard card { draft, int(std::max<qsizetype>(0, m_shownIds.indexOf(draft.id))), {} };
    card.timer = m_scheduler.schedule(settleMs, this, [this, id = draft.id] { releaseSentCard(id); });
    m_sentCards.insert(draft.id, card);
}

void SchedulePaneModel::releaseSentCard(const QString &id)
{
    // The timer and pointerLeft both end here and whichever comes second finds nothing, so
    // pointerLeft may be called for any card. The refresh below stamps the cards that move up.
    const auto it = m_sentCards.find(id);
    if (it == m_sentCards.end())
        return;
    m_scheduler.cancel(it->timer);
    m_sentCards.erase(it);
    refresh();
}

void SchedulePaneModel::pointerLeft(const QString &id)
{
    releaseSentCard(id);
}

void SchedulePaneModel::finishSend(const Draft &draft, const SendResult &result)
{
    // Cleared before refresh, so that the rows it announces no longer read as sending. An error
    // set below is dropped again by refresh if its card has gone.
    m_sending.remove(draft.id);
    if (!result.ok)
        setError(draft.id,
            draft.recipientDisplayName() + QStringLiteral(": ")
                + SendErrorCopy::user(result.error, draft.effectivePlatform()));
    refresh();
}

void SchedulePaneModel::backToDraft(const QString &id)
{
    if (m_sending.contains(id))
        return;
    (void)m_drafts.returnToDraft(id);
}

void SchedulePaneModel::discard(const QString &id)
{
    // The settle time is not checked here, unlike in sendNow: a discard on the wrong card can
    // still be undone.
    if (m_sending.contains(id) || m_discards.contains(id) || !draftById(id))
        return;
    // A hold left running would send the draft after 1000 or 2000 ms, inside the 3000 ms undo
    // window.
    if (m_held && m_held->id == id)
        endHold();
    m_discards.insert(id, m_scheduler.schedule(discardUndoMs, this, [this, id] { finishDiscard(id); }));
    emit rowsChanged();
}

void SchedulePaneModel::undoDiscard(const QString &id)
{
    const auto it = m_discards.find(id);
    if (it == m_discards.end())
        return;
    m_scheduler.cancel(*it);
    m_discards.erase(it);
    emit rowsChanged();
}

void SchedulePaneModel::finishDiscard(const QString &id)
{
    // Removed before the store is asked, so a refresh caused by the discard finds no entry left to
    // cancel.
    if (!m_discards.remove(id))
        return;
    // The store's publication redraws the list; a refusal leaves the card where it was.
    if (!m_drafts.discard(id))
        emit rowsChanged();
}

bool SchedulePaneModel::loaded() const
{
    return m_drafts.loaded();
}

} // namespace zarvo
