/*
 * Runs one conversation's pane: it loads and pages the transcript, builds the rows and keeps the
 * composer with its drafts, sends, reactions and drops. Reads go through runInBackground and
 * return on the main thread, where a load token, a generation count or the conversation id decides
 * whether an answer still fits. New messages, drafts, notices and optimistic bubbles all end in
 * rebuildRows, which also applies the scroll rules. appear() starts the loading and restores the
 * saved text; disappear() saves the text again.
 */
#include "transcript/MessageConversationDetail.h"

#include "conversations/DirectSendTranscriptReconciler.h"
#include "conversations/OptimisticDirectMessageReconciler.h"
#include "conversations/SenderLabelPolicy.h"
#include "conversations/TranscriptReceiptPolicy.h"
#include "conversations/TranscriptStableID.h"
#include "core/FutureResult.h"
#include "core/LocaleTime.h"
#include "core/PoolJob.h"
#include "design/BubbleReceiptLine.h"
#include "design/ContextBubblePolicy.h"
#include "design/TranscriptSeparatorPolicy.h"
#include "design/TranscriptVariants.h"
#include "drafts/ComposerAutosavePolicy.h"
#include "drafts/DraftStore.h"
#include "drafts/SendErrorCopy.h"
#include "imessage/IMessageDirectChatResolver.h"
#include "platform/Defaults.h"
#include "priorities/ThreadPriorityStore.h"
#include "services/ContactAvatarStore.h"
#include "transcript/ReactionMenuPolicy.h"
#include "viewstate/MessagesViewState.h"
#include "workpersonal/WorkPersonalStore.h"
#include "workpersonal/WorkPersonalVisibility.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zarvo {

namespace {

QString trimmed(const QString &text)
{
    return text.trimmed();
}

// Two missing dates count as the same and one missing date as a difference, so a conversation
// without a date can still match a cache entry without one.
bool sameDate(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b;
}

QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace

MessageConversationDetail::MessageConversationDetail(const MessageConversation &conversation,
    WorkPersonalFilter filter, TranscriptServices services, QObject *parent)
    : QObject(parent)
    , m_conversation(conversation)
    , m_filter(filter)
    , m_services(std::move(services))
{
    m_scheduleDate = freshScheduleDate();
    if (m_services.drafts)
        connect(m_services.drafts, &DraftStore::draftsChanged, this, &MessageConversationDetail::rebuildRows);
    // Any host without notices simply has no such signal.
    if (m_services.reviewHost && m_services.reviewHost->metaObject()->indexOfSignal("noticesChanged()") >= 0)
        connect(m_services.reviewHost, SIGNAL(noticesChanged()), this, SLOT(reviewNoticesChanged()));
    // The ids are taken before the signal is connected, so the first change is compared with what
    // the cache held at construction.
    if (m_services.viewState) {
        m_cachedIDs = cachedStableIDs();
        connect(m_services.viewState, &MessagesViewState::messageCacheChanged, this, [this] {
            // The pane has just filled (or replaced) this conversation's entry. A shown
            // transcript never takes it over, so its ids are not worth working out then.
            if (!m_messages.isEmpty())
                return;
            QStringList ids = cachedStableIDs();
            // A cache change that leaves this conversation's ids as they were ends here, which
            // spares a needless look at the entry.
            if (ids == m_cachedIDs)
                return;
            m_cachedIDs = std::move(ids);
            adoptWarmCacheIfUseful();
        });
    }
    if (m_services.avatars) {
        connect(m_services.avatars, &ContactAvatarStore::imagesChanged, this,
            &MessageConversationDetail::conversationPhotoChanged);
        // The photo is looked up by the conversation's handle, so a replaced conversation may mean
        // another photo even when the store's images have not changed.
        connect(this, &MessageConversationDetail::conversationChanged, this,
            &MessageConversationDetail::conversationPhotoChanged);
    }
    rebuildRows();
}

QImage MessageConversationDetail::conversationPhoto() const
{
    // Groups get a null image, as does a pane without an avatar store, so callers need to allow
    // for one.
    if (!m_services.avatars || isGroup())
        return {};
    return m_services.avatars->avatar(m_conversation.recent.handle);
}

QStringList MessageConversationDetail::cachedStableIDs() const
{
    // A missing entry and an entry without messages both give an empty list, so the constructor's
    // comparison does not tell them apart.
    QStringList ids;
    if (const std::optional<ThreadMessageCacheEntry> cached = cachedMessages())
        for (const ContextMessage &message : cached->messages)
            ids.append(transcriptStableID(message));
    return ids;
}

MessageConversationDetail::~MessageConversationDetail() = default;

// MARK: conversation and lifecycle

void MessageConversationDetail::updateConversation(const MessageConversation &conversation)
{
    // The former conversation is kept for the comparisons below, because m_conversation must
    // already be the new one when conversationChanged goes out and when the loads start.
    const MessageConversation previous = m_conversation;
    m_conversation = conversation;
    emit conversationChanged();
    if (previous.recent.id != conversation.recent.id) {
        // The order matters: the typed text is saved under its former owner before the reset
        // clears it, and the new conversation's text is restored after the reset, since
        // restoreComposerDraft leaves a field that already holds text alone.
        if (m_autosaveOwner)
            saveComposerDraft(*m_autosaveOwner, m_composeBody, {});
        resetInlineComposer();
        m_autosaveOwner = conversation;
        restoreComposerDraft();
        loadMessages(0, false);
        return;
    }
    // Within the same conversation, a new last-message date is what calls for a read. Other
    // changes, such as another draft thread, need no more than new rows.
    if (!sameDate(previous.recent.lastMessageDate, conversation.recent.lastMessageDate))
        loadMessages(0, false);
    else
        rebuildRows();
}

void MessageConversationDetail::appear()
{
    // A second call without a disappear() in between does nothing, so the view may announce itself
    // more than once.
    if (m_appeared)
        return;
    m_appeared = true;
    loadMessages(0, false);
    restoreComposerDraft();
    // From here on the typed text has an owner: disappear() and a switch of conversation save it
    // under this copy, not under whatever is shown by then.
    m_autosaveOwner = m_conversation;
}

void MessageConversationDetail::disappear()
{
    if (!m_autosaveOwner)
        return;
    // Saving needs the owner, so it is reset afterwards; with the owner gone, a second call
    // returns at the top and saves nothing twice.
    saveComposerDraft(*m_autosaveOwner, m_composeBody, contextForDraft());
    m_autosaveOwner.reset();
    m_appeared = false;
}

// MARK: loading

std::optional<ThreadMessageCacheEntry> MessageConversationDetail::cachedMessages() const
{
    if (!m_services.viewState)
        return std::nullopt;
    return m_services.viewState->cachedMessages(m_conversation.recent.id);
}

// The work may run on another thread, so it must own copies of what it reads and must not touch
// the detail. The done part runs on the main thread and is dropped when the detail has gone, which
// is why the callers may capture this in it.
template <typename Result>
void MessageConversationDetail::runInBackground(std::function<Result()> work, std::function<void(Result)> done)
{
    QPointer<MessageConversationDetail> guard(this);
    auto job = [guard, work = std::move(work), done = std::move(done)]() mutable {
        Result result = work();
        // Back through the application object, which outlives the detail: the detail may go on
        // the main thread at any moment, so its guard is read only there.
        PoolJob::toMainThread([guard, done = std::move(done), result = std::move(result)]() mutable {
            if (guard)
                done(std::move(result));
        });
    };
    // A runner given by the services takes the job instead of the pool, so a caller must not count
    // on which thread does the work.
    if (m_services.runner)
        m_services.runner(BackgroundPriority::Default, std::move(job));
    else
        PoolJob::start(std::move(job));
}

void MessageConversationDetail::runLoad(
    int limit, std::optional<qint64> before, std::function<void(std::optional<TranscriptContextPage>)> done)
{
    // The loader and the thread are copied into the work, so a switch of conversation during the
    // read does not alter what is read. A missing loader gives the same answer as a failed read:
    // none.
    runInBackground<std::optional<TranscriptContextPage>>(
        [loader = m_services.loadContext, thread = m_conversation.recent, limit, before] {
            return loader ? loader(thread, limit, before) : std::nullopt;
        },
        std::move(done));
}

// Shows the newest messages, from the cache when its date matches and otherwise by a read. An
// outdated cache entry is still shown while the read runs. bypassCache forces the read even on a
// matching date; it is used after sends and reactions.
void MessageConversationDetail::loadMessages(int retryCount, bool bypassCache)
{
    m_phase = LoadPhase::Idle;
    const std::optional<ThreadMessageCacheEntry> cached = cachedMessages();
    const bool whatsApp = isWhatsApp();
    // An empty WhatsApp entry does not settle the matter even when the dates match: the read and
    // its retries below still run. For iMessage an empty entry with a matching date is accepted.
    if (!bypassCache && cached && sameDate(cached->lastMessageDate, m_conversation.recent.lastMessageDate)
        && (!whatsApp || !cached->messages.isEmpty())) {
        setMessages(cached->messages, cached->hasLoadedAllAvailableHistory, cached->olderCursor);
        emit stateChanged();
        return;
    }
    if (cached && !cached->messages.isEmpty())
        setMessages(cached->messages, cached->hasLoadedAllAvailableHistory, cached->olderCursor);
    // A waiting phase is set while there is nothing to show; with messages on screen the read runs
    // without one. A retry is told apart from the first try by its count.
    if (m_messages.isEmpty())
        m_phase = retryCount != 0 ? LoadPhase::Reconnecting : LoadPhase::Loading;
    emit stateChanged();

    // Reads that start here are numbered. An answer whose number is no longer the latest is not
    // applied, so a slow early read cannot replace the result of a later one.
    const quint64 token = ++m_loadToken;
    runLoad(kNewestPage, std::nullopt, [this, token, retryCount, bypassCache, whatsApp](auto page) {
        const bool empty = !page || page->messages.isEmpty();
        // An empty or failed WhatsApp read is repeated until retryCount reaches kWhatsAppRetries,
        // so that many reads may follow the first. The token is checked when the timer fires, and
        // a newer load meanwhile ends the series. Once the retries are used up, an empty page is
        // applied as it is.
        if (whatsApp && empty && retryCount < kWhatsAppRetries) {
            m_services.scheduler->schedule(kWhatsAppRetryMs, this, [this, token, retryCount, bypassCache] {
                if (m_loadToken == token)
                    loadMessages(retryCount + 1, bypassCache);
            });
            return;
        }
        if (m_loadToken != token)
            return;
        if (!page) {
            // A failed read is neither shown as an empty transcript nor cached: what is shown
            // stays, and the next trigger reads again.
            m_phase = LoadPhase::Idle;
            emit stateChanged();
            return;
        }
        // A partial page does not prove that the history ends here, so the history counts as fully
        // loaded when the page reports neither more rows nor a partial read.
        applyNewestPage(page->messages, !page->hasMore && !page->partial, page->nextCursor);
    });
}

void MessageConversationDetail::applyNewestPage(
    const QList<ContextMessage> &messages, bool hasLoadedAll, std::optional<qint64> cursor)
{
    m_phase = LoadPhase::Idle;
    setMessages(messages, hasLoadedAll, cursor);
    // The optimistic bubbles are compared with the messages just set, so setMessages comes first.
    // It has already rebuilt the rows with the earlier bubbles, hence the second rebuild.
    m_optimistic = OptimisticDirectMessageReconciler::unreconciled(m_optimistic, m_messages);
    rebuildRows();
    emit stateChanged();
    // Storing may raise messageCacheChanged again. The constructor's handler ignores it while
    // messages are shown, so this does not turn into a circle.
    reportLoaded();
}

void MessageConversationDetail::setMessages(
    const QList<ContextMessage> &messages, bool hasLoadedAll, std::optional<qint64> cursor)
{
    m_messages = messages;
    // The count goes up with each call, even for an equal list. loadOlderMessages compares it to
    // see whether the list it gave to the worker is still the loaded one.
    ++m_messagesGeneration;
    m_hasLoadedAll = hasLoadedAll;
    m_olderCursor = cursor;
    rebuildRows();
}

// Hands the loaded messages with their paging state to the shared cache. It is called after a read
// has changed them, not when they came from the cache itself.
void MessageConversationDetail::reportLoaded()
{
    if (m_services.viewState)
        m_services.viewState->storeMessages(m_messages, m_conversation, m_hasLoadedAll, m_olderCursor);
}

void MessageConversationDetail::adoptWarmCacheIfUseful()
{
    // A shown transcript is never replaced from here. The date and the WhatsApp rule are those of
    // loadMessages, so an entry that would need a fresh read is not adopted.
    if (!m_messages.isEmpty())
        return;
    const std::optional<ThreadMessageCacheEntry> cached = cachedMessages();
    if (!cached || !sameDate(cached->lastMessageDate, m_conversation.recent.lastMessageDate))
        return;
    if (!isWhatsApp() || !cached->messages.isEmpty()) {
        setMessages(cached->messages, cached->hasLoadedAllAvailableHistory, cached->olderCursor);
        emit stateChanged();
    }
}

// Rebuilds a database position from a message's date. Without a readable date there is none, and
// loadOlderMessages then asks for nothing.
std::optional<qint64> MessageConversationDetail::paginationCursor(
    const ContextMessage &message, Platform platform)
{
    if (!message.sent_at)
        return std::nullopt;
    const std::optional<QDateTime> date = Draft::parseISO(*message.sent_at);
    if (!date)
        return std::nullopt;
    const double t = double(date->toMSecsSinceEpoch()) / 1000.0;
    // iMessage counts nanoseconds from 2001-01-01 UTC, which is 978307200 in Unix seconds;
    // otherwise the value is Unix milliseconds. A time of 978307201.5 gives 1500000000 for
    // iMessage, and 1000.5 gives 1000500 for WhatsApp.
    const double value = platform == Platform::IMessage ? (t - 978307200.0) * 1e9 : t * 1000.0;
    // The conversion of a double outside the range of qint64 is undefined, so values near its
    // limit of about 9.22e18 are turned away before the cast.
    if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18)
        return std::nullopt;
    return qint64(value);
}

void MessageConversationDetail::loadOlderMessages()
{
    // One older page at a time: the view may ask again while scrolling, and a second read with the
    // same cursor would fetch the same rows.
    if (m_loadingOlder || m_hasLoadedAll || m_messages.isEmpty())
        return;
    // The stored cursor of the oldest row read keeps rows that share its millisecond; the one
    // rebuilt from the date is the fallback.
    const std::optional<qint64> cursor = m_olderCursor
        ? m_olderCursor
        : paginationCursor(m_messages.first(), m_conversation.recent.platform);
    if (!cursor)
        return;
    m_loadingOlder = true;
    const QList<ContextMessage> visible = visibleMessages();
    // The first visible row is remembered, so that the view can return to it once older rows have
    // been put above it. If the filter hides all messages, the first loaded one is taken.
    const QString anchor = transcriptStableID(visible.isEmpty() ? m_messages.first() : visible.first());
    // The token is read, not raised: an older page adds to the current load. A newest-page read
    // started meanwhile raises it, and this page is then dropped.
    const quint64 token = m_loadToken;
    emit stateChanged();
    // The page is merged with the loaded messages on the worker too; should the loaded messages
    // change meanwhile, the merge is done again here with what is loaded then.
    struct OlderPage {
        std::optional<TranscriptContextPage> page;
        QList<ContextMessage> merged;
    };
    const quint64 generation = m_messagesGeneration;
    runInBackground<OlderPage>(
        [loader = m_services.loadContext, thread = m_conversation.recent, cursor, loaded = m_messages] {
            OlderPage result;
            if (loader)
                result.page = loader(thread, kOlderPage, cursor);
            if (result.page)
                result.merged
                    = DirectSendTranscriptReconciler::mergeChronologicalMessages(result.page->messages + loaded);
            return result;
        },
        [this, token, anchor, generation](OlderPage result) {
            const std::optional<TranscriptContextPage> &page = result.page;
            // After a newer load or a failed read the messages and the cursor stay as they are;
            // with the flag cleared, the same page can be asked for again.
            if (m_loadToken != token || !page) {
                m_loadingOlder = false;
                emit stateChanged();
                return;
            }
            // The page is still loading while its rows come in: the view's moves meanwhile ask
            // for no other page.
            emit olderRowsArriving();
            // Both scroll settings must be in place before setMessages, because its rebuild runs
            // the scroll rules at once with the state they find.
            m_scroll.suppressNextAutoScroll = true;
            m_scroll.pendingRestoreAnchorID = anchor;
            // An unchanged generation means the worker merged with the very list that is still
            // loaded, so its result is taken and the main thread is spared the merge.
            QList<ContextMessage> merged = generation == m_messagesGeneration
                ? std::move(result.merged)
                : DirectSendTranscriptReconciler::mergeChronologicalMessages(page->messages + m_messages);
            // If the page brings no cursor, the former one is kept, so a later request does not
            // have to fall back on a date.
            setMessages(std::move(merged), !page->hasMore && !page->partial,
                page->nextCursor ? page->nextCursor : m_olderCursor);
            m_loadingOlder = false;
            emit stateChanged();
            reportLoaded();
        });
}

void MessageConversationDetail::markInitialBottomSnapCompleted()
{
    // The flag goes from false to true once and comes back with the reset of m_scroll. Several
    // timers may call this, and the later calls then send no signal.
    if (m_scroll.initialBottomSnapCompleted)
        return;
    m_scroll.initialBottomSnapCompleted = true;
    emit stateChanged();
}

bool MessageConversationDetail::showsHistoryLoader() const
{
    // The loader waits for the first snap to the bottom; until then the view still stands at the
    // top of the list, which is not a wish for older messages.
    return m_scroll.initialBottomSnapCompleted && !m_messages.isEmpty() && !m_hasLoadedAll;
}

QString MessageConversationDetail::loadPhaseText() const
{
    switch (m_phase) {
    case LoadPhase::Loading:
        return QStringLiteral("loading");
    case LoadPhase::Reconnecting:
        return QStringLiteral("reconnecting");
    case LoadPhase::Idle:
        break;
    }
    return QStringLiteral("idle");
}

// MARK: derived lists and rows

QList<ContextMessage> MessageConversationDetail::visibleMessages() const
{
    // The filter takes all or nothing: the label belongs to the person, not to a message, so the
    // whole transcript is shown or none of it. Without the store, or with it switched off, nothing
    // is filtered.
    if (!m_services.workPersonal || !m_services.workPersonal->enabled())
        return m_messages;
    const WorkPersonalLabel label = m_services.workPersonal->personLabel(m_conversation.recent);
    return WorkPersonalVisibility::strictFilter(label, m_filter) ? m_messages : QList<ContextMessage>();
}

DraftList MessageConversationDetail::inlineDrafts() const
{
    if (!m_conversation.draftThread)
        return {};
    DraftList drafts = m_conversation.draftThread->pendingDrafts();
    // The autosaved draft is the text already standing in the composer, so a row for it would show
    // the same words twice.
    drafts.removeIf([](const Draft &draft) { return draft.source == QLatin1String(kAutosaveSource); });
    return drafts;
}

QString MessageConversationDetail::lastRowID() const
{
    // Looks from the bottom up: rebuildRows puts optimistic bubbles below drafts and drafts below
    // messages. The id prefixes must match the ones given there, or a scroll request names a row
    // that does not exist.
    if (!m_optimistic.isEmpty())
        return QStringLiteral("optimistic-") + m_optimistic.last().id;
    const DraftList drafts = inlineDrafts();
    if (!drafts.isEmpty())
        return QStringLiteral("draft-") + drafts.last().id;
    const QList<ContextMessage> visible = visibleMessages();
    return visible.isEmpty() ? QString() : transcriptStableID(visible.last());
}

// The constructor connects this slot by its name as text, so renaming it still compiles but breaks
// the connection at run time.
void MessageConversationDetail::reviewNoticesChanged()
{
    rebuildRows();
}

// Builds the rows anew from the messages, drafts, notices and optimistic bubbles, then compares
// two keys with the last ones to decide which scroll rules to run. It is called after a change to
// any of these sources, so it must stand being called often and without a real change.
void MessageConversationDetail::rebuildRows()
{
    const QList<ContextMessage> visible = visibleMessages();
    const bool group = m_conversation.recent.isGroupConversation();
    const Platform platform = m_conversation.recent.platform;
    const std::optional<TranscriptReceiptPolicy::Receipt> receipt = TranscriptReceiptPolicy::receipt(
        visible, platform, m_services.scheduler ? m_services.scheduler->now() : QDateTime::currentDateTime());
    const QList<TranscriptRow> &messageRows = m_messageRows.rows(visible, group);
    m_messageRows.setReceipt(receipt ? receipt->id : QString(),
        receipt ? BubbleReceiptLine::fromRecord(receipt->receipt).toVariant() : QVariantMap());
    // Drafts and optimistic bubbles follow the messages.
    QList<TranscriptRow> rows;
    for (const Draft &draft : inlineDrafts()) {
        TranscriptRow row;
        row.id = QStringLiteral("draft-") + draft.id;
        row.kind = QStringLiteral("draft");
        row.body = draft.body;
        row.fromMe = true;
        row.draftID = draft.id;
        // A draft with a sending time carries that time as its state, otherwise the word
        // "pending"; the state is also part of the render key.
        row.state = draft.sent_at.value_or(QStringLiteral("pending"));
        row.topPadding = 10;
        rows.append(row);
    }
    // A draft readdressed while the user reviewed it here has left this conversation; the word
    // why stays here, in its place.
    QVariantList notices;
    // The host is reached by method name, so it needs no common type. If it has no such method,
    // the call fails and the list stays empty.
    if (m_services.reviewHost)
        QMetaObject::invokeMethod(m_services.reviewHost, "noticesFor", Q_RETURN_ARG(QVariantList, notices),
            Q_ARG(QString, MessageConversation::messageKey(m_conversation.recent)),
            Q_ARG(QString, MessageConversation::handleKey(m_conversation.recent)));
    for (const QVariant &entry : std::as_const(notices)) {
        const QVariantMap notice = entry.toMap();
        TranscriptRow row;
        row.id = QStringLiteral("draft-notice-") + notice.value(QStringLiteral("draftId")).toString();
        row.kind = QStringLiteral("draftNotice");
        row.statusText = notice.value(QStringLiteral("text")).toString();
        row.fromMe = true;
        row.draftID = notice.value(QStringLiteral("draftId")).toString();
        row.topPadding = 10;
        rows.append(row);
    }
    for (const OptimisticDirectMessage &message : m_optimistic) {
        TranscriptRow row;
        row.id = QStringLiteral("optimistic-") + message.id;
        row.kind = QStringLiteral("optimistic");
        row.body = message.body;
        row.fromMe = true;
        // The bubble gets a made-up message from the user, so that its row carries the same kind
        // of message data as a stored one. Its time is written in UTC, while the label below uses
        // local time.
        ContextMessage shown;
        shown.from_me = true;
        shown.body = message.body;
        shown.sent_at = message.createdAt.toUTC().toString(Qt::ISODateWithMs);
        row.message = TranscriptVariants::toVariant(shown);
        row.time = LocaleTime::shortTime(QLocale(), message.createdAt.toLocalTime().time());
        row.topPadding = 10;
        switch (message.state) {
        case OptimisticDirectMessageState::Sending:
            row.state = QStringLiteral("sending");
            row.statusText = QStringLiteral("Sending");
            break;
        case OptimisticDirectMessageState::Sent:
            row.state = QStringLiteral("sent");
            row.statusText = QStringLiteral("Sent");
            break;
        case OptimisticDirectMessageState::Failed:
            row.state = QStringLiteral("failed");
            // A failed bubble shows the reason for the failure and falls back on the plain word
            // when none was given.
            row.statusText = message.errorMessage.value_or(QStringLiteral("Failed"));
            break;
        }
        rows.append(row);
    }
    m_rows.update(messageRows, rows);
    QStringList renderKey = renderKeyOf(messageRows) + renderKeyOf(rows);
    const QString bottomKey = TranscriptScrollPolicy::bottomRowKey(
        lastRowID(), visible.size(), inlineDrafts().size(), m_optimistic.size());
    // Both comparisons are made and both keys stored before stateChanged goes out. A slot may
    // cause another rebuild, and that one must compare with these rows, not with the ones before.
    const bool renderChanged = renderKey != m_renderKey;
    const bool bottomChanged = bottomKey != m_bottomRowKey;
    m_renderKey = std::move(renderKey);
    m_bottomRowKey = bottomKey;
    emit stateChanged();
    const bool snap = snapRules();
    // The order counts: the first rule may change m_scroll, and the second one decides with the
    // state it leaves. One rebuild can run both, for instance when a new bubble is added.
    if (renderChanged)
        runScrollRule(TranscriptScrollEvent::RenderChanged, snap);
    if (bottomChanged)
        runScrollRule(TranscriptScrollEvent::BottomRowChanged, snap);
}

// Drafts, notices and bubbles change in place, so their text goes into the key, and for drafts and
// bubbles the state too: "optimistic-7-sending-Hi" becomes "optimistic-7-sent-Hi" and counts as a
// change. A message row adds its id alone, so a change that leaves the id as it was does not.
QStringList MessageConversationDetail::renderKeyOf(const QList<TranscriptRow> &rows)
{
    QStringList parts;
    parts.reserve(rows.size());
    for (const TranscriptRow &row : rows) {
        if (row.kind == QLatin1String("draft"))
            parts.append(row.id + QLatin1Char('-') + row.body + QLatin1Char('-') + row.state);
        else if (row.kind == QLatin1String("draftNotice"))
            parts.append(row.id + QLatin1Char('-') + row.statusText);
        else if (row.kind == QLatin1String("optimistic"))
            parts.append(row.id + QLatin1Char('-') + row.state + QLatin1Char('-') + row.body);
        else
            parts.append(row.id);
    }
    return parts;
}

// The pointer leads into m_messages and holds until that list next changes, so a caller that
// starts a load or sends a signal should copy the message first. An id that no loaded message has
// gives null.
const ContextMessage *MessageConversationDetail::messageForRow(const QString &rowID) const
{
    for (const ContextMessage &message : m_messages)
        if (transcriptStableID(message) == rowID)
            return &message;
    return nullptr;
}

QList<ContextMessage> MessageConversationDetail::contextForDraft() const
{
    const QList<ContextMessage> visible = visibleMessages();
    // When the filter hides the transcript, a draft still gets the loaded messages as its context,
    // not an empty list.
    return visible.isEmpty() ? m_messages : visible;
}

void MessageConversationDetail::setNearBottom(bool nearBottom)
{
    m_scroll.nearBottom = nearBottom;
}

bool MessageConversationDetail::snapRules() const
{
    // Without a flag source the snap rules are on; with one, the flag decides.
    return !m_services.flagOn || m_services.flagOn(QString::fromLatin1(kSnapFixFlag));
}

void MessageConversationDetail::scrollViewAppeared()
{
    const bool snap = snapRules();
    runScrollRule(TranscriptScrollEvent::Appeared, snap);
    // With the snap rules on, the first snap counts as done after 600 ms even if no rule asked for
    // the bottom. Otherwise the history loader could stay hidden.
    if (snap)
        m_services.scheduler->schedule(600, this, [this] { markInitialBottomSnapCompleted(); });
}

void MessageConversationDetail::runScrollRule(TranscriptScrollEvent event, bool snap)
{
    const TranscriptScrollPolicy::Decision decision = TranscriptScrollPolicy::decide(event, snap, m_scroll);
    // The new state is stored before a scroll signal goes out, so that a slot which causes another
    // rule starts from it.
    m_scroll = decision.state;
    const TranscriptScrollRequest &request = decision.request;
    switch (request.kind) {
    case TranscriptScrollRequest::Kind::None:
        return;
    case TranscriptScrollRequest::Kind::Anchor:
        emit scrollRequested(QStringLiteral("anchor"), request.rowID, false);
        return;
    case TranscriptScrollRequest::Kind::LastRow:
        // An empty transcript has no last row, and no request is sent for it.
        if (const QString last = lastRowID(); !last.isEmpty())
            emit scrollRequested(QStringLiteral("lastRow"), last, request.animated);
        return;
    case TranscriptScrollRequest::Kind::Bottom:
        break;
    }
    // The marker is fixed here, so the later requests name the same one as the first even if the
    // conversation is replaced in between.
    const QString marker = bottomMarkerID();
    const bool animated = request.animated;
    emit scrollRequested(QStringLiteral("bottom"), marker, animated);
    if (!request.firstSnapPending)
        return;
    // While the first snap is pending the rows are still being laid out: settle twice more.
    m_services.scheduler->schedule(250, this,
        [this, marker, animated] { emit scrollRequested(QStringLiteral("bottom"), marker, animated); });
    // The last of the three requests, at 0, 250 and 600 ms, also ends the first snap, which lets
    // the history loader appear.
    m_services.scheduler->schedule(600, this, [this, marker, animated] {
        emit scrollRequested(QStringLiteral("bottom"), marker, animated);
        markInitialBottomSnapCompleted();
    });
}

QString MessageConversationDetail::bottomMarkerID() const
{
    return QStringLiteral("message-bottom-") + m_conversation.recent.id;
}

// MARK: composer

void MessageConversationDetail::setComposeBody(const QString &body)
{
    // An unchanged text sends no signal, so a text field bound both ways does not answer its own
    // update.
    if (m_composeBody == body)
        return;
    m_composeBody = body;
    emit composerChanged();
}

void MessageConversationDetail::setComposeAttachment(const QString &path)
{
    const QString local = path.startsWith(QLatin1String("file:")) ? QUrl(path).toLocalFile() : path;
    m_composeAttachment = local.isEmpty() ? std::nullopt : std::optional(local);
    emit composerChanged();
}

void MessageConversationDetail::setComposeError(const std::optional<QString> &error)
{
    m_composeError = error;
    emit composerChanged();
}

bool MessageConversationDetail::bodyViewIsEmpty() const
{
    return trimmed(m_composeBody).isEmpty() && !m_composeAttachment;
}

bool MessageConversationDetail::allowsDrafting() const
{
    // WhatsApp groups may have drafts, iMessage groups may not; saveComposerDraft draws the same
    // line.
    return isWhatsApp() || !m_conversation.recent.isGroupConversation();
}

std::optional<QString> MessageConversationDetail::validateCurrentTarget(const MessageSendTarget &target) const
{
    // Matters for a send that goes on after a wait: once an attachment has gone out, the pane may
    // show another conversation, and the text must not follow into it.
    if (target.conversationID != m_conversation.recent.id)
        return QString::fromLatin1(kConversationChanged);
    return std::nullopt;
}

void MessageConversationDetail::send()
{
    // Target and text are fixed at the start, because the attachment goes out first and the text
    // follows from its answer, by when the pane may have changed.
    const MessageSendTarget target(m_conversation);
    const QString body = trimmed(m_composeBody);
    const std::optional<QString> attachment = m_composeAttachment;
    if ((body.isEmpty() && !attachment) || m_isSending)
        return;
    if (!attachment) {
        sendText(target, body);
        return;
    }
    // The file may have changed since it was chosen: what goes out is judged as it is now.
    if (const auto refused = ComposerDropPolicy::attachmentRefusal(*attachment)) {
        setComposeError(refused);
        return;
    }
    m_isSending = true;
    emit composerChanged();
    // Should the send end without giving a result, whenFinished gets endedWithoutResult() in its
    // place, so the callback still has a result to work on.
    whenFinished(this, m_services.sendAttachment(target, *attachment), SendResult::endedWithoutResult(),
        [this, target, body](const SendResult &result) {
            // Cleared before the text is sent, because sendText returns at once while a send is
            // marked as running.
            m_isSending = false;
            if (!result.ok) {
                // The attachment and the text both stay in the composer, so the user can try again
                // without choosing the file anew.
                setComposeError(result.error.value_or(QStringLiteral("Couldn't send the attachment.")));
                return;
            }
            m_composeAttachment.reset();
            emit composerChanged();
            if (!body.isEmpty()) {
                sendText(target, body);
                return;
            }
            // An attachment gets no optimistic bubble, so a fresh read, past the cache, has to
            // bring it in. The flag is set first, for the rebuild that follows the read.
            m_scroll.forceScrollOnNextBottomChange = true;
            loadMessages(0, true);
        });
}

void MessageConversationDetail::sendText(const MessageSendTarget &target, const QString &body)
{
    if (m_isSending)
        return;
    m_isSending = true;
    OptimisticDirectMessage message;
    message.id = newID();
    message.target = target;
    message.body = body;
    message.createdAt = m_services.scheduler->now();
    if (const std::optional<QString> error = validateCurrentTarget(target)) {
        // The text goes back into the field, so a refusal does not lose what was written.
        m_composeBody = body;
        m_isSending = false;
        setComposeError(error);
        return;
    }
    // Set before rebuildRows, whose BottomRowChanged rule reads it when the new bubble becomes the
    // last row.
    m_scroll.forceScrollOnNextBottomChange = true;
    m_optimistic.append(message);
    m_composeBody.clear();
    m_composeError.reset();
    emit composerChanged();
    rebuildRows();
    const QString id = message.id;
    whenFinished(this, m_services.sendText(target, body), SendResult::endedWithoutResult(),
        [this, target, body, id](const SendResult &result) {
            // After a switch the bubble of this send has been cleared with the others, so there is
            // nothing to mark, and the error or the text must not land in another conversation's
            // composer.
            if (m_conversation.recent.id != target.conversationID) {
                m_isSending = false;
                emit composerChanged();
                return;
            }
            if (result.ok) {
                markOptimistic(id, OptimisticDirectMessageState::Sent, std::nullopt);
                m_composeError.reset();
                // The saved copy of the text goes once it is sent; left in the store,
                // restoreComposerDraft would put the sent words back into the field.
                if (const std::optional<Draft> autosave = composerAutosaveDraft();
                    autosave && m_services.drafts)
                    (void)m_services.drafts->discard(autosave->id, false);
                if (m_services.priorities && m_services.priorities->priority(m_conversation.recent))
                    m_services.priorities->clearPriority(m_conversation.recent);
                // The bubble stays until the stored message turns up in a read. The first look
                // comes after 450 ms, and pollReconciliation plans the others.
                m_services.scheduler->schedule(
                    450, this, [this, target, id] { pollReconciliation(target, id, 0); });
            } else {
                const QString text = SendErrorCopy::user(result.error, m_conversation.recent.platform);
                markOptimistic(id, OptimisticDirectMessageState::Failed, text);
                // The failed bubble stays in the list with the reason, and the text returns to the
                // field for another try.
                m_composeBody = body;
                m_composeError = text;
            }
            m_isSending = false;
            emit composerChanged();
        });
}

void MessageConversationDetail::markOptimistic(
    const QString &id, OptimisticDirectMessageState state, const std::optional<QString> &error)
{
    for (OptimisticDirectMessage &message : m_optimistic) {
        if (message.id != id)
            continue;
        // An id that is no longer in the list changes nothing, so a late answer for a cleared
        // bubble does no more than rebuild the rows.
        message.state = state;
        message.errorMessage = error;
        break;
    }
    rebuildRows();
}

void MessageConversationDetail::pollReconciliation(
    const MessageSendTarget &target, const QString &optimisticID, int attempt)
{
    runLoad(kReconcilePage, std::nullopt, [this, target, optimisticID, attempt](auto page) {
        const auto stillThere = [&] {
            return std::any_of(m_optimistic.cbegin(), m_optimistic.cend(),
                [&](const OptimisticDirectMessage &m) { return m.id == optimisticID; });
        };
        // Polling ends when the pane has changed conversation or the bubble is gone, for example
        // because a newest-page load has already matched it.
        if (target.conversationID != m_conversation.recent.id || !stillThere())
            return;
        if (page) {
            // The ids claimed by earlier answers are passed along and replaced by the new set
            // below, so the record carries over from one send to the next.
            const DirectSendTranscriptReconciler::Result answer = DirectSendTranscriptReconciler::reconcile(
                m_messages, m_optimistic, page->messages, optimisticID, m_claimedMessageIDs);
            if (answer.applied) {
                m_claimedMessageIDs = answer.claimedMessageIDs;
                m_optimistic = answer.optimisticMessages;
                // Set before setMessages, because the rebuild inside it is what runs the scroll
                // rules.
                if (answer.changed)
                    m_scroll.pendingDirectSendBottomSnap = true;
                // This page covers the newest end alone, so it cannot show that the history is
                // complete: a true flag may stay true, but a false one does not become true. The
                // cursor for older rows is kept for the same reason.
                setMessages(
                    answer.messages, !page->hasMore && !page->partial && m_hasLoadedAll, m_olderCursor);
                reportLoaded();
                // An answer may be applied and still leave the bubble unmatched; the polling then
                // goes on.
                if (answer.reconciled)
                    return;
            }
        }
        // The waits grow by 250 ms: after the first 450 ms come 700, 950, 1200, 1450 and 1700.
        // That makes six reads at most, with about 6.5 seconds of waiting plus the reads
        // themselves. A failed read uses up an attempt like any other.
        const int next = attempt + 1;
        if (next >= 6)
            return;
        m_services.scheduler->schedule(next * 250 + 450, this,
            [this, target, optimisticID, next] { pollReconciliation(target, optimisticID, next); });
    });
}

// MARK: staging and autosave

void MessageConversationDetail::stageDraft()
{
    stage(std::nullopt);
}

void MessageConversationDetail::scheduleDraft(const QDateTime &when)
{
    stage(when);
}

// Stores the text as a draft, with a time when one is given. The field is cleared after the draft
// has been made; on an error the text stays and the sentence is shown. Blank text does nothing.
void MessageConversationDetail::stage(const std::optional<QDateTime> &scheduledAt)
{
    const QString body = trimmed(m_composeBody);
    if (body.isEmpty())
        return;
    const MessageSendTarget target(m_conversation);
    std::optional<Draft> created;
    const QString error = createDraft(
        target, body, scheduledAt, QString::fromLatin1(kStagedSource), contextForDraft(), created);
    if (!error.isEmpty()) {
        setComposeError(error);
        return;
    }
    m_composeBody.clear();
    m_composeError.reset();
    m_showingScheduleControls = false;
    emit composerChanged();
}

QDateTime MessageConversationDetail::freshScheduleDate() const
{
    // Counted from the scheduler's clock when there is one, so the suggested time follows the same
    // clock as the timers.
    return (m_services.scheduler ? m_services.scheduler->now() : QDateTime::currentDateTime())
        .addSecs(kScheduleLeadSecs);
}

void MessageConversationDetail::setShowingScheduleControls(bool showing)
{
    if (showing == m_showingScheduleControls)
        return;
    m_showingScheduleControls = showing;
    emit composerChanged();
}

void MessageConversationDetail::setScheduleDate(const QDateTime &when)
{
    // An invalid date is ignored, so the last valid choice stays in place.
    if (!when.isValid() || when == m_scheduleDate)
        return;
    m_scheduleDate = when;
    emit composerChanged();
}

qreal MessageConversationDetail::inputHeight(qreal shown, qreal laidOutHeight)
{
    // The height is rounded up so that the last line is not cut, then held between the limits.
    // Changes of half a unit or less are ignored, which keeps the field from resizing back and
    // forth. Within the limits, a laid-out 40.2 gives 41; with 41 already shown nothing changes.
    const qreal measured = std::clamp(std::ceil(laidOutHeight), kMinInputHeight, kMaxInputHeight);
    return std::abs(measured - shown) > 0.5 ? measured : shown;
}

// Returns an empty string when the draft was made, and created then holds it; otherwise it returns
// the sentence to show. The target is checked first, so nothing is stored for a conversation that
// is no longer shown.
QString MessageConversationDetail::createDraft(const MessageSendTarget &target, const QString &body,
    const std::optional<QDateTime> &scheduledAt, const QString &source, const QList<ContextMessage> &context,
    std::optional<Draft> &created)
{
    if (const std::optional<QString> error = validateCurrentTarget(target))
        return *error;
    if (!m_services.drafts)
        return QStringLiteral("Drafts are unavailable.");
    if (target.platform == Platform::WhatsApp) {
        // A missing switch counts as switched off, so no WhatsApp draft is made unless the setting
        // clearly allows it.
        if (!m_services.whatsappEnabled || !m_services.whatsappEnabled())
            return QStringLiteral("Turn on WhatsApp in Settings before sending a WhatsApp message.");
        // The display name stands in for a missing recipient name. The time is passed along with a
        // flag that says whether there is one.
        auto result = m_services.drafts->createWhatsAppDraft(target.handle,
            target.recipientName ? target.recipientName : std::optional(target.displayName), body,
            scheduledAt, scheduledAt.has_value(), context, source);
        if (result.error)
            return result.error->description();
        created = result.value;
        return {};
    }
    // The handle is trimmed before the test, so one made of spaces is refused here and does not
    // reach the store.
    const QString handle = trimmed(target.handle);
    if (handle.isEmpty())
        return QStringLiteral("Recipient cannot be empty");
    auto result = m_services.drafts->createIMessageDraft(handle, target.recipientName, target.threadID, body,
        scheduledAt, scheduledAt.has_value(), context, source);
    if (result.error)
        return result.error->description();
    created = result.value;
    return {};
}

// Searches for the draft of the conversation in m_conversation, which is why saveComposerDraft has
// to swap that member for a moment.
std::optional<Draft> MessageConversationDetail::composerAutosaveDraft() const
{
    if (!m_services.drafts)
        return std::nullopt;
    const RecentComposeThread &recent = m_conversation.recent;
    const QString handle = recent.recipient().handle;
    return ComposerAutosavePolicy::findDraft(m_services.drafts->drafts(), recent.platform, handle);
}

void MessageConversationDetail::restoreComposerDraft()
{
    // Text already typed is never replaced by a saved draft; a field with nothing but spaces
    // counts as empty.
    if (!trimmed(m_composeBody).isEmpty())
        return;
    if (const std::optional<Draft> draft = composerAutosaveDraft()) {
        m_composeBody = draft->body;
        emit composerChanged();
    }
}

void MessageConversationDetail::saveComposerDraft(
    const MessageConversation &owner, const QString &body, const QList<ContextMessage> &contextMessages)
{
    if (!m_services.drafts)
        return;
    // Autosave drafts are one-to-one drafts: a group chat's text is not kept.
    if (owner.recent.platform == Platform::IMessage && owner.recent.isGroupConversation())
        return;
    // The owner stands in as the current conversation just for the lookup. The shown one must be
    // back before the store is changed below, because draftsChanged rebuilds the rows from
    // m_conversation.
    const MessageConversation shown = m_conversation;
    m_conversation = owner;
    const std::optional<Draft> existing = composerAutosaveDraft();
    m_conversation = shown;
    // The text and the draft found for it decide together what to do. Update and discard work by
    // the id of that draft, so the steps after the switch are for a new draft alone.
    const ComposerAutosavePolicy::Action action = ComposerAutosavePolicy::action(body, existing);
    using Kind = ComposerAutosavePolicy::Action::Kind;
    switch (action.kind) {
    case Kind::None:
        return;
    case Kind::Update:
        (void)m_services.drafts->updateBody(action.id, action.body);
        return;
    case Kind::Discard:
        (void)m_services.drafts->discard(action.id, false);
        return;
    case Kind::Create:
        break;
    }
    const MessageSendTarget target(owner);
    if (target.platform == Platform::WhatsApp) {
        // With WhatsApp switched off the text is not saved, and no error is shown: saving happens
        // while the user is leaving, not on request.
        if (!m_services.whatsappEnabled || !m_services.whatsappEnabled())
            return;
        (void)m_services.drafts->createWhatsAppDraft(target.handle,
            target.recipientName ? target.recipientName : std::optional(target.displayName), action.body,
            std::nullopt, false, contextMessages, QString::fromLatin1(kAutosaveSource));
        return;
    }
    const QString handle = trimmed(target.handle);
    if (handle.isEmpty() || action.body.isEmpty())
        return;
    (void)m_services.drafts->createIMessageDraft(handle, target.recipientName, target.threadID, action.body,
        std::nullopt, false, contextMessages, QString::fromLatin1(kAutosaveSource));
}

void MessageConversationDetail::resetInlineComposer()
{
    m_composeBody.clear();
    m_composeAttachment.reset();
    m_composeError.reset();
    m_isSending = false;
    m_showingScheduleControls = false;
    m_scheduleDate = freshScheduleDate();
    // Clearing the bubbles also ends their polling, because pollReconciliation stops when it no
    // longer finds its id.
    m_optimistic.clear();
    m_claimedMessageIDs.clear();
    m_loadingOlder = false;
    m_hasLoadedAll = false;
    m_olderCursor.reset();
    // A fresh scroll state makes the first snap pending again, so the next conversation opens at
    // its bottom like the first.
    m_scroll = {};
    emit composerChanged();
    rebuildRows();
}

// MARK: reactions

QVariantList MessageConversationDetail::reactionMenu(const QString &rowID) const
{
    const ContextMessage *message = messageForRow(rowID);
    if (!message)
        return {};
    // Without stored settings, or before the key was first written, the explanation counts as not
    // yet given.
    const bool explained = m_services.defaults
        && m_services.defaults->boolValue(QString::fromLatin1(kReactionExplainedKey)).value_or(false);
    // Here a missing flag source means off, unlike in snapRules. Tapbacks need both the flag and a
    // check that says they are available.
    const bool tapbacks = m_services.flagOn && m_services.flagOn(QStringLiteral("imessage-ax-tapbacks"))
        && m_services.iMessageTapbacksAvailable && m_services.iMessageTapbacksAvailable();
    QVariantList items;
    for (const ReactionMenuItem &item :
        ReactionMenuPolicy::items(*message, rowID, m_conversation.recent.platform,
            m_conversation.recent.isGroupConversation(), tapbacks, explained))
        items.append(item.toVariant());
    return items;
}

void MessageConversationDetail::triggerReaction(const QString &rowID, const QString &itemID)
{
    const ContextMessage *found = messageForRow(rowID);
    if (!found)
        return;
    // Copied because the pointer leads into m_messages, and the steps below can send signals or
    // start a load that replaces the list.
    const ContextMessage message = *found;
    if (itemID.startsWith(QLatin1String("imessage-explain-"))) {
        // Remembered in the settings, so reactionMenu passes it on when it next builds the items.
        if (m_services.defaults)
            m_services.defaults->setValue(QString::fromLatin1(kReactionExplainedKey), true);
        emit reactionUnavailableExplained();
        return;
    }
    if (itemID.startsWith(QLatin1String("remove-"))) {
        // An empty emoji stands for removing the reaction. On iMessage the call returns without
        // doing anything.
        sendWhatsAppReaction(message, QString());
        return;
    }
    if (itemID.startsWith(QLatin1String("custom-"))) {
        // Kept as a copy, because the user may take a while to type and the row may be gone by the
        // time the choice is confirmed.
        m_customReactionMessage = message;
        m_customReactionText.clear();
        m_showingCustomReaction = true;
        emit customReactionChanged();
        return;
    }
    if (itemID.startsWith(QLatin1String("reaction-"))) {
        // What follows the prefix is the reaction itself: the 9 characters of "reaction-" are cut
        // off and the rest is sent as it is.
        const QString emoji = itemID.mid(int(qstrlen("reaction-")));
        if (isWhatsApp())
            sendWhatsAppReaction(message, emoji);
        else
            sendIMessageReaction(message, emoji);
    }
}

void MessageConversationDetail::setCustomReactionText(const QString &text)
{
    if (text == m_customReactionText)
        return;
    m_customReactionText = text;
    emit customReactionChanged();
}

void MessageConversationDetail::confirmCustomReaction()
{
    const QString emoji = trimmed(m_customReactionText);
    // Taking the message out at once clears the pending choice before the signal goes out, so a
    // second confirmation finds nothing to send. The input closes even when the text was blank.
    const std::optional<ContextMessage> message = std::exchange(m_customReactionMessage, std::nullopt);
    m_customReactionText.clear();
    m_showingCustomReaction = false;
    emit customReactionChanged();
    if (emoji.isEmpty() || !message)
        return;
    sendIMessageReaction(*message, emoji);
}

void MessageConversationDetail::cancelCustomReaction()
{
    m_customReactionMessage.reset();
    m_customReactionText.clear();
    m_showingCustomReaction = false;
    emit customReactionChanged();
}

void MessageConversationDetail::sendIMessageReaction(const ContextMessage &message, const QString &emoji)
{
    if (isWhatsApp())
        return;
    const MessageSendTarget target(m_conversation);
    if (const std::optional<QString> error = validateCurrentTarget(target)) {
        setComposeError(error);
        return;
    }
    if (!m_services.sendIMessageReaction) {
        setComposeError(QString::fromLatin1(ReactionMenuPolicy::kIMessageUnavailable));
        return;
    }
    m_services.sendIMessageReaction(target, message, emoji, this,
        [this, conversationID = target.conversationID](std::optional<QString> error) {
            if (error) {
                setComposeError(error);
                return;
            }
            // After a switch there is nothing to refresh here; the shown conversation has its own
            // load.
            if (conversationID != m_conversation.recent.id)
                return;
            setComposeError(std::nullopt);
            // The cache is passed over because a reaction may leave the last-message date as it
            // was, and the old entry would then be taken as current.
            loadMessages(0, true);
        });
}

void MessageConversationDetail::sendWhatsAppReaction(const ContextMessage &message, const QString &emoji)
{
    if (!isWhatsApp())
        return;
    // WhatsApp is told which message is meant by its id, so a message without one cannot be
    // reacted to.
    if (!message.message_id || message.message_id->isEmpty()) {
        setComposeError(QStringLiteral("That message cannot be reacted to yet."));
        return;
    }
    const MessageSendTarget target(m_conversation);
    if (const std::optional<QString> error = validateCurrentTarget(target)) {
        setComposeError(error);
        return;
    }
    if (!m_services.sendWhatsAppReaction)
        return;
    m_services.sendWhatsAppReaction(
        target.handle, *message.message_id, emoji, this, [this](TranscriptServices::ReactionAnswer answer) {
            if (answer.ok) {
                setComposeError(std::nullopt);
                loadMessages(0, true);
                return;
            }
            setComposeError(
                answer.error.value_or(QStringLiteral("That reaction didn't go through. Try again.")));
        });
}

// MARK: drops

void MessageConversationDetail::dropFiles(const QStringList &urls)
{
    dropItems(urls, {});
}

bool MessageConversationDetail::acceptsDrop(const QStringList &urls, const QStringList &mimeTypes) const
{
    return ComposerDropPolicy::acceptsDrag(urls, mimeTypes);
}

QString MessageConversationDetail::dropImageType(const QStringList &mimeTypes) const
{
    return ComposerDropPolicy::imageTypeIdentifier(mimeTypes).value_or(QString());
}

void MessageConversationDetail::dropItems(const QStringList &urls, const QByteArray &imageData)
{
    dropPayloads(ComposerDropPolicy::dropPayloads(urls, imageData));
}

void MessageConversationDetail::attachPickedFile(const QUrl &url)
{
    // An address that is not a local file is ignored without a message, and the present attachment
    // stays.
    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        return;
    if (const auto refused = ComposerDropPolicy::attachmentRefusal(url.toLocalFile())) {
        setComposeError(refused);
        return;
    }
    // The path is set before setComposeError, whose signal announces the new attachment and the
    // cleared error together.
    m_composeAttachment = url.toLocalFile();
    setComposeError(std::nullopt);
}

void MessageConversationDetail::reportAttachProblem(const QString &sentence)
{
    setComposeError(sentence);
}

void MessageConversationDetail::dropPayloads(const QList<DropPayload> &payloads)
{
    // One attachment at a time: the first usable payload is taken and the others are dropped. If
    // none is usable, the composer stays as it is and no error is shown.
    const std::optional<DropPayload> chosen = ComposerDropPolicy::firstAttachable(payloads);
    if (!chosen)
        return;
    if (chosen->kind == DropPayload::Kind::FilePath) {
        // A refused file leaves the former attachment in place. The next payload is not tried
        // instead, so the user learns about the file that was chosen.
        if (const auto refused = ComposerDropPolicy::attachmentRefusal(chosen->filePath)) {
            setComposeError(refused);
            return;
        }
        m_composeAttachment = chosen->filePath;
        setComposeError(std::nullopt);
        return;
    }
    // A folder given by the services comes before the default one. Either way writeDroppedImage
    // checks it before writing.
    const QString folder = m_services.dropsFolder.isEmpty() ? ComposerDropPolicy::defaultDropsFolder()
                                                            : m_services.dropsFolder;
    const std::optional<QString> written = ComposerDropPolicy::writeDroppedImage(chosen->imageData, folder);
    if (!written) {
        setComposeError(QString::fromLatin1(ComposerDropPolicy::kReadFailure));
        return;
    }
    // The size limit for attachments is not asked here; send() applies it to the written file, as
    // it does to a chosen one.
    m_composeAttachment = written;
    setComposeError(std::nullopt);
}

} // namespace zarvo
