/*
 * Runs a timed pass that turns due automations into scheduled drafts. For a due automation, a pass
 * first looks for evidence that this run was already made, creates the draft if there is none, and
 * then has the store record the run with the next due time. The order draft first, record second
 * lets an interrupted run be picked up again: the draft id depends only on the automation and its
 * due time, so a later pass finds the draft instead of making another.
 */
#include "automations/AutomationController.h"

#include "automations/AutomationStore.h"
#include "automations/MessageAutomation.h"
#include "automations/WhatsAppRecipient.h"
#include "automations/AutomationRecurrence.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "services/MessagingHandle.h"

#include <QUuid>

namespace zarvo {

namespace {

// The namespace of the name-based ids of automation drafts.
const QUuid kDraftNamespace(QStringLiteral("{6f1d3c2a-8e4b-5a7c-9d10-2b3e4f5a6c7d}"));

} // namespace

AutomationController::AutomationController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

AutomationController::~AutomationController()
{
    // The repeating callback captures this, so it must be cancelled before the object goes.
    m_deps.scheduler.cancel(m_timer);
}

void AutomationController::start()
{
    m_timer = m_deps.scheduler.scheduleRepeating(kPassIntervalMs, this,
        [this] { materializeDueAutomations(m_deps.scheduler.now(), m_deps.calendar()); });
    materializeDueAutomations(m_deps.scheduler.now(), m_deps.calendar());
}

// A version 5 UUID is a hash of namespace and name, so equal inputs give equal ids across
// restarts. Changing the namespace, the separator or the time format would give pending runs new
// ids and defeat the check for an existing draft.
QString AutomationController::draftIdFor(const QString &automationId, const QDateTime &dueAt)
{
    const QString name = automationId + QLatin1Char('|') + MessageAutomation::formatISO(dueAt);
    return QUuid::createUuidV5(kDraftNamespace, name).toString(QUuid::WithoutBraces).toLower();
}

void AutomationController::materializeDueAutomations(const QDateTime &now, const LocalCalendar &calendar)
{
    // The pass walks its own list, since the record calls below write to the store.
    const QList<MessageAutomation> automations = m_deps.store.automations();
    for (const MessageAutomation &automation : automations) {
        if (!automation.isEnabled || !m_deps.store.isAuthenticallyApproved(automation))
            continue;
        const auto dueAt = MessageAutomation::parseISO(automation.nextRunAt);
        // A due time that cannot be parsed is skipped without a failure note; one equal to now
        // counts as due.
        if (!dueAt || *dueAt > now)
            continue;

        QString draftId = draftIdFor(automation.id, *dueAt);
        bool made = false;
        if (automation.runHistory) {
            for (const AutomationRunRecord &run : *automation.runHistory) {
                // Compares parsed times, not texts, so two spellings of one moment match. The
                // recorded draft id is taken over, as it need not equal the derived one.
                if (MessageAutomation::parseISO(run.dueAt) == dueAt) {
                    draftId = run.draftID;
                    made = true;
                    break;
                }
            }
        }
        // Covers a draft that was written while the record of its run was not.
        if (!made && m_deps.drafts.readDraft(draftId))
            made = true;
        if (!made) {
            if (const auto error = createDraft(automation, *dueAt, draftId, now)) {
                (void)m_deps.store.recordFailure(automation.id, *error);
                // Skips recordGenerated, so a failed draft is not entered as a run and no next due
                // time is handed over.
                continue;
            }
        }
        // Calculated from the due time as well as from now, also when the draft already existed,
        // so a run left unrecorded still moves on.
        const QDateTime next = AutomationRecurrence::nextFutureRun(automation, *dueAt, now, calendar);
        if (const auto error = m_deps.store.recordGenerated(automation.id, draftId, now, *dueAt, next))
            (void)m_deps.store.recordFailure(automation.id, description(*error));
    }
}

std::optional<QString> AutomationController::createDraft(
    const MessageAutomation &automation, const QDateTime &dueAt, const QString &draftId, const QDateTime &now)
{
    const QString source = QStringLiteral("Automation: ") + automation.displayTitle();
    if (automation.platform == Platform::WhatsApp) {
        // A missing function counts as switched off.
        if (!m_deps.whatsappEnabled || !m_deps.whatsappEnabled())
            return QString::fromLatin1(kWhatsAppDisabled);
        const auto jid = WhatsAppRecipient::whatsappJID(automation.toHandle, m_deps.region());
        if (!jid)
            return QString::fromLatin1(kInvalidWhatsAppRecipient);
        const auto created = m_deps.drafts.createWhatsAppDraft(
            *jid, automation.toHandleName, automation.body, dueAt, true, std::nullopt, source, draftId);
        if (created.error)
            return created.error->description();
        return std::nullopt;
    }

    // As the Messages database writes the handle, so the run joins the person's conversation.
    const QString handle = MessagingHandle::normalized(automation.toHandle);
    const QString body = automation.body.trimmed();
    // Tested after normalising and trimming, so a body of blanks only is refused as empty.
    if (handle.isEmpty())
        return DraftStoreError::emptyRecipient().description();
    if (body.isEmpty())
        return DraftStoreError::emptyBody(QStringLiteral("new")).description();
    Draft draft;
    draft.id = draftId;
    draft.to_handle = handle;
    draft.to_handle_name = automation.toHandleName;
    draft.body = body;
    draft.staged_at = MessageAutomation::formatISO(now);
    draft.send_service = QStringLiteral("iMessage");
    draft.source = source;
    ContextDiagnostic diagnostic;
    diagnostic.status = QStringLiteral("ok");
    diagnostic.canonical_recipient = handle;
    diagnostic.message_count = 0;
    draft.context_diagnostic = diagnostic;
    // May already lie in the past if the application was not running at the due time, while
    // staged_at holds the moment of this pass.
    draft.scheduled_send_at = MessageAutomation::formatISO(dueAt);
    draft.schedule_approved = true;
    // Comes after the fields are filled in, because it works on the draft as passed and returns
    // the copy that is written.
    draft = DraftStore::authenticatingScheduleApproval(draft, m_deps.approvals);
    if (const DraftStoreStatus status = m_deps.drafts.writeDraft(draft); !status)
        return status.error->description();
    // Tracked only once the write has succeeded, so a failed attempt is not counted as staged.
    m_deps.drafts.trackDraftStaged(draft, dueAt);
    m_deps.drafts.reload();
    return std::nullopt;
}

} // namespace zarvo
