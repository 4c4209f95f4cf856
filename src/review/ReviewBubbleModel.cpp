#include "review/ReviewBubbleModel.h"

#include "conversations/DraftThread.h"
#include "core/FutureResult.h"
#include "core/RelativeTimeTicker.h"
#include "design/Formatters.h"
#include "design/TranscriptVariants.h"
#include "drafts/DraftStore.h"
#include "drafts/SendErrorCopy.h"
#include "models/ScheduleStatusSource.h"
#include "platform/UrlOpener.h"
#include "preferences/FeatureFlagStore.h"
#include "priorities/ThreadPriorityStore.h"
#include "review/ReviewBubblePolicy.h"

#include <QPointer>
#include <QUrl>

namespace zarvo {

namespace P = ReviewBubblePolicy;

namespace {
const QString kTeal = QStringLiteral("accentTeal");

// The keys the conversation list files a draft under: its thread key, and its handle key.
std::pair<QString, QString> conversationKeys(const Draft &draft)
{
    return { DraftThread::threadKey(draft),
        toString(draft.effectivePlatform()) + QLatin1Char('|') + draft.to_handle.toLower() };
}

// A new version filed under other keys no longer shows in the conversation the old one did.
bool leftConversation(const Draft &seen, const Draft &fresh)
{
    return conversationKeys(seen) != conversationKeys(fresh);
}
const QString kGreen = QStringLiteral("green");
const QString kRed = QStringLiteral("red");
} // namespace

ReviewBubbleModel::ReviewBubbleModel(Dependencies deps, Draft draft, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    Q_ASSERT(m_deps.scheduler);
    setDraft(std::move(draft));
    m_scheduleDate = m_deps.scheduler->now().addSecs(3600);
    judgeDeliveryRecord();
    loadEditor();
    if (m_deps.ticker)
        m_deps.ticker->retell(this, &ReviewBubbleModel::changed, [this] {
            return QStringList { statusText(), stagedAtTooltip(), holdReasonLabel() };
        });
}

void ReviewBubbleModel::updateDraft(const std::optional<Draft> &draft)
{
    if (draft) {
        if (*draft == m_draft && m_present)
            return;
        const bool outdated = outdatesReview(*draft);
        const std::optional<Draft> reviewed = outdated ? reviewedVersion() : std::nullopt;
        // Words a reader may have heard are no longer the ones that would go out: say so.
        const bool reworded = m_present && P::needsReviewAgain(m_draft, *draft) && !P::isSent(*draft);
        setDraft(*draft);
        m_present = true;
        judgeDeliveryRecord();
        if (outdated)
            askForReviewAgain(reviewed, &*draft);
        else if (m_movedNotice
            && conversationKeys(*draft) == std::pair(m_movedNotice->threadKey, m_movedNotice->handleKey))
            setMovedNotice(std::nullopt); // back where it was reviewed, where its bubble shows again
        // A draft that went to another conversation says so there; here, the words are said.
        if (reworded && !m_movedNotice)
            announce((outdated ? QString::fromLatin1(P::kDraftChanged) : QStringLiteral("The draft changed."))
                + u' ' + P::accessibilityContent(m_draft, m_scheduleApproved, formatters()));
    } else {
        // Nothing is left to act on.
        m_present = false;
        cancelHold();
        disarm();
    }
    emit changed();
}

bool ReviewBubbleModel::outdatesReview(const Draft &fresh) const
{
    const auto outdates
        = [&](const std::optional<Draft> &seen) { return seen && P::needsReviewAgain(*seen, fresh); };
    return (m_holding && outdates(m_heldVersion)) || (m_armed && outdates(m_armedVersion));
}

std::optional<Draft> ReviewBubbleModel::reviewedVersion() const
{
    if (m_holding && m_heldVersion)
        return m_heldVersion;
    if (m_armed && m_armedVersion)
        return m_armedVersion;
    return std::nullopt;
}

void ReviewBubbleModel::askForReviewAgain(const std::optional<Draft> &reviewed, const Draft *fresh)
{
    cancelHold();
    disarm();
    clearToast();
    if (reviewed && fresh && leftConversation(*reviewed, *fresh)) {
        // The user is looking at the conversation the review began in, where the bubble is gone:
        // the word goes there. In the new conversation the draft is simply a draft to review.
        setMovedNotice(conversationKeys(*reviewed),
            QStringLiteral("The draft to ") + reviewed->recipientDisplayName()
                + QStringLiteral(" now goes to ") + fresh->recipientDisplayName()
                + QStringLiteral(". Nothing was sent."));
        emit changed();
        return;
    }
    setLastError(QString::fromLatin1(P::kDraftChanged));
}

void ReviewBubbleModel::setMovedNotice(std::optional<std::pair<QString, QString>> keys, const QString &text)
{
    if (!keys && !m_movedNotice)
        return;
    if (keys)
        m_movedNotice = MovedNotice { keys->first, keys->second, text };
    else
        m_movedNotice.reset();
    if (m_movedNotice)
        announce(text);
    emit movedNoticeChanged();
}

QString ReviewBubbleModel::movedNoticeFor(const QString &threadKey, const QString &handleKey) const
{
    if (!m_movedNotice || (m_movedNotice->threadKey != threadKey && m_movedNotice->handleKey != handleKey))
        return {};
    return m_movedNotice->text;
}

void ReviewBubbleModel::setDraft(Draft draft)
{
    m_draft = std::move(draft);
    m_scheduleApproved = isScheduleApproved(m_draft);
}

bool ReviewBubbleModel::isScheduleApproved(const Draft &draft) const
{
    return m_deps.schedule && P::hasPendingSchedule(draft) && m_deps.schedule->scheduleApproved(draft);
}

void ReviewBubbleModel::judgeDeliveryRecord()
{
    // Without a store nothing proves a record the application's own.
    m_standing = m_deps.store ? m_deps.store->deliveryStanding(m_draft)
                              : DraftDeliveryStanding::of(m_draft, DeliveryRecordTrust::Foreign);
    if (m_standing.blocksSending()) {
        cancelHold();
        disarm();
    }
}

bool ReviewBubbleModel::flagOn(LMRFeatureFlag flag) const
{
    return m_deps.featureFlags ? m_deps.featureFlags->isOn(flag) : true;
}

const Formatters &ReviewBubbleModel::formatters() const
{
    return m_deps.formatters ? *m_deps.formatters : Formatters::shared();
}

void ReviewBubbleModel::cancelTimer(TimerId &id)
{
    if (id.isValid())
        m_deps.scheduler->cancel(id);
    id = {};
}

int ReviewBubbleModel::holdDurationMs() const
{
    return int(P::holdDurationMs(m_draft));
}
QString ReviewBubbleModel::bubbleText() const
{
    return P::reviewBubbleText(m_draft);
}
bool ReviewBubbleModel::constrainWidth() const
{
    return P::shouldConstrainBubbleWidth(m_draft.body);
}
bool ReviewBubbleModel::queued() const
{
    return P::isQueued(m_draft, m_scheduleApproved);
}

bool ReviewBubbleModel::focusable() const
{
    return flagOn(LMRFeatureFlag::transcriptSnapFix) && !m_sending && !m_discardPending
        && !m_draft.attachmentReviewIssue();
}

QString ReviewBubbleModel::statusText() const
{
    if (!m_sending && !m_standing.statusLabel.isEmpty())
        return m_standing.statusLabel;
    return P::statusText(m_draft, { m_sending, m_holding, m_scheduleApproved }, formatters());
}

QString ReviewBubbleModel::holdReasonLabel() const
{
    // What holds the draft now, worked out by the app; the reason stored in the file is not read.
    if (!P::hasPendingSchedule(m_draft))
        return {};
    const QStringList reasons = m_deps.schedule
        ? m_deps.schedule->holdReasons(m_draft, m_scheduleApproved, m_deps.scheduler->now())
        : QStringList { QStringLiteral("needs_approval") };
    return P::holdLabels(reasons);
}

QString ReviewBubbleModel::stagedAtTooltip() const
{
    return P::absoluteStagedAt(m_draft, formatters());
}

QString ReviewBubbleModel::accessibleName() const
{
    if (m_standing.blocksSending())
        return QStringLiteral("Draft cannot be sent. ") + m_standing.notice;
    if (const auto issue = m_draft.attachmentReviewIssue())
        return QStringLiteral("Draft cannot be sent. ") + *issue;
    return P::accessibilitySendLabel(m_draft, m_scheduleApproved);
}

QString ReviewBubbleModel::accessibleDescription() const
{
    // The armed value and the hint, folded into one description.
    // A draft its delivery record stops reads what it holds and for whom, so the reader knows
    // what to look for in the conversation; its label says what is unclear and what to do.
    if (m_standing.blocksSending())
        return P::accessibilityContent(m_draft, m_scheduleApproved, formatters());
    if (m_draft.attachmentReviewIssue())
        return QStringLiteral("Delete this draft, then stage it again with the attachment.");
    // What would go out comes first, so the reader hears the words before the hint; an
    // activation acts only on this version (see act()).
    QStringList parts { P::accessibilityContent(m_draft, m_scheduleApproved, formatters()) };
    if (m_armed)
        parts.append(QStringLiteral("Armed, ready to send"));
    if (flagOn(LMRFeatureFlag::draftSafetyStates))
        parts.append(
            m_armed ? QStringLiteral("Activate again to send") : QStringLiteral("Activate twice to send"));
    return parts.join(QStringLiteral(". "));
}

QString ReviewBubbleModel::accessibleActionName() const
{
    return m_draft.attachmentReviewIssue() || m_standing.blocksSending()
        ? QString()
        : P::accessibilityActionName(m_draft, m_scheduleApproved);
}

QString ReviewBubbleModel::remoteNote() const
{
    return m_draft.source == QStringLiteral("zarvo-remote")
        ? QStringLiteral("Staged remotely. Review before sending.")
        : QString();
}

QString ReviewBubbleModel::replyAuthorLine() const
{
    return m_draft.quoted_preview ? QStringLiteral("Replying to ") + P::quotedAuthor(*m_draft.quoted_preview)
                                  : QString();
}

QString ReviewBubbleModel::replyBody() const
{
    return m_draft.quoted_preview ? m_draft.quoted_preview->body.value_or(QString()) : QString();
}

QStringList ReviewBubbleModel::attachmentLabels() const
{
    QStringList labels;
    const int n = m_draft.attachments ? int(m_draft.attachments->size()) : 0;
    for (int i = 0; i < n; ++i)
        labels.append(P::attachmentEntryLabel(m_draft, i));
    return labels;
}

QVariantList ReviewBubbleModel::attachmentRefs() const
{
    QVariantList refs;
    const int n = m_draft.attachments ? int(m_draft.attachments->size()) : 0;
    for (int i = 0; i < n; ++i) {
        const DraftAttachment &attachment = m_draft.attachments->at(i);
        MessageAttachmentRef ref;
        ref.path = P::openableAttachmentPath(m_draft, i);
        ref.mimeType = attachment.mime_type;
        ref.name = attachment.filename;
        ref.byteCount = attachment.byte_count.value_or(0);
        refs.append(TranscriptVariants::toVariant(ref));
    }
    return refs;
}

QString ReviewBubbleModel::attachmentGroupLabel() const
{
    return m_draft.attachments && !m_draft.attachments->isEmpty() ? P::attachmentAccessibilityLabel(m_draft)
                                                                  : QString();
}

QString ReviewBubbleModel::attachmentCaption() const
{
    if (!m_draft.attachments || m_draft.attachments->isEmpty())
        return {};
    return P::hasText(m_draft) ? QStringLiteral("Sends first") : QStringLiteral("Attachment only");
}

QString ReviewBubbleModel::discardStripText() const
{
    return QStringLiteral("Discarded draft to ") + m_draft.recipientDisplayName();
}

QString ReviewBubbleModel::undoAccessibleName() const
{
    return QStringLiteral("Undo discarding the draft to ") + m_draft.recipientDisplayName();
}

double ReviewBubbleModel::displayedProgress() const
{
    if (m_holding && m_holdStartedAtMs) {
        double e = double(m_deps.scheduler->elapsedMs() - *m_holdStartedAtMs) / 1000.0;
        if (P::holdDurationMs(m_draft) == P::kInducedHoldMs)
            e /= 2;
        return std::clamp(e, 0.0, 1.0);
    }
    return m_progress;
}

void ReviewBubbleModel::beginHold()
{
    // A draft its delivery record stops takes no hold: its notice already says why.
    if (m_sending || m_holding || m_editing || m_discardPending || m_standing.blocksSending())
        return;
    if (const auto issue = m_draft.attachmentReviewIssue()) {
        setLastError(*issue);
        return;
    }
    disarm();
    // A new review here: the word left in the draft's old conversation has done its work.
    setMovedNotice(std::nullopt);
    m_holding = true;
    m_holdStartedAtMs = m_deps.scheduler->elapsedMs();
    m_heldVersion = m_draft;
    showToast(P::holdPrompt(m_draft, m_scheduleApproved), kTeal, false);
    m_progress = 1;
    cancelTimer(m_fireTask);
    m_fireTask = m_deps.scheduler->schedule(P::holdDurationMs(m_draft), this, [this] {
        m_fireTask = {};
        const Draft seen = m_heldVersion.value_or(m_draft);
        m_heldVersion.reset();
        m_holding = false;
        m_holdStartedAtMs.reset();
        m_progress = 0;
        // The prompt to keep holding is over, whatever the hold ends in; a release now finds no
        // hold to end and would leave it standing.
        clearToast();
        emit changed();
        act(seen, true);
    });
    emit changed();
}

void ReviewBubbleModel::cancelHold()
{
    if (!m_holding && !m_fireTask.isValid())
        return;
    cancelTimer(m_fireTask);
    m_heldVersion.reset();
    m_holding = false;
    m_holdStartedAtMs.reset();
    // The fill drains before anything is told of the change, so no view reads a stale fill.
    m_progress = 0;
    clearToast();
    emit changed();
}

bool ReviewBubbleModel::handleConfirmKey()
{
    if (m_sending || m_editing || m_discardPending || m_draft.attachmentReviewIssue()
        || m_standing.blocksSending())
        return false;
    if (!m_armed) {
        setMovedNotice(std::nullopt);
        m_armed = true;
        m_armedAtMs = m_deps.scheduler->elapsedMs();
        m_armedVersion = m_draft;
        showToast(P::needsScheduleApproval(m_draft, m_scheduleApproved)
                ? QStringLiteral("Press Return again to approve")
                : QStringLiteral("Press Return again to send"),
            kTeal, false);
        cancelTimer(m_disarmTask);
        m_disarmTask = m_deps.scheduler->schedule(P::kDisarmMs, this, [this] {
            m_disarmTask = {};
            disarm();
        });
        emit changed();
        return true;
    }
    if (!m_armedAtMs || m_confirmTask.isValid())
        return true;
    const qint64 early = P::holdDurationMs(m_draft) - (m_deps.scheduler->elapsedMs() - *m_armedAtMs);
    if (early > 0) {
        // Taken, but it acts only once the hold duration has passed since the first press, as a
        // hold would: the bubble stays armed meanwhile, so a rewritten draft or Escape stops it.
        cancelTimer(m_disarmTask);
        showToast(
            P::needsScheduleApproval(m_draft, m_scheduleApproved) ? QStringLiteral("Approving...") : QStringLiteral("Sending..."),
            kTeal, false);
        m_confirmTask = m_deps.scheduler->schedule(early, this, [this] {
            m_confirmTask = {};
            const Draft seen = m_armedVersion.value_or(m_draft);
            disarm();
            act(seen, false);
        });
        emit changed();
        return true;
    }
    const Draft seen = m_armedVersion.value_or(m_draft);
    disarm();
    // As its own step, after the key has been handled.
    m_deps.scheduler->schedule(0, this, [this, seen] { act(seen, false); });
    return true;
}

bool ReviewBubbleModel::handleEscape()
{
    const bool wasArmed = m_armed;
    disarm();
    return wasArmed;
}

void ReviewBubbleModel::activate()
{
    if (flagOn(LMRFeatureFlag::draftSafetyStates)) {
        (void)handleConfirmKey();
        return;
    }
    m_deps.scheduler->schedule(0, this, [this, seen = m_draft] { act(seen, false); });
}

void ReviewBubbleModel::disarm()
{
    cancelTimer(m_disarmTask);
    cancelTimer(m_confirmTask);
    const bool wasArmed = m_armed;
    m_armed = false;
    m_armedAtMs.reset();
    m_armedVersion.reset();
    if (wasArmed) {
        clearToast();
        emit changed();
    }
}

void ReviewBubbleModel::performReviewAction(bool allowWhileHolding)
{
    act(m_draft, allowWhileHolding);
}

void ReviewBubbleModel::act(const Draft &seen, bool allowWhileHolding)
{
    if (m_sending || m_editing || m_discardPending || (m_holding && !allowWhileHolding)
        || m_standing.blocksSending())
        return;
    if (const auto issue = seen.attachmentReviewIssue()) {
        setLastError(*issue);
        return;
    }
    // The store publishes a rewritten file only after its debounce, so the file itself decides
    // whether the version the user reviewed is still the one to act on.
    const std::optional<Draft> onDisk = m_deps.store ? m_deps.store->readDraft(seen.id) : std::nullopt;
    if (P::needsReviewAgain(seen, m_draft) || (onDisk && P::needsReviewAgain(seen, *onDisk))) {
        if (onDisk) {
            setDraft(*onDisk);
            judgeDeliveryRecord();
            // The store's list is behind the file, and a read of its still under way may have
            // begun before the rewrite: had it landed after this, it would put back the version
            // the user was refused and take the word below away. A new read replaces it.
            if (m_deps.store && P::needsReviewAgain(seen, *onDisk))
                m_deps.store->refresh();
        }
        const Draft fresh = m_draft;
        askForReviewAgain(seen, &fresh);
        // Refused, with the words that would go out now.
        if (!m_movedNotice)
            announce(QString::fromLatin1(P::kDraftChanged) + u' '
                + P::accessibilityContent(m_draft, m_scheduleApproved, formatters()));
        return;
    }
    // As the bubble said: a schedule whose approval does not verify is approved, not sent.
    if (!P::hasPendingSchedule(seen) || isScheduleApproved(seen))
        send(seen);
    else
        approveSchedule(seen);
}

void ReviewBubbleModel::send(const Draft &reviewed)
{
    m_sending = true;
    disarm();
    m_lastError.reset();
    emit changed();
    QFuture<SendResult> future = m_deps.send ? m_deps.send(reviewed)
                                             : QtFuture::makeReadyFuture(SendResult { false, {}, {}, 0, {} });
    whenFinished(this, std::move(future), SendResult {},
        [this, reviewed](const SendResult &result) { finishSend(result, reviewed); });
}

void ReviewBubbleModel::finishSend(const SendResult &result, const Draft &sentDraft)
{
    const Platform platform = sentDraft.effectivePlatform();
    bool notify = false;
    if (result.ok && result.service) {
        showToast(QStringLiteral("Sent"), kGreen, true);
        announce(QStringLiteral("Sent to ") + sentDraft.recipientDisplayName());
        if (m_deps.priorities
            && m_deps.priorities->priority(platform, sentDraft.in_reply_to_thread_id, sentDraft.to_handle))
            m_deps.priorities->clearPriority(platform, sentDraft.in_reply_to_thread_id, sentDraft.to_handle);
        if (platform == Platform::WhatsApp) {
            // The WhatsApp service marks its own file; the store only reads it again, in the
            // background like every other read after a change.
            if (m_deps.store)
                m_deps.store->refresh();
            notify = true;
        } else if (m_deps.store) {
            const auto marked
                = m_deps.store->markSent(sentDraft.id, m_deps.scheduler->now(), *result.service);
            if (marked)
                notify = true;
            else
                setLastError(QStringLiteral("sent ok but failed to update draft file: ")
                    + marked.error->description());
        }
    } else {
        // Said once, with what it means for the message.
        m_lastError = flagOn(LMRFeatureFlag::draftSafetyStates)
            ? SendErrorCopy::user(result.error, platform)
            : result.error.value_or(QStringLiteral("unknown error"));
        showToast(QStringLiteral("Send failed"), kRed, true);
        announce(QStringLiteral("Not sent. ") + *m_lastError);
    }
    m_sending = false;
    emit changed();
    if (notify)
        emit sent();
    emit settled();
}

void ReviewBubbleModel::approveSchedule(const Draft &reviewed)
{
    showToast(QStringLiteral("Approving..."), kTeal, false);
    const auto result = m_deps.store ? m_deps.store->updateScheduling(reviewed.id, std::nullopt,
                            FieldChange<QString>(std::optional<QString>()),
                            FieldChange<bool>(std::optional<bool>()), FieldChange<bool>(true))
                                     : DraftStoreResult<Draft>(DraftStoreError::draftNotFound(reviewed.id));
    if (result) {
        m_lastError.reset();
        setDraft(*result.value);
        judgeDeliveryRecord();
        showToast(QStringLiteral("Approved"), kGreen, true);
        announce(QStringLiteral("Approved. ") + statusText());
    } else {
        setLastError(QStringLiteral("approval failed: ") + result.error->description());
        showToast(QStringLiteral("Approval failed"), kRed, true);
    }
    emit changed();
}

void ReviewBubbleModel::deleteDraft()
{
    if (m_sending)
        return;
    if (flagOn(LMRFeatureFlag::draftSafetyStates)) {
        beginDiscard();
        return;
    }
    const auto status = m_deps.store ? m_deps.store->discard(m_draft.id, true)
                                     : DraftStoreStatus(DraftStoreError::draftNotFound(m_draft.id));
    if (!status)
        setLastError(QStringLiteral("discard failed: ") + status.error->description());
}

void ReviewBubbleModel::beginDiscard()
{
    cancelTimer(m_discardTask);
    cancelHold();
    disarm();
    m_discardPending = true;
    announce(QStringLiteral("Draft to ") + m_draft.recipientDisplayName()
        + QStringLiteral(" will be discarded in 3 seconds. Activate Undo to cancel."));
    // Runs whether or not a view still shows the bubble.
    m_discardTask = m_deps.scheduler->schedule(P::kDiscardUndoMs, this, [this] {
        m_discardTask = {};
        const auto status = m_deps.store ? m_deps.store->discard(m_draft.id, true)
                                         : DraftStoreStatus(DraftStoreError::draftNotFound(m_draft.id));
        if (!status) {
            m_discardPending = false;
            setLastError(QStringLiteral("Couldn't discard: ") + status.error->description());
        }
        emit changed();
        emit settled();
    });
    emit changed();
}

void ReviewBubbleModel::undoDiscard()
{
    cancelTimer(m_discardTask);
    m_discardPending = false;
    emit changed();
}

void ReviewBubbleModel::loadEditor()
{
    m_editedBody = m_draft.body;
    m_editedHasSchedule = P::hasPendingSchedule(m_draft);
    const auto parsed
        = m_draft.scheduled_send_at ? Draft::parseISO(*m_draft.scheduled_send_at) : std::nullopt;
    m_scheduleDate = parsed ? *parsed : m_deps.scheduler->now().addSecs(3600);
    emit editorChanged();
}

void ReviewBubbleModel::toggleEditing()
{
    if (m_sending)
        return;
    loadEditor();
    m_editing = !m_editing;
    emit changed();
}

void ReviewBubbleModel::cancelEdit()
{
    loadEditor();
    m_editing = false;
    emit changed();
}

bool ReviewBubbleModel::canSave() const
{
    return !m_editedBody.trimmed().isEmpty() || (m_draft.attachments && !m_draft.attachments->isEmpty());
}

void ReviewBubbleModel::setEditedBody(const QString &body)
{
    if (body == m_editedBody)
        return;
    m_editedBody = body;
    emit editorChanged();
}

void ReviewBubbleModel::setEditedHasSchedule(bool on)
{
    if (on == m_editedHasSchedule)
        return;
    m_editedHasSchedule = on;
    emit editorChanged();
}

void ReviewBubbleModel::setScheduleDate(const QDateTime &date)
{
    if (date == m_scheduleDate)
        return;
    m_scheduleDate = date;
    emit editorChanged();
}

void ReviewBubbleModel::saveEdit()
{
    if (!m_deps.store)
        return;
    // Text and schedule change together or not at all.
    const auto result = m_deps.store->updateBodyAndScheduling(m_draft.id, m_editedBody,
        m_editedHasSchedule ? FieldChange<QString>(m_scheduleDate.toUTC().toString(Qt::ISODateWithMs))
                            : FieldChange<QString>(std::optional<QString>()),
        FieldChange<QString>(std::optional<QString>()), FieldChange<bool>(std::optional<bool>()),
        m_editedHasSchedule ? FieldChange<bool>(true) : FieldChange<bool>(std::optional<bool>()));
    if (!result) {
        setLastError(QStringLiteral("edit failed: ") + result.error->description());
        emit changed();
        return;
    }
    setDraft(*result.value);
    judgeDeliveryRecord();
    m_editing = false;
    m_lastError.reset();
    loadEditor();
    emit changed();
}

void ReviewBubbleModel::openAttachment(int index)
{
    const auto path = P::openableAttachmentPath(m_draft, index);
    if (!path || !m_deps.urlOpener)
        return;
    (void)m_deps.urlOpener->open(QUrl::fromLocalFile(*path));
}

void ReviewBubbleModel::showToast(const QString &text, const QString &tint, bool autoDismiss)
{
    cancelTimer(m_toastTask);
    m_toast = BubbleToast { text, tint };
    ++m_toastSerial;
    if (autoDismiss) {
        m_toastTask = m_deps.scheduler->schedule(P::kToastMs, this, [this] {
            m_toastTask = {};
            m_toast.reset();
            emit changed();
        });
    }
    emit changed();
}

void ReviewBubbleModel::clearToast()
{
    cancelTimer(m_toastTask);
    if (!m_toast)
        return;
    m_toast.reset();
    emit changed();
}

void ReviewBubbleModel::announce(const QString &text)
{
    m_announcement = text;
    emit announced();
}

void ReviewBubbleModel::announceReviewIssue()
{
    if (const auto issue = m_draft.attachmentReviewIssue())
        announce(QStringLiteral("Attachment cannot be approved. ") + *issue);
}

void ReviewBubbleModel::setLastError(std::optional<QString> error)
{
    const bool isNew = error && error != m_lastError;
    m_lastError = std::move(error);
    if (isNew)
        announce(*m_lastError);
    emit changed();
}

} // namespace zarvo
