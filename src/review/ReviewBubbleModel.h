#pragma once

#include "core/Scheduler.h"
#include "drafts/DraftDeliveryStanding.h"
#include "drafts/SendResult.h"
#include "models/Draft.h"
#include "preferences/LMRFeatureFlag.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace zarvo {

class DraftStore;
class FeatureFlagStore;
class Formatters;
class RelativeTimeTicker;
class ScheduleStatusSource;
class ThreadPriorityStore;
class UrlOpener;

// The review state of one staged draft: hold to send, Return twice, two accessibility
// activations, schedule approval, the inline editor, discard with undo and the toasts. It lives
// in the review host, not in a view, so a redraw, a delegate scrolled away or a republished list
// never drops a hold, an armed state, an open editor or a pending discard. Every timed step runs
// on the injected scheduler; a step that was cancelled never acts.
class ReviewBubbleModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString draftId READ draftId CONSTANT)
    Q_PROPERTY(bool present READ present NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool holding READ holding NOTIFY changed)
    Q_PROPERTY(bool armed READ armed NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool discardPending READ discardPending NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    Q_PROPERTY(QString toastText READ toastText NOTIFY changed)
    Q_PROPERTY(QString toastTint READ toastTint NOTIFY changed)
    Q_PROPERTY(int toastSerial READ toastSerial NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(int holdDurationMs READ holdDurationMs NOTIFY changed)
    Q_PROPERTY(QString bubbleText READ bubbleText NOTIFY changed)
    Q_PROPERTY(bool constrainWidth READ constrainWidth NOTIFY changed)
    Q_PROPERTY(bool whatsApp READ whatsApp NOTIFY changed)
    Q_PROPERTY(bool queued READ queued NOTIFY changed)
    Q_PROPERTY(bool focusable READ focusable NOTIFY changed)
    Q_PROPERTY(QString reviewIssue READ reviewIssue NOTIFY changed)
    // What the draft's delivery record says, from the moment the draft is shown: parts sent
    // before, a part whose delivery is unclear, or a record Zarvo did not write. Empty for an
    // ordinary draft and while a send of it runs.
    Q_PROPERTY(QString deliveryNotice READ deliveryNotice NOTIFY changed)
    // The record stops every send: the bubble takes no hold, no Return and no activation.
    Q_PROPERTY(bool deliveryBlocked READ deliveryBlocked NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString holdReasonLabel READ holdReasonLabel NOTIFY changed)
    Q_PROPERTY(QString stagedAtTooltip READ stagedAtTooltip NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
    Q_PROPERTY(QString accessibleDescription READ accessibleDescription NOTIFY changed)
    Q_PROPERTY(QString accessibleActionName READ accessibleActionName NOTIFY changed)
    Q_PROPERTY(QString remoteNote READ remoteNote NOTIFY changed)
    Q_PROPERTY(bool induced READ induced NOTIFY changed)
    Q_PROPERTY(QString replyAuthorLine READ replyAuthorLine NOTIFY changed)
    Q_PROPERTY(QString replyBody READ replyBody NOTIFY changed)
    Q_PROPERTY(QStringList attachmentLabels READ attachmentLabels NOTIFY changed)
    // One attachment reference per entry, in the form the attachment view draws.
    Q_PROPERTY(QVariantList attachmentRefs READ attachmentRefs NOTIFY changed)
    Q_PROPERTY(QString attachmentCaption READ attachmentCaption NOTIFY changed)
    Q_PROPERTY(QString attachmentGroupLabel READ attachmentGroupLabel NOTIFY changed)
    Q_PROPERTY(QString discardStripText READ discardStripText NOTIFY changed)
    Q_PROPERTY(QString undoAccessibleName READ undoAccessibleName NOTIFY changed)
    Q_PROPERTY(QString announcement READ announcement NOTIFY announced)
    Q_PROPERTY(QString editedBody READ editedBody WRITE setEditedBody NOTIFY editorChanged)
    Q_PROPERTY(bool editedHasSchedule READ editedHasSchedule WRITE setEditedHasSchedule NOTIFY editorChanged)
    Q_PROPERTY(QDateTime scheduleDate READ scheduleDate WRITE setScheduleDate NOTIFY editorChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY editorChanged)

public:
    using SendFunction = std::function<QFuture<SendResult>(const Draft &)>;
    struct Dependencies {
        DraftStore *store = nullptr;
        SendFunction send;
        Scheduler *scheduler = nullptr;
        ThreadPriorityStore *priorities = nullptr; // none: no priority is cleared
        FeatureFlagStore *featureFlags = nullptr; // none: every flag at its default (on)
        UrlOpener *urlOpener = nullptr; // none: attachments open nothing
        const Formatters *formatters = nullptr; // none: the shared formatters
        // Whether a schedule is approved and what holds it back; none: no schedule reads as
        // approved, and waiting for approval is the only reason shown.
        const ScheduleStatusSource *schedule = nullptr;
        // On each beat "Drafted 5 min. ago", the staged-time tooltip ("Today at 9:41 AM") and the
        // reasons that hold a schedule (quiet hours begin and end) are told again when their
        // words changed; none: they change only with the draft.
        RelativeTimeTicker *ticker = nullptr;
        bool reduceMotion = false;
    };

    ReviewBubbleModel(Dependencies deps, Draft draft, QObject *parent = nullptr);

    [[nodiscard]] QString draftId() const { return m_draft.id; }
    [[nodiscard]] const Draft &draft() const { return m_draft; }
    // The store's newer version of the draft; `present` false once the store no longer has it.
    // A version that must be reviewed again ends a running hold or an armed confirmation and
    // says so: they act only on the version shown when they began.
    void updateDraft(const std::optional<Draft> &draft);
    [[nodiscard]] bool present() const { return m_present; }
    // Whether a step is still under way (a send or a pending discard), so the host keeps it.
    // A send in flight or a discard still waiting out its undo window: the model must outlive its
    // draft's absence until then. A discard that has run leaves nothing to keep it for.
    [[nodiscard]] bool busy() const { return m_sending || (m_discardPending && m_discardTask.isValid()); }

    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] bool holding() const { return m_holding; }
    [[nodiscard]] bool armed() const { return m_armed; }
    [[nodiscard]] bool editing() const { return m_editing; }
    [[nodiscard]] bool discardPending() const { return m_discardPending; }
    [[nodiscard]] QString lastError() const { return m_lastError.value_or(QString()); }
    [[nodiscard]] QString toastText() const { return m_toast ? m_toast->text : QString(); }
    // A design token name: "accentTeal", "green" or "red".
    [[nodiscard]] QString toastTint() const { return m_toast ? m_toast->tint : QString(); }
    [[nodiscard]] int toastSerial() const { return m_toastSerial; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] int holdDurationMs() const;
    [[nodiscard]] QString bubbleText() const;
    [[nodiscard]] bool constrainWidth() const;
    [[nodiscard]] bool whatsApp() const { return m_draft.effectivePlatform() == Platform::WhatsApp; }
    [[nodiscard]] bool queued() const;
    // The user's approval of the schedule verifies for the draft as it stands.
    [[nodiscard]] bool scheduleApproved() const { return m_scheduleApproved; }
    [[nodiscard]] bool focusable() const;
    [[nodiscard]] QString reviewIssue() const { return m_draft.attachmentReviewIssue().value_or(QString()); }
    [[nodiscard]] const DraftDeliveryStanding &deliveryStanding() const { return m_standing; }
    [[nodiscard]] QString deliveryNotice() const { return m_sending ? QString() : m_standing.notice; }
    [[nodiscard]] bool deliveryBlocked() const { return m_standing.blocksSending(); }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString holdReasonLabel() const;
    [[nodiscard]] QString stagedAtTooltip() const;
    [[nodiscard]] QString accessibleName() const;
    [[nodiscard]] QString accessibleDescription() const;
    [[nodiscard]] QString accessibleActionName() const;
    [[nodiscard]] QString remoteNote() const;
    [[nodiscard]] bool induced() const { return m_draft.induced_by_unknown_contact == true; }
    [[nodiscard]] QString replyAuthorLine() const;
    [[nodiscard]] QString replyBody() const;
    [[nodiscard]] QStringList attachmentLabels() const;
    // Path, media type, name and size of each attachment; the path only for the draft's own
    // managed snapshot that may be opened, so no view reads a file the draft merely names.
    [[nodiscard]] QVariantList attachmentRefs() const;
    [[nodiscard]] QString attachmentCaption() const;
    [[nodiscard]] QString attachmentGroupLabel() const;
    [[nodiscard]] QString discardStripText() const;
    [[nodiscard]] QString undoAccessibleName() const;
    [[nodiscard]] QString announcement() const { return m_announcement; }
    // The word for the conversation a review was begun in, when the draft was readdressed
    // meanwhile and so left it: empty unless the conversation's keys (the draft thread key and
    // the handle key the conversation list matches drafts by) are those of the reviewed version.
    // The draft's new conversation shows its bubble without it.
    [[nodiscard]] QString movedNoticeFor(const QString &threadKey, const QString &handleKey) const;
    [[nodiscard]] bool hasMovedNotice() const { return m_movedNotice.has_value(); }

    [[nodiscard]] QString editedBody() const { return m_editedBody; }
    void setEditedBody(const QString &body);
    [[nodiscard]] bool editedHasSchedule() const { return m_editedHasSchedule; }
    void setEditedHasSchedule(bool on);
    [[nodiscard]] QDateTime scheduleDate() const { return m_scheduleDate; }
    void setScheduleDate(const QDateTime &date);
    [[nodiscard]] bool canSave() const;

    // The fill to draw now, in [0, 1].
    Q_INVOKABLE double displayedProgress() const;
    Q_INVOKABLE void beginHold();
    // Says the draft's attachment issue aloud, as its issue line comes into view.
    Q_INVOKABLE void announceReviewIssue();
    Q_INVOKABLE void cancelHold();
    // Return or Space; true when handled. The first press arms the bubble for 4 s; the second
    // acts, never sooner than the hold duration after the first (a quick second press is kept and
    // acts when that time is over, saying so meanwhile; Escape or a rewritten draft still stops it).
    Q_INVOKABLE bool handleConfirmKey();
    // Escape; true when it disarmed.
    Q_INVOKABLE bool handleEscape();
    // The accessibility action "Send" / "Approve".
    Q_INVOKABLE void activate();
    Q_INVOKABLE void disarm();
    // Sends or approves the draft as shown now.
    Q_INVOKABLE void performReviewAction(bool allowWhileHolding);
    // The Delete chip: the undo window while "draft-safety-states" is on, else at once.
    Q_INVOKABLE void deleteDraft();
    Q_INVOKABLE void beginDiscard();
    Q_INVOKABLE void undoDiscard();
    // The Edit chip: loads the editor, then opens or closes it.
    Q_INVOKABLE void toggleEditing();
    Q_INVOKABLE void loadEditor();
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void saveEdit();
    Q_INVOKABLE void openAttachment(int index);

signals:
    void changed();
    void editorChanged();
    void announced();
    // The moved notice came or went.
    void movedNoticeChanged();
    // After a successful send, once the store recorded it.
    void sent();
    // A send or a discard has ended: the host may let go of a model whose draft is gone.
    void settled();

private:
    struct BubbleToast {
        QString text;
        QString tint;
    };
    [[nodiscard]] bool flagOn(LMRFeatureFlag flag) const;
    [[nodiscard]] const Formatters &formatters() const;
    // The draft shown from now on, with its schedule approval checked once.
    void setDraft(Draft draft);
    [[nodiscard]] bool isScheduleApproved(const Draft &draft) const;
    // Sends or approves `seen`, the version the user reviewed, unless the draft changed since.
    void act(const Draft &seen, bool allowWhileHolding);
    // Whether `fresh` outdates the version a running hold or an armed confirmation began on.
    [[nodiscard]] bool outdatesReview(const Draft &fresh) const;
    // Ends the review; `reviewed` is the version it began on when the draft left that version's
    // conversation, whose notice then stays there instead of the error line.
    void askForReviewAgain(const std::optional<Draft> &reviewed = std::nullopt, const Draft *fresh = nullptr);
    [[nodiscard]] std::optional<Draft> reviewedVersion() const;
    void setMovedNotice(std::optional<std::pair<QString, QString>> keys, const QString &text = {});
    void send(const Draft &reviewed);
    void finishSend(const SendResult &result, const Draft &sentDraft);
    void approveSchedule(const Draft &reviewed);
    void showToast(const QString &text, const QString &tint, bool autoDismiss);
    void clearToast();
    void announce(const QString &text);
    void setLastError(std::optional<QString> error);
    void cancelTimer(TimerId &id);
    // Judges the delivery record of the draft as it now is.
    void judgeDeliveryRecord();

    Dependencies m_deps;
    Draft m_draft;
    bool m_scheduleApproved = false;
    DraftDeliveryStanding m_standing;
    bool m_present = true;
    bool m_sending = false;
    std::optional<QString> m_lastError;
    bool m_holding = false;
    double m_progress = 0;
    std::optional<qint64> m_holdStartedAtMs;
    TimerId m_fireTask;
    // The version on screen when the running hold began, and when the bubble was armed.
    std::optional<Draft> m_heldVersion;
    std::optional<Draft> m_armedVersion;
    bool m_editing = false;
    QString m_editedBody;
    bool m_editedHasSchedule = false;
    QDateTime m_scheduleDate;
    std::optional<BubbleToast> m_toast;
    int m_toastSerial = 0;
    TimerId m_toastTask;
    bool m_discardPending = false;
    TimerId m_discardTask;
    bool m_armed = false;
    std::optional<qint64> m_armedAtMs;
    TimerId m_disarmTask;
    // A second Return that came before the hold duration had passed since the first: it acts
    // once that duration is over, unless disarmed first.
    TimerId m_confirmTask;
    QString m_announcement;
    struct MovedNotice {
        QString threadKey;
        QString handleKey;
        QString text;
    };
    std::optional<MovedNotice> m_movedNotice;
};

} // namespace zarvo
