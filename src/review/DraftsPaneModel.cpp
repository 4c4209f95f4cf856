/*
 * Follows the draft store and turns its queue into the page's rows, selection and detail.
 * Publications go through rebuild(), which updates the builder and stops if no thread changed;
 * otherwise applySelection() settles the selection, refreshes the rows that need it and remakes
 * the detail if it is stale. select() enters at the same point without touching the builder, and
 * the ticker remakes only the detail. Readers of the page's content call ensureBuilt() first,
 * while the refresh error, the notices and the loaded state come straight from the store.
 */
#include "review/DraftsPaneModel.h"

#include <algorithm>

#include "conversations/SenderLabelPolicy.h"
#include "core/Clock.h"
#include "core/RelativeTimeTicker.h"
#include "design/Formatters.h"
#include "design/TranscriptVariants.h"
#include "review/ConfirmedMessageBubbleFace.h"
#include "drafts/DraftStore.h"
#include "review/DraftThreadRowsModel.h"
#include "review/ReviewBubbleHost.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace zarvo {

DraftsPaneModel::DraftsPaneModel(DraftStore &store, const Clock &clock, ReviewBubbleHost *host,
    ComposeHook compose, RelativeTimeTicker *ticker, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
    , m_host(host)
    , m_compose(std::move(compose))
    , m_rows(new DraftThreadRowsModel(this))
{
    connect(&m_store, &DraftStore::draftsChanged, this, &DraftsPaneModel::rebuild);
    connect(&m_store, &DraftStore::lastRefreshErrorChanged, this, [this] {
        // Every publication restates the error; the page hears of it only when it changed.
        const QString error = refreshError();
        if (error != m_shownRefreshError) {
            m_shownRefreshError = error;
            // A file mended and broken again is news again.
            const QStringList &notices = m_store.lastRefreshNotices();
            m_dismissedNotices.erase(std::remove_if(m_dismissedNotices.begin(), m_dismissedNotices.end(),
                                         [&](const QString &n) { return !notices.contains(n); }),
                m_dismissedNotices.end());
            emit refreshErrorChanged();
        }
    });
    connect(&m_store, &DraftStore::loadedChanged, this, &DraftsPaneModel::loadedChanged);
    // The error already present at construction is the starting point, so a publication that
    // merely restates it is not announced.
    m_shownRefreshError = refreshError();
    // Without a ticker, the times in the detail move only when the detail is made again for
    // another reason.
    if (ticker)
        connect(ticker, &RelativeTimeTicker::ticked, this, &DraftsPaneModel::retellRelativeTimes);
}

void DraftsPaneModel::retellRelativeTimes()
{
    // A page nobody has read yet has no times to retell.
    if (!m_built)
        return;
    // The detail as it would read now: only its times can have moved since it was published.
    QVariantMap detail = detailFor(selectedThread(), Formatters::shared(), m_clock.now());
    if (detail == m_detail)
        return;
    m_detail = std::move(detail);
    emit detailChanged();
}

// Groups the whole list from scratch and needs no model or kept state. It drops autosaves by the
// same test as the builder, and appends the records themselves.
QList<DraftThread> DraftsPaneModel::queueThreads(const DraftList &drafts, const QDateTime &now)
{
    DraftList reviewable;
    for (auto it = drafts.begin(); it != drafts.end(); ++it) {
        if (!DraftQueueBuilder::isAutosave(*it))
            reviewable.append(it.record());
    }
    return DraftThread::group(
        DraftThread::queueDrafts(reviewable, now, DraftThread::QueueScope::ExcludingScheduled));
}

// Takes the first letter of the first two words: "book club friends" gives "BC" and "family" gives
// "F". A name of nothing but spaces has no words and falls back to its first two characters; an
// empty name stays empty.
QString DraftsPaneModel::monogram(const QString &displayName)
{
    // Compiled once: a row is drawn for every conversation on each change of the page.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString letters;
    for (const QString &piece : displayName.split(spaces, Qt::SkipEmptyParts)) {
        if (letters.size() == 2)
            break;
        letters += piece.at(0).toUpper();
    }
    return letters.isEmpty() ? displayName.left(2).toUpper() : letters;
}

// Counts of zero are left out, so a thread with one draft and two sent reads "<name>, 1 draft, 2
// sent".
QString DraftsPaneModel::rowAccessibleName(const DraftThread &thread)
{
    QStringList parts { thread.displayName };
    const int count = thread.draftCount();
    if (count > 0)
        parts.append(QStringLiteral("%1 %2").arg(count).arg(count == 1 ? u"draft" : u"drafts"));
    const int sent = thread.sentCount();
    if (sent > 0)
        parts.append(QStringLiteral("%1 sent").arg(sent));
    return parts.join(QStringLiteral(", "));
}

QString DraftsPaneModel::threadLabel(const DraftThread &thread)
{
    const int count = thread.draftCount();
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? u"draft" : u"drafts");
}

// The first waiting draft that carries a diagnostic decides the text; later ones are not looked
// at.
QString DraftsPaneModel::contextEmptyReason(const DraftThread &thread)
{
    for (const Draft &d : thread.pendingDrafts()) {
        if (d.context_diagnostic)
            return d.context_diagnostic->humanExplanation();
    }
    return QStringLiteral("No prior thread context is attached to these drafts.");
}

void DraftsPaneModel::connectNotify(const QMetaMethod &signal)
{
    // A listener of the page's changes is told of changes from the page as it stands now.
    if (signal == QMetaMethod::fromSignal(&DraftsPaneModel::changed)
        || signal == QMetaMethod::fromSignal(&DraftsPaneModel::detailChanged))
        ensureBuilt();
    QObject::connectNotify(signal);
}

void DraftsPaneModel::ensureBuilt() const
{
    if (m_built)
        return;
    // The page is never a const object: reading it is what makes it.
    auto *self = const_cast<DraftsPaneModel *>(this);
    // Set before the work, so that a read arriving while the rows are being filled returns at once
    // instead of starting a second build.
    self->m_built = true;
    self->m_builder.update(m_store.drafts(), m_clock.now());
    self->applySelection(true, false);
}

void DraftsPaneModel::rebuild()
{
    // Until the page is wanted there is nothing to follow.
    if (!m_built)
        return;
    // The update runs even if the page turns out the same, because the builder must take over the
    // newly published records for its next comparison.
    m_builder.update(m_store.drafts(), m_clock.now());
    // A publication that left every conversation as it was (the reload after a change, most
    // often) changes nothing on the page.
    if (m_builder.unchanged() && m_builder.changedThreads().isEmpty())
        return;
    applySelection(true);
}

// Brings the rows and the detail in line with the builder's threads and m_selected. The order
// matters: m_shownSelection still names the old selection while the rows and the stale test need
// it, and signals go out only once all state is in place.
void DraftsPaneModel::applySelection(bool threadsChanged, bool announce)
{
    const QList<DraftThread> &threads = m_builder.threads();
    if (threadsChanged) {
        // The selection stays while its thread is listed, and otherwise moves to the first thread.
        // This check is skipped for a mere selection, so an id that is not listed yet survives
        // until the next change of the threads.
        const bool listed = std::any_of(
            threads.cbegin(), threads.cend(), [this](const DraftThread &t) { return t.id == m_selected; });
        if (threads.isEmpty())
            m_selected.clear();
        else if (!listed)
            m_selected = threads.first().id;
    }
    const DraftThread *selected = selectedThread();
    const QString shown = selected ? selected->id : QString();
    // On a mere selection the builder's set still describes the last publication, whose changes
    // the rows already show, so an empty set stands in for it.
    const QSet<QString> &changedThreads = threadsChanged ? m_builder.changedThreads() : QSet<QString>();

    QList<QVariantMap> rows;
    rows.reserve(threads.size());
    QHash<QString, QVariantMap> cache;
    cache.reserve(threads.size());
    for (const DraftThread &t : threads) {
        // True for just the row that loses the selection and the one that gains it. Going from A
        // to B, A and B are made again while C compares false with false and is kept.
        const bool selectionMoved = (t.id == shown) != (t.id == m_shownSelection);
        auto kept = m_rowCache.find(t.id);
        QVariantMap row = kept != m_rowCache.end() && !selectionMoved && !changedThreads.contains(t.id)
            ? std::move(*kept)
            : rowFor(t, t.id == shown);
        rows.append(row);
        cache.insert(t.id, std::move(row));
    }
    m_rowCache = std::move(cache);
    m_rows->setRows(rows);

    // The detail is stale when another thread is shown, when the shown thread changed, or when no
    // thread is left and the old detail must be emptied.
    const bool detailStale = shown != m_shownSelection || changedThreads.contains(shown) || (!selected && !m_detail.isEmpty());
    m_shownSelection = shown;
    if (detailStale) {
        m_detail = detailFor(selected, Formatters::shared(), m_clock.now());
        if (announce)
            emit detailChanged();
    }
    if (announce)
        emit changed();
}

// Falls back to the first thread if m_selected is not listed, and gives null only for an empty
// queue. The pointer leads into the builder's list, so it must not be kept across an update.
const DraftThread *DraftsPaneModel::selectedThread() const
{
    const QList<DraftThread> &threads = m_builder.threads();
    for (const DraftThread &t : threads) {
        if (t.id == m_selected)
            return &t;
    }
    return threads.isEmpty() ? nullptr : &threads.first();
}

// Takes no clock, which is why a cached row can stay until its thread or its selection changes; a
// text that ages would go stale here.
QVariantMap DraftsPaneModel::rowFor(const DraftThread &t, bool selected)
{
    return QVariantMap {
        { QStringLiteral("id"), t.id },
        { QStringLiteral("displayName"), t.displayName },
        { QStringLiteral("subtitle"), t.subtitle },
        { QStringLiteral("monogram"), monogram(t.displayName) },
        { QStringLiteral("draftCount"), t.draftCount() },
        { QStringLiteral("sentCount"), t.sentCount() },
        { QStringLiteral("whatsApp"), t.platform == Platform::WhatsApp },
        { QStringLiteral("selected"), selected },
        { QStringLiteral("accessibleName"), rowAccessibleName(t) },
    };
}

QVariantList DraftsPaneModel::threads() const
{
    ensureBuilt();
    return m_rows->rowList();
}

QObject *DraftsPaneModel::threadRows() const
{
    ensureBuilt();
    return m_rows;
}

const QList<DraftThread> &DraftsPaneModel::queue() const
{
    ensureBuilt();
    return m_builder.threads();
}

QString DraftsPaneModel::selectedThreadId() const
{
    ensureBuilt();
    return m_selected;
}

QVariantMap DraftsPaneModel::detail() const
{
    ensureBuilt();
    return m_detail;
}

// Works only from its arguments, so the ticker can make the detail again for a later `now` and
// compare it with the shown one. No thread gives an empty map.
QVariantMap DraftsPaneModel::detailFor(const DraftThread *t, const Formatters &formatters, const QDateTime &now)
{
    if (!t)
        return {};
    QStringList pendingIds;
    for (const Draft &d : t->pendingDrafts())
        pendingIds.append(d.id);
    // The context in the transcript bubbles' own form, with the sender label each one shows.
    QVariantList context;
    const QList<ContextMessage> messages = t->contextMessages();
    const bool group = t->isGroupConversation();
    for (qsizetype i = 0; i < messages.size(); ++i) {
        QVariantMap message = TranscriptVariants::toVariant(messages.at(i));
        // The label depends on the message before, and the first message has none.
        const std::optional<ContextMessage> previous
            = i > 0 ? std::optional<ContextMessage>(messages.at(i - 1)) : std::nullopt;
        message.insert(QStringLiteral("showSender"),
            SenderLabelPolicy::shouldShowSender(group, messages.at(i), previous));
        context.append(message);
    }
    QVariantList sent;
    for (const Draft &d : t->sentDrafts())
        sent.append(ConfirmedMessageBubbleFace::toVariant(d, formatters, now));
    const QString emptyReason = context.isEmpty() ? contextEmptyReason(*t) : QString();
    // The divider needs something on both sides. Two waiting drafts without context or sent drafts
    // get none, as the empty-context line does not count.
    const bool showDivider = !pendingIds.isEmpty() && (!context.isEmpty() || !sent.isEmpty());
    return {
        { QStringLiteral("displayName"), t->displayName },
        { QStringLiteral("subtitle"), t->subtitle },
        { QStringLiteral("whatsApp"), t->platform == Platform::WhatsApp },
        { QStringLiteral("platform"),
            t->platform == Platform::WhatsApp ? QStringLiteral("whatsapp") : QStringLiteral("imessage") },
        { QStringLiteral("threadLabel"), threadLabel(*t) },
        { QStringLiteral("pendingDraftIds"), pendingIds },
        { QStringLiteral("context"), context },
        { QStringLiteral("contextEmptyReason"), emptyReason },
        { QStringLiteral("sent"), sent },
        { QStringLiteral("showDivider"), showDivider },
        { QStringLiteral("items"), transcriptItems(context, emptyReason, sent, showDivider, pendingIds) },
    };
}

QVariantList DraftsPaneModel::transcriptItems(const QVariantList &context, const QString &contextEmptyReason,
    const QVariantList &sent, bool showDivider, const QStringList &pendingIds)
{
    QVariantList items;
    // The two extra places are for the empty-context line and the divider, each of which appears
    // at most once.
    items.reserve(context.size() + sent.size() + pendingIds.size() + 2);
    const auto item = [&items](const QString &kind, const QString &key, const QString &field, const QVariant &value) {
        items.append(QVariantMap { { QStringLiteral("kind"), kind }, { QStringLiteral("key"), key }, { field, value } });
    };
    if (context.isEmpty())
        item(QStringLiteral("emptyContext"), QStringLiteral("empty-context"), QStringLiteral("text"), contextEmptyReason);
    // Context keys are positions, not message ids: the first message is "context-0" whatever it
    // says.
    for (qsizetype i = 0; i < context.size(); ++i)
        item(QStringLiteral("context"), QStringLiteral("context-%1").arg(i), QStringLiteral("message"), context.at(i));
    for (const QVariant &s : sent) {
        // The prefix keeps a sent draft's key apart from the bare id it had while waiting.
        // DraftDetailEntriesModel cuts these five characters off to recognise the draft, so both
        // places must change together.
        item(QStringLiteral("sent"), QStringLiteral("sent-") + s.toMap().value(QStringLiteral("id")).toString(),
            QStringLiteral("sent"), s);
    }
    if (showDivider)
        item(QStringLiteral("divider"), QStringLiteral("divider"), QStringLiteral("text"), QStringLiteral("Pending messages"));
    for (const QString &id : pendingIds)
        item(QStringLiteral("pending"), id, QStringLiteral("draftId"), id);
    return items;
}

QString DraftsPaneModel::refreshError() const
{
    return m_store.lastRefreshError().value_or(QString());
}

// One notice not yet dismissed brings back the whole list, including those dismissed before. With
// no notices, all_of is true and the result is empty.
QStringList DraftsPaneModel::refreshNotices() const
{
    const QStringList &notices = m_store.lastRefreshNotices();
    const bool allSeen = std::all_of(notices.begin(), notices.end(),
        [this](const QString &notice) { return m_dismissedNotices.contains(notice); });
    return allSeen ? QStringList() : notices;
}

QStringList DraftsPaneModel::allRefreshNotices() const
{
    return m_store.lastRefreshNotices();
}

void DraftsPaneModel::dismissRefreshNotices()
{
    // Replaces the earlier dismissals instead of adding to them. The notices have no signal of
    // their own and share the one for the error.
    m_dismissedNotices = m_store.lastRefreshNotices();
    emit refreshErrorChanged();
}
bool DraftsPaneModel::loaded() const
{
    return m_store.loaded();
}

QObject *DraftsPaneModel::host() const
{
    return m_host;
}

// The id is stored unchecked; if no thread has it, the first thread shows as selected.
void DraftsPaneModel::select(const QString &threadId)
{
    ensureBuilt();
    m_selected = threadId;
    applySelection(false);
}

void DraftsPaneModel::compose()
{
    if (m_compose)
        m_compose();
}

void DraftsPaneModel::onCreated(const Draft &draft)
{
    // Grouping the single draft gives the id its conversation has in the queue, without waiting
    // for the store to publish it.
    const auto formed = DraftThread::group({ draft });
    if (!formed.isEmpty())
        select(formed.first().id);
}

} // namespace zarvo
