/*
 * Drives one babysitting request at a time through the store and the draft store. Staging asks the
 * store for the next outreach, builds the message, then either writes a one-to-one draft at once
 * or looks up a group in the background and continues in finishStaging; both ways meet in record,
 * which ties the draft to the outreach. Later calls compare drafts and deadlines with the active
 * request to mark asks as sent or timed out. A staging flag blocks a second start until the first
 * has ended, and results are shown through the status and error lines.
 */
#include "labs/babysitter/BabysitterController.h"

#include "core/Clock.h"
#include "core/PoolJob.h"
#include "drafts/DraftStore.h"
#include "imessage/IMessageGroupResolver.h"
#include "imessage/IMessageGroupTargetPolicy.h"
#include "labs/babysitter/BabysitterMessageTemplate.h"
#include "labs/babysitter/BabysitterStatus.h"
#include "services/MessagingHandle.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>
#include <QUuid>

namespace zarvo {

BabysitterController::BabysitterController(BabysitterStore &store, Services services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_services(std::move(services))
{
    // Filled in once here, so the staging code can call groupLookup without a test. The default
    // captures nothing from the controller and makes its own resolver per call, because it runs on
    // another thread and may outlast the controller.
    if (!m_services.groupLookup) {
        m_services.groupLookup = [](const BabysitterProfile &sitter, const BabysitterContactSnapshot &partner) {
            const IMessageGroupResolver resolver;
            return IMessageGroupTargetPolicy::makeTarget(sitter, partner, resolver);
        };
    }
}

// An injected clock decides the time for the whole controller; without one it is the system time
// in UTC.
QDateTime BabysitterController::now() const
{
    return m_services.clock ? m_services.clock->now() : QDateTime::currentDateTimeUtc();
}

void BabysitterController::setMessages(const std::optional<QString> &status, const std::optional<QString> &error)
{
    // Setting the same two texts again emits nothing. Both fields are assigned before the signal,
    // so a slot reads the new pair and never a mix.
    if (status == m_statusMessage && error == m_errorMessage)
        return;
    m_statusMessage = status;
    m_errorMessage = error;
    emit messagesChanged();
}

void BabysitterController::setStatus(const QString &message)
{
    // A success replaces any earlier refusal.
    setMessages(message, std::nullopt);
}

// Leaves the status line standing, unlike fail(), which clears it.
void BabysitterController::setError(const QString &message)
{
    setMessages(m_statusMessage, message);
}

void BabysitterController::clearError()
{
    setMessages(m_statusMessage, std::nullopt);
}

void BabysitterController::setStaging(bool on)
{
    if (on == m_isStagingAsk)
        return;
    m_isStagingAsk = on;
    emit stagingChanged();
}

// Common end of a failed staging. The flag is cleared before stagingFinished, so a slot on that
// signal can call stageNextAsk() again without being ignored.
void BabysitterController::fail(const QString &message)
{
    setMessages(std::nullopt, message);
    setStaging(false);
    emit stagingFinished();
}

Draft BabysitterController::oneToOneDraft(const QString &handle, const QString &name, const QString &body, const QDateTime &now)
{
    Draft draft;
    // A random UUID in lower case without braces. The store later keeps this id in the outreach,
    // and reconcileSentDrafts finds the draft by it.
    draft.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // As the Messages database writes the handle, so the ask joins the sitter's conversation.
    draft.to_handle = MessagingHandle::normalized(handle);
    draft.to_handle_name = name;
    draft.body = body.trimmed();
    draft.staged_at = BabysitterStore::timestamp(now);
    draft.send_service = QStringLiteral("iMessage");
    draft.source = QString::fromLatin1(kDraftSource);
    // No conversation context is gathered for an ask, hence the count of 0.
    ContextDiagnostic diagnostic;
    diagnostic.status = QStringLiteral("ok");
    diagnostic.canonical_recipient = draft.to_handle;
    diagnostic.message_count = 0;
    draft.context_diagnostic = diagnostic;
    return draft;
}

void BabysitterController::stageNextAsk()
{
    if (m_isStagingAsk)
        return;
    setStaging(true);
    auto prepared = m_store.prepareNextOutreach(now());
    if (auto *e = std::get_if<BabysitterStoreError>(&prepared))
        return fail(e->description());
    // A copy on purpose: the group path carries it to another thread and back, while the store may
    // change in the meantime.
    const BabysitterStore::Prepared p = std::get<BabysitterStore::Prepared>(prepared);
    const auto startsAt = BabysitterStore::readTimestamp(p.request.startsAt);
    const auto endsAt = BabysitterStore::readTimestamp(p.request.endsAt);
    // Either timestamp being unreadable is reported as an invalid date range, before any draft is
    // written.
    if (!startsAt || !endsAt)
        return fail(BabysitterStoreError { BabysitterStoreError::Kind::invalidDateRange }.description());
    const QString body = BabysitterMessageTemplate::askText(
        p.profile.contact.name, *startsAt, *endsAt, p.request.note, p.request.partner.has_value(), m_services.locale);
    // Checked before the two paths split, because finishStaging uses the draft store without
    // testing it again.
    if (!m_services.drafts)
        return fail(DraftStoreError::fileSystem(QStringLiteral("No draft store")).description());

    if (!p.request.partner) {
        const QString handle = p.profile.sitterHandle().trimmed();
        // Trimmed first, so a handle of nothing but spaces is refused as an empty recipient.
        if (handle.isEmpty())
            return fail(DraftStoreError::emptyRecipient().description());
        if (body.trimmed().isEmpty())
            return fail(DraftStoreError::emptyBody(QStringLiteral("new")).description());
        const Draft draft = oneToOneDraft(handle, p.profile.contact.name, body, now());
        // The draft is written before record() runs, so the request never refers to a draft that
        // failed to be written.
        if (const DraftStoreStatus written = m_services.drafts->writeDraft(draft); !written)
            return fail(written.error->description());
        m_services.drafts->trackDraftStaged(draft, std::nullopt);
        m_services.drafts->refresh();
        record(p, draft, std::nullopt);
        return;
    }

    // The group lookup reads the Messages database: off the main thread.
    QPointer<BabysitterController> self(this);
    // Captures copies and a guarded pointer instead of `this`, so the background part touches no
    // controller state. The pointer is tested only back on the main thread, where the controller
    // lives. The partner can be dereferenced because requests without one returned above.
    auto job = [self, lookup = m_services.groupLookup, p, body] {
        auto group = lookup(p.profile, *p.request.partner);
        PoolJob::toMainThread([self, p, body, group = std::move(group)] {
            // A screen closed meanwhile takes its controller with it: nothing is written.
            if (self)
                self->finishStaging(p, body, group);
        });
    };
    // The staging flag stays set while the job runs; finishStaging or a failure clears it.
    if (m_services.runInBackground)
        m_services.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

void BabysitterController::finishStaging(const BabysitterStore::Prepared &prepared, const QString &body,
    const std::variant<IMessageGroupDraftTarget, IMessageGroupTargetError> &group)
{
    // The user may have cancelled the request, or an answer may have ended the ask, while the
    // lookup ran: then nothing is staged.
    if (!isStillOpen(prepared)) {
        // Ends quietly: both message lines stay as they are, and stagingFinished still lets the
        // screen stop waiting.
        setStaging(false);
        emit stagingFinished();
        return;
    }
    if (const auto *e = std::get_if<IMessageGroupTargetError>(&group))
        return fail(e->description());
    const IMessageGroupDraftTarget target = std::get<IMessageGroupDraftTarget>(group);
    auto created = m_services.drafts->createIMessageGroupDraft(
        target, body, std::nullopt, false, std::nullopt, QString::fromLatin1(kDraftSource));
    if (!created)
        return fail(created.error->description());
    record(prepared, *created.value, target);
}

// Asks the store again instead of trusting the prepared copy, which dates from before the lookup.
// False when there is no active request, when another has taken its place, or when the outreach is
// gone or no longer open.
bool BabysitterController::isStillOpen(const BabysitterStore::Prepared &prepared) const
{
    const std::optional<BabysitterRequest> request = m_store.activeRequest();
    if (!request || request->id != prepared.request.id)
        return false;
    for (const BabysitterOutreach &o : request->outreaches) {
        if (o.id == prepared.outreach.id)
            return isOpen(o.status);
    }
    return false;
}

void BabysitterController::record(
    const BabysitterStore::Prepared &p, const Draft &draft, const std::optional<IMessageGroupDraftTarget> &group)
{
    BabysitterMessageTarget target;
    target.sitterID = p.profile.id();
    target.sitterHandle = MessagingHandle::normalized(p.profile.sitterHandle());
    target.partner = p.request.partner;
    target.imessageGroup = group;
    // The store has to accept the link between outreach and draft first; if it refuses, askStaged
    // is not emitted.
    if (const auto e = m_store.recordDraft(p.request.id, p.outreach.id, draft.id, target, now()))
        return fail(e->description());
    setMessages(QStringLiteral("Staged an ask for ") + p.profile.contact.name + QLatin1Char('.'), std::nullopt);
    // Cleared before both signals, so slots already see the controller as idle.
    setStaging(false);
    emit askStaged(draft);
    emit stagingFinished();
}

void BabysitterController::reconcileSentDrafts(const DraftList &drafts, const QDateTime &now)
{
    // Draft id to sent time. If an id occurs twice, the first sent draft in the list counts.
    QHash<QString, QString> sent;
    for (const Draft &d : drafts) {
        if (d.sent_at && !sent.contains(d.id))
            sent.insert(d.id, *d.sent_at);
    }
    if (sent.isEmpty())
        return;
    const auto request = m_store.activeRequest();
    if (!request)
        return;
    for (const BabysitterOutreach &o : request->outreaches) {
        // Asks already marked as sent are skipped, so repeated calls with the same list do not
        // move their sent time.
        if (!o.draftID || o.sentAt)
            continue;
        const auto it = sent.constFind(*o.draftID);
        if (it == sent.cend())
            continue;
        // A sent time that cannot be parsed leaves the ask unsent, and the next call looks at it
        // again.
        if (const auto when = Draft::parseISO(*it))
            m_store.markOutreachSent(*o.draftID, *when, now);
    }
}

void BabysitterController::checkTimeouts(const QDateTime &now)
{
    const auto request = m_store.activeRequest();
    if (!request || request->status != BabysitterRequestStatus::waiting)
        return;
    for (const BabysitterOutreach &o : request->outreaches) {
        if (o.status != BabysitterOutreachStatus::waiting || !o.deadlineAt)
            continue;
        const auto deadline = BabysitterStore::readTimestamp(*o.deadlineAt);
        // A deadline equal to now has passed: with a deadline of 18:30:00 the ask is still open at
        // 18:29:59 and times out at 18:30:00. An unreadable deadline never times out.
        if (!deadline || *deadline > now)
            continue;
        (void)m_store.recordOutcome(request->id, o.id, BabysitterOutcome::timedOut, now);
        setMessages(QStringLiteral("That ask timed out. The next babysitter is ready to stage."), m_errorMessage);
        // One ask per call. `request` was fetched before the outcome was recorded, so going on
        // would judge the other asks by old data.
        return;
    }
}

void BabysitterController::refresh()
{
    if (m_services.drafts)
        reconcileSentDrafts(m_services.drafts->drafts(), now());
    // Runs after the reconciling and fetches the active request anew, so asks just marked as sent
    // are judged by their stored deadline.
    checkTimeouts(now());
}

void BabysitterController::mark(const QString &outreachID, BabysitterOutcome outcome)
{
    const auto request = m_store.activeRequest();
    if (!request)
        return;
    // A refusal by the store changes only the error line; the earlier status stays.
    if (const auto e = m_store.recordOutcome(request->id, outreachID, outcome, now()))
        return setMessages(m_statusMessage, e->description());
    std::optional<QString> status;
    switch (outcome) {
    // Leaves `status` unset, so the call below clears the status line along with the error.
    case BabysitterOutcome::asked:
        break;
    case BabysitterOutcome::accepted:
        status = QStringLiteral("Confirmed. Babysitter stopped the waterfall.");
        break;
    case BabysitterOutcome::declined:
    case BabysitterOutcome::timedOut:
        status = QStringLiteral("Recorded. The next babysitter is ready to stage.");
        break;
    case BabysitterOutcome::cancelled:
        status = QStringLiteral("Request cancelled.");
        break;
    case BabysitterOutcome::needsUser:
        status = QStringLiteral("Paused for review.");
        break;
    }
    setMessages(status, std::nullopt);
}

// Text form of mark(). A name that matches no outcome is ignored, with no change to either message
// line.
void BabysitterController::markOutcome(const QString &outreachID, const QString &outcome)
{
    if (const auto o = babysitterOutcomeFromString(outcome))
        mark(outreachID, *o);
}

void BabysitterController::cancelActiveRequest()
{
    // As in mark(), a refusal keeps the status line, and a success replaces it and clears the
    // error.
    if (const auto e = m_store.cancelActiveRequest(now()))
        return setMessages(m_statusMessage, e->description());
    setMessages(QStringLiteral("Request cancelled."), std::nullopt);
}

} // namespace zarvo
