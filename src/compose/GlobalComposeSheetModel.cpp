/*
 * Holds the state of a compose form and turns it into staged or autosaved drafts in a DraftStore.
 * Text in the search field gives a typed recipient and starts a contact search, pick() puts a
 * chosen recipient in its place, and staging asks currentRecipient() for whichever applies.
 * appeared() starts the reads and restores text; stage() and disappeared() write to the store.
 * Worker jobs carry copies of the readers and hand results back through postToMain(), where search
 * and preview results are checked against the current query or recipient id before they replace a
 * member.
 */
#include "compose/GlobalComposeSheetModel.h"

#include "core/Graphemes.h"
#include "compose/ComposeSheetPolicy.h"
#include "conversations/SenderLabelPolicy.h"
#include "core/PoolJob.h"
#include "core/Scheduler.h"
#include "design/TranscriptVariants.h"
#include "drafts/ComposerAutosavePolicy.h"
#include "drafts/DraftStore.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace zarvo {

namespace {

// An unset platform becomes an empty string, so the view can tell "no platform of its own" from
// either real one.
QString platformWord(const std::optional<Platform> &platform)
{
    return platform ? toString(*platform) : QString();
}

} // namespace

GlobalComposeSheetModel::GlobalComposeSheetModel(Services services, Presentation presentation, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_presentation(std::move(presentation))
    , m_selectedRecipient(m_presentation.recipient)
    , m_composeMode(m_presentation.mode)
{
    // Checked in debug builds only; later code dereferences both pointers without a test, so the
    // caller must supply them and keep them alive as long as the model.
    Q_ASSERT(m_services.store && m_services.scheduler);
    m_composeDate = m_presentation.date.value_or(m_services.scheduler->now().addSecs(3600));
    // The stage button follows the recipient and the text.
    connect(this, &GlobalComposeSheetModel::recipientChanged, this, &GlobalComposeSheetModel::canStageChanged);
    connect(this, &GlobalComposeSheetModel::composeBodyChanged, this, &GlobalComposeSheetModel::canStageChanged);
}

GlobalComposeSheetModel::~GlobalComposeSheetModel() = default;

void GlobalComposeSheetModel::runInBackground(std::function<void()> job)
{
    if (m_services.runInBackground)
        m_services.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

void GlobalComposeSheetModel::postToMain(QPointer<GlobalComposeSheetModel> guard, std::function<void()> apply)
{
    // Posted to the application object, which outlives every sheet; the model is looked up only
    // on the main thread.
    PoolJob::toMainThread([guard, apply = std::move(apply)] {
        if (guard)
            apply();
    });
}

// --- State.

void GlobalComposeSheetModel::setRecipientQuery(const QString &query)
{
    if (query == m_recipientQuery)
        return;
    m_recipientQuery = query;
    emit recipientQueryChanged();
    // Sent even while a picked recipient hides the typed one; listeners then just read the same
    // values again.
    emit recipientChanged(); // the typed recipient follows the text
    refreshContacts();
}

void GlobalComposeSheetModel::setSelectedPlatform(Platform platform)
{
    if (platform == m_selectedPlatform)
        return;
    m_selectedPlatform = platform;
    // The effective platform, the hint and the rows all notify through recipientChanged, so a
    // change of transport is announced as a change of recipient.
    emit recipientChanged();
}

void GlobalComposeSheetModel::setSelectedPlatformText(const QString &raw)
{
    // Text that names no known platform leaves the current one in place.
    if (const auto platform = platformFromString(raw))
        setSelectedPlatform(*platform);
}

void GlobalComposeSheetModel::setComposeBody(const QString &body)
{
    if (body == m_composeBody)
        return;
    m_composeBody = body;
    emit composeBodyChanged();
}

void GlobalComposeSheetModel::setComposeMode(ComposeMode mode)
{
    if (mode == m_composeMode)
        return;
    m_composeMode = mode;
    emit composeModeChanged();
}

void GlobalComposeSheetModel::setComposeModeText(const QString &raw)
{
    if (const auto mode = composeModeFromString(raw))
        setComposeMode(*mode);
}

void GlobalComposeSheetModel::setComposeDate(const QDateTime &date)
{
    if (!date.isValid() || date == m_composeDate)
        return;
    m_composeDate = date;
    emit composeDateChanged();
}

void GlobalComposeSheetModel::setComposeError(const QString &error)
{
    // No equality check here: staging that fails twice for the same reason notifies twice.
    m_composeError = error;
    emit composeErrorChanged();
}

void GlobalComposeSheetModel::setActiveThreads(QList<DraftThread> threads)
{
    m_presentation.activeThreads = std::move(threads);
    emit activeThreadsChanged();
}

// --- Derived.

QList<ComposeRecipient> GlobalComposeSheetModel::activeRecipients() const
{
    QList<ComposeRecipient> recipients;
    for (const DraftThread &thread : m_presentation.activeThreads) {
        // A thread whose drafts are all gone is no longer open for review and gets no row.
        if (!thread.drafts.isEmpty())
            recipients.append(ComposeSheetPolicy::activeRecipient(thread));
    }
    return recipients;
}

std::optional<ComposeRecipient> GlobalComposeSheetModel::manualRecipient() const
{
    return ComposeSheetPolicy::manualRecipient(m_recipientQuery);
}

std::optional<ComposeRecipient> GlobalComposeSheetModel::currentRecipient() const
{
    // The pick wins over the text, so editing the search field afterwards does not change who the
    // draft goes to until changeRecipient() clears the pick.
    return m_selectedRecipient ? m_selectedRecipient : manualRecipient();
}

Platform GlobalComposeSheetModel::effectivePlatform(const ComposeRecipient &recipient) const
{
    // A recipient tied to a platform keeps it; the sheet's own choice counts only for one without.
    return recipient.platform.value_or(m_selectedPlatform);
}

std::optional<Draft> GlobalComposeSheetModel::composerAutosaveDraft() const
{
    const std::optional<ComposeRecipient> recipient = currentRecipient();
    if (!recipient)
        return std::nullopt;
    // Drafts are looked up by the target's platform and handle, not by recipient id, so a contact
    // row and a recent thread that resolve to the same pair share one draft.
    const auto target = ComposeSheetPolicy::autosaveTarget(*recipient, m_selectedPlatform);
    if (!target)
        return std::nullopt;
    return ComposerAutosavePolicy::findDraft(m_services.store->drafts(), target->platform, target->handle);
}

bool GlobalComposeSheetModel::canStage() const
{
    // Whitespace alone does not count as a message: a body of two spaces and a line break keeps
    // the button off.
    return currentRecipient().has_value() && !m_composeBody.trimmed().isEmpty();
}

// --- Contacts.

void GlobalComposeSheetModel::refreshContacts()
{
    const QString query = m_recipientQuery.trimmed();
    // Measured after trimming, so "a " is still one character and clears the list instead of
    // starting a search.
    if (Graphemes::count(query) < 2) {
        m_contactMatches.clear();
        m_contactSearchInFlight = false;
        m_contactSearchVisible = false;
        emit contactsChanged();
        return;
    }
    // The old matches stay in the list until the new result replaces them, which keeps the rows
    // from blinking empty between keystrokes.
    m_contactSearchInFlight = true;
    m_contactSearchVisible = false;
    emit contactsChanged();
    // Only the indicator waits, so that a fast search never flashes it.
    m_services.scheduler->schedule(kSearchIndicatorDelayMs, this, [this, query] {
        // Each keystroke leaves its own timer running, so a timer must prove it is still relevant.
        // Type "an", then "ann" 200 ms later: the first timer fires at 500 ms, sees other text and
        // does nothing, and the second fires at 700 ms. The last condition avoids a second signal
        // when two timers carry the same trimmed text, as after adding a trailing space.
        if (m_recipientQuery.trimmed() == query && m_contactSearchInFlight && !m_contactSearchVisible) {
            m_contactSearchVisible = true;
            emit contactsChanged();
        }
    });
    if (!m_services.searchContacts) {
        // Without a reader the empty result still goes through the event loop, so callers see the
        // search start and then end in the same order as with a real one.
        postToMain(this, [this, query] {
            if (m_recipientQuery.trimmed() != query)
                return;
            m_contactMatches.clear();
            m_contactSearchInFlight = false;
            m_contactSearchVisible = false;
            emit contactsChanged();
        });
        return;
    }
    // The reader and the query are captured by value because the model may be destroyed while the
    // worker runs. The captured `this` must not be touched on the worker; it is used only inside
    // the posted function, after the guard has been tested.
    runInBackground([this, guard = QPointer<GlobalComposeSheetModel>(this), search = m_services.searchContacts,
                        query] {
        QList<ContactMatch> matches = search(query, kContactSearchLimit);
        postToMain(guard, [this, query, matches = std::move(matches)] {
            // A result for text no longer on show is dropped.
            if (m_recipientQuery.trimmed() != query)
                return;
            m_contactMatches = matches;
            m_contactSearchInFlight = false;
            m_contactSearchVisible = false;
            emit contactsChanged();
        });
    });
}

// --- Recipient.

void GlobalComposeSheetModel::loadComposeContext(const std::optional<ComposeRecipient> &recipient)
{
    // Cleared first, so the previous recipient's messages cannot appear under the new one or be
    // stored with its draft while the read is running.
    m_composeContext.clear();
    if (!recipient) {
        m_isLoadingContext = false;
        emit contextChanged();
        return;
    }
    // Messages that came with the recipient save a read. An empty list counts as none and falls
    // through to the reader.
    if (recipient->contextMessages && !recipient->contextMessages->isEmpty()) {
        m_composeContext = *recipient->contextMessages;
        m_isLoadingContext = false;
        emit contextChanged();
        return;
    }
    m_isLoadingContext = true;
    emit contextChanged();
    const auto load = m_services.loadContext;
    runInBackground([this, guard = QPointer<GlobalComposeSheetModel>(this), load, recipient = *recipient] {
        std::optional<QList<ContextMessage>> messages;
        if (load)
            messages = load(recipient, kContextLimit);
        // A missing reader or a failed read arrives here as an empty list, so loading still ends
        // and the preview is simply empty.
        postToMain(guard, [this, id = recipient.id, messages = messages.value_or(QList<ContextMessage>())] {
            // Only the recipient still picked gets its preview.
            if (!m_selectedRecipient || m_selectedRecipient->id != id)
                return;
            m_composeContext = messages;
            m_isLoadingContext = false;
            emit contextChanged();
        });
    });
}

void GlobalComposeSheetModel::setSelectedRecipient(const std::optional<ComposeRecipient> &recipient)
{
    // The whole recipient is compared, not just its id, so the same person with newer details
    // still passes and reloads the preview. The id check below then leaves the text alone.
    if (recipient == m_selectedRecipient)
        return;
    // The text written for the previous owner is kept for it before the editor empties.
    if (m_autosaveOwner && (!recipient || recipient->id != m_autosaveOwner->id)) {
        // Has to run before the editor is cleared, since it stores m_composeBody. No context goes
        // along here; only disappeared() passes the preview's messages.
        saveComposerDraft(*m_autosaveOwner, m_composeBody, {});
        setComposeBody(QString());
    }
    // Set before the calls below: the preview's result is accepted only if this id matches, and
    // the restore looks up its draft through currentRecipient(). When there was no earlier
    // autosave owner, the text was not cleared above and carries over to the new recipient.
    m_selectedRecipient = recipient;
    emit recipientChanged();
    loadComposeContext(recipient);
    m_autosaveOwner = recipient;
    // Comes last because it fills only a blank editor; text carried over is therefore kept, not
    // replaced by the stored draft.
    restoreComposerDraft();
}

void GlobalComposeSheetModel::pick(const ComposeRecipient &recipient)
{
    if (recipient.platform)
        setSelectedPlatform(*recipient.platform);
    // The picked handle goes into the search field, and the change handler loads the preview.
    // (Assigning the selection before the text keeps the typed recipient out of the way.)
    const QString handle = recipient.handle;
    setSelectedRecipient(recipient);
    setRecipientQuery(handle);
}

void GlobalComposeSheetModel::pick(const QString &recipientId)
{
    // An id that is in none of the lists any more, for instance after a new search replaced the
    // matches, is ignored.
    if (const std::optional<ComposeRecipient> recipient = findRow(recipientId))
        pick(*recipient);
}

std::optional<ComposeRecipient> GlobalComposeSheetModel::findRow(const QString &recipientId) const
{
    // Lists are searched in a fixed order and the first hit wins: typed, contacts, open threads,
    // recent threads. The full lists are searched, not just the eight rows shown per section.
    if (const auto typed = manualRecipient(); typed && typed->id == recipientId)
        return typed;
    for (const ContactMatch &match : m_contactMatches) {
        if (const auto recipient = ComposeSheetPolicy::contactRecipient(match); recipient && recipient->id == recipientId)
            return recipient;
    }
    for (const ComposeRecipient &recipient : activeRecipients()) {
        if (recipient.id == recipientId)
            return recipient;
    }
    for (const QList<RecentComposeThread> *threads : { &m_recentIMessage, &m_recentWhatsApp }) {
        for (const RecentComposeThread &thread : *threads) {
            // The view got its id from thread.recipient().id through rowFor(), so this prefix must
            // agree with the one used there, or recent rows stop responding to a pick.
            if (QStringLiteral("recent-") + thread.id == recipientId)
                return thread.recipient();
        }
    }
    return std::nullopt;
}

void GlobalComposeSheetModel::changeRecipient()
{
    if (!m_selectedRecipient)
        return;
    // Read before the selection is cleared. Only a typed recipient empties the search field as
    // well; after a picked contact or thread its handle stays there for editing.
    const bool typed = m_selectedRecipient->id.startsWith(QLatin1String("manual-"));
    setSelectedRecipient(std::nullopt);
    if (typed)
        setRecipientQuery(QString());
}

// --- Lifecycle.

void GlobalComposeSheetModel::appeared()
{
    // A second call does nothing, so a view shown again neither repeats the reads nor moves the
    // autosave owner.
    if (m_appeared)
        return;
    m_appeared = true;
    // Both lists are read off the main thread, whether or not WhatsApp is on; the sheet shows
    // without waiting for them.
    runInBackground([this, guard = QPointer<GlobalComposeSheetModel>(this), imessage = m_services.recentIMessage,
                        whatsapp = m_services.recentWhatsApp] {
        // Both readers run one after the other in a single job and are applied together, so the
        // two sections fill with one signal, after the slower total. A missing reader gives an
        // empty list.
        QList<RecentComposeThread> recentIMessage
            = imessage ? imessage(kRecentIMessageLimit) : QList<RecentComposeThread>();
        QList<RecentComposeThread> recentWhatsApp
            = whatsapp ? whatsapp(kRecentWhatsAppLimit) : QList<RecentComposeThread>();
        postToMain(guard, [this, recentIMessage = std::move(recentIMessage), recentWhatsApp = std::move(recentWhatsApp)] {
            m_recentIMessage = recentIMessage;
            m_recentWhatsApp = recentWhatsApp;
            emit recentThreadsChanged();
        });
    });
    // A recipient from the presentation was put in place by the constructor without
    // setSelectedRecipient(), so its preview, autosave owner and stored text are set up here.
    if (m_selectedRecipient)
        loadComposeContext(m_selectedRecipient);
    m_autosaveOwner = currentRecipient();
    restoreComposerDraft();
}

void GlobalComposeSheetModel::disappeared()
{
    // Saving happens once per sheet; a later call cannot write the text again.
    if (m_closedSaveDone)
        return;
    m_closedSaveDone = true;
    // Uses the current recipient rather than the autosave owner, so text written for someone
    // merely typed in is kept too.
    if (const std::optional<ComposeRecipient> recipient = currentRecipient())
        saveComposerDraft(*recipient, m_composeBody, m_composeContext);
}

// --- Staging and autosave.

void GlobalComposeSheetModel::stage()
{
    const std::optional<ComposeRecipient> recipient = currentRecipient();
    if (!recipient)
        return;
    DraftStore &store = *m_services.store;
    const Platform platform = effectivePlatform(*recipient);
    std::optional<QDateTime> scheduledAt;
    // The time stays unset in Draft mode, and scheduledAt.has_value() is passed on below, so the
    // mode decides both the send time and the approval.
    if (m_composeMode == ComposeMode::Scheduled)
        scheduledAt = m_composeDate;
    std::optional<QList<ContextMessage>> context = recipient->contextMessages;
    // The loaded preview takes precedence over messages that came with the recipient; with
    // neither, the draft is created without context.
    if (!m_composeContext.isEmpty())
        context = m_composeContext;

    std::optional<DraftStoreResult<Draft>> created;
    if (platform == Platform::WhatsApp) {
        // A missing callback counts as WhatsApp being off.
        if (!m_services.whatsappEnabled || !m_services.whatsappEnabled()) {
            setComposeError(QStringLiteral("Turn on WhatsApp in Settings before staging a WhatsApp draft."));
            return;
        }
        const std::optional<QString> jid = ComposeSheetPolicy::whatsappJID(recipient->handle);
        if (!jid) {
            setComposeError(
                QStringLiteral("WhatsApp drafts need a phone number or WhatsApp thread, not an email address."));
            return;
        }
        created = store.createWhatsAppDraft(*jid, recipient->name.value_or(recipient->title), m_composeBody,
            scheduledAt, scheduledAt.has_value(), context, QString::fromLatin1(ComposeSheetPolicy::kStagedSource));
    } else {
        created = store.createIMessageDraft(recipient->handle, recipient->name, recipient->threadID, m_composeBody,
            scheduledAt, scheduledAt.has_value(), context, QString::fromLatin1(ComposeSheetPolicy::kStagedSource));
    }
    // Returning here leaves the body and the autosaved draft untouched, so the user can try again.
    // The store must set an error whenever it gives no value, as it is read unchecked.
    if (!created->value) {
        setComposeError(QStringLiteral("compose failed: ") + created->error->description());
        return;
    }
    const Draft draft = *created->value;
    // The autosaved copy goes only after the staged draft exists; the other order could lose the
    // text if creation failed.
    if (const std::optional<Draft> autosave = composerAutosaveDraft())
        (void)store.discard(autosave->id, false);
    // Emptied before dismissRequested, because closing leads to disappeared(), which would
    // otherwise save the text just staged as unfinished.
    setComposeBody(QString());
    if (m_presentation.onCreated)
        m_presentation.onCreated(draft);
    emit dismissRequested();
}

void GlobalComposeSheetModel::saveComposerDraft(
    const ComposeRecipient &owner, const QString &body, const QList<ContextMessage> &context)
{
    const auto target = ComposeSheetPolicy::autosaveTarget(owner, m_selectedPlatform);
    if (!target)
        return;
    DraftStore &store = *m_services.store;
    // The policy compares the text with the stored draft for this target and names one step; the
    // switch only carries it out. Store failures are ignored here, and no error line is shown for
    // an autosave.
    const ComposerAutosavePolicy::Action action
        = ComposerAutosavePolicy::action(
        body, ComposerAutosavePolicy::findDraft(store.drafts(), target->platform, target->handle));
    const QString source = QString::fromLatin1(ComposeSheetPolicy::kAutosaveSource);
    switch (action.kind) {
    case ComposerAutosavePolicy::Action::Kind::None:
        return;
    case ComposerAutosavePolicy::Action::Kind::Discard:
        (void)store.discard(action.id, false);
        return;
    // Only the body changes; context, source, name and thread are written just once, by Create.
    case ComposerAutosavePolicy::Action::Kind::Update:
        (void)store.updateBody(action.id, action.body);
        return;
    case ComposerAutosavePolicy::Action::Kind::Create:
        if (target->platform == Platform::WhatsApp) {
            // With WhatsApp off no new draft is made, while the cases above still update or
            // discard an existing one.
            if (m_services.whatsappEnabled && m_services.whatsappEnabled())
                (void)store.createWhatsAppDraft(target->handle, owner.name.value_or(owner.title), action.body,
                    std::nullopt, false, context, source);
        } else if (!owner.handle.trimmed().isEmpty()) {
            (void)store.createIMessageDraft(
                owner.handle, owner.name, owner.threadID, action.body, std::nullopt, false, context, source);
        }
        return;
    }
}

void GlobalComposeSheetModel::restoreComposerDraft()
{
    // Text already in the editor is never overwritten, but a body of blanks only counts as empty
    // and gives way to the stored one.
    if (!m_composeBody.trimmed().isEmpty())
        return;
    if (const std::optional<Draft> draft = composerAutosaveDraft())
        setComposeBody(draft->body);
}

// --- Faces.

QVariantMap GlobalComposeSheetModel::rowFor(const ComposeRecipient &recipient, const QString &symbol) const
{
    // The two platform fields differ for a recipient without a platform: with WhatsApp selected,
    // "platform" is empty while "effectivePlatform" is "whatsapp".
    return {
        { QStringLiteral("id"), recipient.id },
        { QStringLiteral("title"), recipient.title },
        { QStringLiteral("subtitle"), recipient.subtitle },
        { QStringLiteral("platform"), platformWord(recipient.platform) },
        { QStringLiteral("effectivePlatform"), toString(effectivePlatform(recipient)) },
        { QStringLiteral("symbol"), symbol },
    };
}

QVariantList GlobalComposeSheetModel::contactRows() const
{
    QVariantList rows;
    // The first eight matches count, also those without a handle, which get no row.
    for (const ContactMatch &match : m_contactMatches.mid(0, kRowsPerSection)) {
        if (const auto recipient = ComposeSheetPolicy::contactRecipient(match))
            rows.append(rowFor(*recipient, QStringLiteral("person")));
    }
    return rows;
}

QVariantList GlobalComposeSheetModel::activeRows() const
{
    QVariantList rows;
    // Threads without drafts are dropped before the cut to eight, so unlike contacts without a
    // handle they take up no place.
    for (const ComposeRecipient &recipient : activeRecipients().mid(0, kRowsPerSection))
        rows.append(rowFor(recipient, QStringLiteral("tray.full")));
    return rows;
}

QVariantList GlobalComposeSheetModel::recentIMessageRows() const
{
    QVariantList rows;
    for (const RecentComposeThread &thread : m_recentIMessage.mid(0, kRowsPerSection))
        rows.append(rowFor(thread.recipient(), QStringLiteral("clock")));
    return rows;
}

QVariantList GlobalComposeSheetModel::recentWhatsAppRows() const
{
    QVariantList rows;
    for (const RecentComposeThread &thread : m_recentWhatsApp.mid(0, kRowsPerSection))
        rows.append(rowFor(thread.recipient(), QStringLiteral("phone.bubble.left")));
    return rows;
}

QVariantMap GlobalComposeSheetModel::selectedRecipientRow() const
{
    return m_selectedRecipient ? rowFor(*m_selectedRecipient, QStringLiteral("checkmark.circle.fill")) : QVariantMap();
}

QVariantMap GlobalComposeSheetModel::manualRecipientRow() const
{
    const auto typed = manualRecipient();
    // The typed recipient's row disappears once someone is picked, so the two maps are not both
    // filled at the same time.
    return typed && !m_selectedRecipient ? rowFor(*typed, QStringLiteral("checkmark.circle.fill")) : QVariantMap();
}

QString GlobalComposeSheetModel::effectivePlatformText() const
{
    const auto recipient = currentRecipient();
    return toString(recipient ? effectivePlatform(*recipient) : m_selectedPlatform);
}

bool GlobalComposeSheetModel::transportFixed() const
{
    const auto recipient = currentRecipient();
    return recipient && recipient->platform.has_value();
}

QString GlobalComposeSheetModel::transportHint() const
{
    const auto recipient = currentRecipient();
    // A thread's own platform settles the matter, so the WhatsApp warning below is reached only
    // where the sheet's choice decides.
    if (recipient && recipient->platform)
        return QStringLiteral("This existing thread uses %1.").arg(displayName(*recipient->platform));
    if (m_selectedPlatform == Platform::WhatsApp && !(m_services.whatsappEnabled && m_services.whatsappEnabled()))
        return QStringLiteral("Turn on WhatsApp in Settings before staging WhatsApp drafts.");
    return {};
}

bool GlobalComposeSheetModel::previewIsGroup() const
{
    const auto recipient = currentRecipient();
    return recipient && recipient->isGroupConversation();
}

QVariantList GlobalComposeSheetModel::previewMessages() const
{
    QVariantList rows;
    const auto recipient = currentRecipient();
    if (!recipient || m_isLoadingContext)
        return rows;
    const bool group = recipient->isGroupConversation();
    // With ten messages this starts at 10 - 6 = 4 and shows indexes 4 to 9; with three, the -3 is
    // raised to 0 and all are shown.
    const qsizetype first = std::max<qsizetype>(0, m_composeContext.size() - kPreviewMessages);
    // Starts empty even when older messages were cut off, so the first visible row is judged as
    // having nothing before it, which matches what the user sees.
    std::optional<ContextMessage> previous;
    for (qsizetype i = first; i < m_composeContext.size(); ++i) {
        const ContextMessage &message = m_composeContext.at(i);
        QVariantMap row = TranscriptVariants::toVariant(message);
        row.insert(QStringLiteral("showSender"), SenderLabelPolicy::shouldShowSender(group, message, previous));
        rows.append(row);
        previous = message;
    }
    return rows;
}

QString GlobalComposeSheetModel::stageTitle() const
{
    return m_composeMode == ComposeMode::Scheduled ? QStringLiteral("Stage Scheduled Draft")
                                                   : QStringLiteral("Stage Draft");
}

} // namespace zarvo
