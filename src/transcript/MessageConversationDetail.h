#pragma once

#include "drafts/ComposerAutosavePolicy.h"

#include "conversations/MessageConversation.h"
#include "conversations/MessageSendTarget.h"
#include "conversations/OptimisticDirectMessage.h"
#include "core/Scheduler.h"
#include "drafts/SendResult.h"
#include "models/ContextMessage.h"
#include "models/Draft.h"
#include "models/DraftList.h"
#include "services/ContactAvatarStore.h"
#include "transcript/ComposerDropPolicy.h"
#include "transcript/TranscriptMessageRows.h"
#include "transcript/TranscriptRowModel.h"
#include "transcript/TranscriptScrollPolicy.h"
#include "viewstate/ConversationDataLoaders.h"
#include "viewstate/ThreadMessageCacheEntry.h"
#include "viewstate/WorkPersonalFilter.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace zarvo {

class Defaults;
class DraftStore;
class MessagesViewState;
class ThreadPriorityStore;
class WorkPersonalStore;

// What the transcript of a conversation works with. Pointers may be null where said.
struct TranscriptServices {
    // Blocking read of a conversation's page; run only through `runner`.
    std::function<std::optional<TranscriptContextPage>(
        const RecentComposeThread &thread, int limit, std::optional<qint64> before)>
        loadContext;
    // Runs a job off the main thread; the application's pool when unset.
    BackgroundRunner runner;
    std::function<QFuture<SendResult>(const MessageSendTarget &, const QString &body)> sendText;
    std::function<QFuture<SendResult>(const MessageSendTarget &, const QString &filePath)> sendAttachment;
    // Sends a WhatsApp reaction and answers on the context's thread: ok, or the user sentence.
    struct ReactionAnswer {
        bool ok = false;
        std::optional<QString> error;
    };
    std::function<void(const QString &threadJID, const QString &messageID, const QString &emoji,
        QObject *context, std::function<void(ReactionAnswer)> done)>
        sendWhatsAppReaction;
    std::function<bool()> whatsappEnabled;
    // Link previews play inside bubbles; off when unset.
    std::function<bool()> embeddedMediaPreviews;
    std::function<bool(const QString &flagKey)> flagOn;
    // Whether iMessage reactions can be sent by driving Messages on this desktop; no when unset.
    std::function<bool()> iMessageTapbacksAvailable;
    // Sends an iMessage reaction by driving Messages and answers on the context's thread: none,
    // or the sentence of what failed. Unset: every reaction fails as unavailable here.
    std::function<void(const MessageSendTarget &target, const ContextMessage &message, const QString &emoji,
        QObject *context, std::function<void(std::optional<QString> error)> done)>
        sendIMessageReaction;
    ContactAvatarStore *avatars = nullptr; // null: no contact photo is shown
    DraftStore *drafts = nullptr;
    MessagesViewState *viewState = nullptr; // null: nothing is cached
    WorkPersonalStore *workPersonal = nullptr; // null: every message is visible
    ThreadPriorityStore *priorities = nullptr; // null: nothing to clear
    Defaults *defaults = nullptr; // null: the reaction explanation is never remembered
    Scheduler *scheduler = nullptr; // required
    QObject *reviewHost = nullptr; // the staged-draft review bubbles' host; may be null
    // Where dropped images are written; empty: ComposerDropPolicy::defaultDropsFolder().
    QString dropsFolder;
};

// The transcript and inline composer of one open conversation: loads and pages its messages,
// sends typed text directly with an optimistic bubble, stages drafts, keeps the composer's
// unsent text as an autosave draft, reacts to messages and takes dropped attachments. All state
// and decisions live here; views draw `rows` and call the invokables. Main thread.
class MessageConversationDetail : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString conversationID READ conversationID NOTIFY conversationChanged)
    Q_PROPERTY(QString title READ title NOTIFY conversationChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY conversationChanged)
    Q_PROPERTY(bool isWhatsApp READ isWhatsApp NOTIFY conversationChanged)
    Q_PROPERTY(bool allowsDrafting READ allowsDrafting NOTIFY conversationChanged)
    Q_PROPERTY(QObject *rows READ rowModel CONSTANT)
    Q_PROPERTY(QString loadPhase READ loadPhaseText NOTIFY stateChanged)
    Q_PROPERTY(bool isLoadingOlderMessages READ isLoadingOlderMessages NOTIFY stateChanged)
    Q_PROPERTY(bool showsHistoryLoader READ showsHistoryLoader NOTIFY stateChanged)
    Q_PROPERTY(QString composeBody READ composeBody WRITE setComposeBody NOTIFY composerChanged)
    Q_PROPERTY(
        QString composeAttachment READ composeAttachment WRITE setComposeAttachment NOTIFY composerChanged)
    Q_PROPERTY(QString composeError READ composeErrorText NOTIFY composerChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY composerChanged)
    Q_PROPERTY(bool bodyViewIsEmpty READ bodyViewIsEmpty NOTIFY composerChanged)
    Q_PROPERTY(QObject *reviewHost READ reviewHost CONSTANT)
    Q_PROPERTY(QString lastRowID READ lastRowID NOTIFY stateChanged)
    Q_PROPERTY(QString platformName READ platformName NOTIFY conversationChanged)
    Q_PROPERTY(QString conversationHandle READ conversationHandle NOTIFY conversationChanged)
    // The contact's photo for the header avatar (never for groups); a null image while none.
    Q_PROPERTY(QImage conversationPhoto READ conversationPhoto NOTIFY conversationPhotoChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY conversationChanged)
    Q_PROPERTY(bool embeddedMediaPreviews READ embeddedMediaPreviews NOTIFY conversationChanged)
    // The composer's schedule row and the time it offers ("Send after").
    Q_PROPERTY(bool showingScheduleControls READ showingScheduleControls WRITE setShowingScheduleControls NOTIFY
            composerChanged)
    Q_PROPERTY(QDateTime scheduleDate READ scheduleDate WRITE setScheduleDate NOTIFY composerChanged)
    // The custom-emoji reaction alert: shown, its text, and whether a message waits for it.
    Q_PROPERTY(bool showingCustomReaction READ showingCustomReaction NOTIFY customReactionChanged)
    Q_PROPERTY(QString customReactionText READ customReactionText WRITE setCustomReactionText NOTIFY
            customReactionChanged)

public:
    enum class LoadPhase { Idle, Loading, Reconnecting };
    static constexpr int kNewestPage = 60;
    static constexpr int kOlderPage = 120;
    static constexpr int kReconcilePage = 160;
    static constexpr qint64 kWhatsAppRetryMs = 700;
    static constexpr int kWhatsAppRetries = 3;
    static constexpr const char *kConversationChanged = "Conversation changed. Try again.";
    static constexpr const char *kStagedSource = "Zarvo UI";
    static constexpr const char *kAutosaveSource = ComposerAutosavePolicy::kSource;
    static constexpr const char *kSnapFixFlag = "transcript-snap-fix";
    static constexpr const char *kReactionExplainedKey = "messages.iMessageReactionUnavailableExplained";
    // The offered schedule time is this long after the composer starts afresh.
    static constexpr qint64 kScheduleLeadSecs = 3600;
    static constexpr qreal kMinInputHeight = 20;
    static constexpr qreal kMaxInputHeight = 96;

    MessageConversationDetail(const MessageConversation &conversation, WorkPersonalFilter filter,
        TranscriptServices services, QObject *parent = nullptr);
    ~MessageConversationDetail() override;

    // A newer value of the shown conversation (or another one shown in the same view).
    void updateConversation(const MessageConversation &conversation);
    [[nodiscard]] const MessageConversation &conversation() const { return m_conversation; }

    // The view appeared / disappears (loads and restores / autosaves).
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

    // Loading and paging.
    Q_INVOKABLE void loadMessages(int retryCount = 0, bool bypassCache = false);
    void adoptWarmCacheIfUseful();
    Q_INVOKABLE void loadOlderMessages();
    // The first snap to the bottom has settled; the history loader may show from now on.
    Q_INVOKABLE void markInitialBottomSnapCompleted();
    // The paging cursor of a message rebuilt from its date; none when it has no readable date
    // or the value does not fit.
    [[nodiscard]] static std::optional<qint64> paginationCursor(
        const ContextMessage &message, Platform platform);

    // Sending, staging and autosave.
    Q_INVOKABLE void send();
    Q_INVOKABLE void stageDraft();
    Q_INVOKABLE void scheduleDraft(const QDateTime &when);
    // The schedule row's button: stages the typed text for `scheduleDate`.
    Q_INVOKABLE void scheduleTypedMessage() { scheduleDraft(m_scheduleDate); }
    // The actions menu's "Schedule" entry.
    Q_INVOKABLE void toggleScheduleControls() { setShowingScheduleControls(!m_showingScheduleControls); }
    [[nodiscard]] bool showingScheduleControls() const { return m_showingScheduleControls; }
    void setShowingScheduleControls(bool showing);
    [[nodiscard]] QDateTime scheduleDate() const { return m_scheduleDate; }
    void setScheduleDate(const QDateTime &when);
    // The editor's height for its laid-out text: rounded up to a whole point and kept between 20
    // and 96 (longer text scrolls); `shown` is kept while the change is half a point or less.
    [[nodiscard]] static qreal inputHeight(qreal shown, qreal laidOutHeight);
    Q_INVOKABLE qreal measuredInputHeight(qreal shown, qreal laidOutHeight) const
    {
        return inputHeight(shown, laidOutHeight);
    }
    [[nodiscard]] std::optional<Draft> composerAutosaveDraft() const;
    void restoreComposerDraft();
    void saveComposerDraft(
        const MessageConversation &owner, const QString &body, const QList<ContextMessage> &contextMessages);
    void resetInlineComposer();
    // Fails ("Conversation changed. Try again.") when the target is not the shown conversation.
    [[nodiscard]] std::optional<QString> validateCurrentTarget(const MessageSendTarget &target) const;

    // Reactions: the menu of one row (maps with id, title, emoji, icon, enabled, separator) and
    // the action of one of its items.
    Q_INVOKABLE QVariantList reactionMenu(const QString &rowID) const;
    Q_INVOKABLE void triggerReaction(const QString &rowID, const QString &itemID);
    // The custom-emoji alert: "React" sends the trimmed text for the waiting message (nothing
    // when either is missing), "Cancel" forgets both. Either way the alert closes.
    [[nodiscard]] bool showingCustomReaction() const { return m_showingCustomReaction; }
    [[nodiscard]] QString customReactionText() const { return m_customReactionText; }
    void setCustomReactionText(const QString &text);
    Q_INVOKABLE void confirmCustomReaction();
    Q_INVOKABLE void cancelCustomReaction();

    // Drops: file paths (local files) and image bytes, in drop order; the first usable one
    // becomes the attachment.
    Q_INVOKABLE void dropFiles(const QStringList &urls);
    // A drag's addresses and data types: whether it is taken (a local file or an image), and
    // which image type to read from it ("" for none).
    Q_INVOKABLE bool acceptsDrop(const QStringList &urls, const QStringList &mimeTypes) const;
    Q_INVOKABLE QString dropImageType(const QStringList &mimeTypes) const;
    // A drop: its addresses and the bytes of its image type (empty when it has none).
    Q_INVOKABLE void dropItems(const QStringList &urls, const QByteArray &imageData);
    // The open panel's choice: a local file replaces the attachment; anything else is ignored.
    Q_INVOKABLE void attachPickedFile(const QUrl &url);
    // The open panel could not be shown: the composer says why, the attachment stays as it was.
    Q_INVOKABLE void reportAttachProblem(const QString &sentence);
    void dropPayloads(const QList<DropPayload> &payloads);

    // The view's scroll position: the bottom marker is on screen.
    Q_INVOKABLE void setNearBottom(bool nearBottom);

    [[nodiscard]] const QList<ContextMessage> &messages() const { return m_messages; }
    [[nodiscard]] QList<ContextMessage> visibleMessages() const;
    [[nodiscard]] DraftList inlineDrafts() const;
    [[nodiscard]] const QList<OptimisticDirectMessage> &optimisticMessages() const { return m_optimistic; }
    [[nodiscard]] bool hasLoadedAllAvailableHistory() const { return m_hasLoadedAll; }
    [[nodiscard]] LoadPhase loadPhase() const { return m_phase; }
    [[nodiscard]] const std::optional<QString> &composeError() const { return m_composeError; }
    [[nodiscard]] const std::optional<QString> &pendingRestoreAnchorID() const
    {
        return m_scroll.pendingRestoreAnchorID;
    }
    [[nodiscard]] const TranscriptScrollState &scrollState() const { return m_scroll; }
    // The transcript's scroll view appeared: the first snap to the bottom.
    Q_INVOKABLE void scrollViewAppeared();
    [[nodiscard]] QString bottomMarkerID() const;

    [[nodiscard]] QString conversationID() const { return m_conversation.recent.id; }
    [[nodiscard]] QString title() const { return m_conversation.recent.title; }
    [[nodiscard]] QString subtitle() const { return m_conversation.recent.subtitle; }
    [[nodiscard]] QString platformName() const
    {
        return isWhatsApp() ? QStringLiteral("whatsapp") : QStringLiteral("imessage");
    }
    [[nodiscard]] QString conversationHandle() const { return m_conversation.recent.handle; }
    [[nodiscard]] QImage conversationPhoto() const;
    [[nodiscard]] bool isGroup() const { return m_conversation.recent.isGroupConversation(); }
    [[nodiscard]] bool embeddedMediaPreviews() const
    {
        return m_services.embeddedMediaPreviews && m_services.embeddedMediaPreviews();
    }
    [[nodiscard]] bool isWhatsApp() const { return m_conversation.recent.platform == Platform::WhatsApp; }
    [[nodiscard]] bool allowsDrafting() const;
    [[nodiscard]] QObject *rowModel() { return &m_rows; }
    [[nodiscard]] QString loadPhaseText() const;
    [[nodiscard]] bool isLoadingOlderMessages() const { return m_loadingOlder; }
    [[nodiscard]] bool showsHistoryLoader() const;
    [[nodiscard]] QString composeBody() const { return m_composeBody; }
    void setComposeBody(const QString &body);
    [[nodiscard]] QString composeAttachment() const { return m_composeAttachment.value_or(QString()); }
    void setComposeAttachment(const QString &path);
    [[nodiscard]] QString composeErrorText() const { return m_composeError.value_or(QString()); }
    [[nodiscard]] bool isSending() const { return m_isSending; }
    [[nodiscard]] bool bodyViewIsEmpty() const;
    [[nodiscard]] QObject *reviewHost() const { return m_services.reviewHost; }
    [[nodiscard]] QString lastRowID() const;

signals:
    void conversationChanged();
    void conversationPhotoChanged();
    void stateChanged();
    void composerChanged();
    // The view scrolls on its next turn: `kind` "lastRow" (the row `rowID` to the bottom),
    // "bottom" (the bottom marker `rowID` to the bottom) or "anchor" (the row `rowID` to the top,
    // never animated).
    void scrollRequested(const QString &kind, const QString &rowID, bool animated);
    // The rows of an older page are about to come in above the loaded ones.
    void olderRowsArriving();
    // The explanation of unavailable iMessage reactions is to be shown.
    void reactionUnavailableExplained();
    void customReactionChanged();

private slots:
    // The review host's notices for drafts readdressed during a review here came or went.
    void reviewNoticesChanged();

private:
    // Runs `work` off the main thread and hands its result to `done` here, unless this is gone.
    template <typename Result>
    void runInBackground(std::function<Result()> work, std::function<void(Result)> done);
    void runLoad(int limit, std::optional<qint64> before,
        std::function<void(std::optional<TranscriptContextPage>)> done);
    void applyNewestPage(
        const QList<ContextMessage> &messages, bool hasLoadedAll, std::optional<qint64> cursor);
    void setMessages(const QList<ContextMessage> &messages, bool hasLoadedAll, std::optional<qint64> cursor);
    void reportLoaded();
    [[nodiscard]] std::optional<ThreadMessageCacheEntry> cachedMessages() const;
    [[nodiscard]] QStringList cachedStableIDs() const;
    void sendText(const MessageSendTarget &target, const QString &body);
    void pollReconciliation(const MessageSendTarget &target, const QString &optimisticID, int attempt);
    void markOptimistic(
        const QString &id, OptimisticDirectMessageState state, const std::optional<QString> &error);
    void stage(const std::optional<QDateTime> &scheduledAt);
    [[nodiscard]] QString createDraft(const MessageSendTarget &target, const QString &body,
        const std::optional<QDateTime> &scheduledAt, const QString &source,
        const QList<ContextMessage> &context, std::optional<Draft> &created);
    void sendWhatsAppReaction(const ContextMessage &message, const QString &emoji);
    void sendIMessageReaction(const ContextMessage &message, const QString &emoji);
    [[nodiscard]] QDateTime freshScheduleDate() const;
    void setComposeError(const std::optional<QString> &error);
    void rebuildRows();
    [[nodiscard]] static QStringList renderKeyOf(const QList<TranscriptRow> &rows);
    [[nodiscard]] bool snapRules() const;
    void runScrollRule(TranscriptScrollEvent event, bool snap);
    [[nodiscard]] const ContextMessage *messageForRow(const QString &rowID) const;
    [[nodiscard]] QList<ContextMessage> contextForDraft() const;

    MessageConversation m_conversation;
    WorkPersonalFilter m_filter;
    TranscriptServices m_services;
    TranscriptRowModel m_rows;
    TranscriptMessageRows m_messageRows; // the message rows of the last build, reused by the next

    QList<ContextMessage> m_messages;
    quint64 m_messagesGeneration = 0; // counts the changes of m_messages
    QStringList m_cachedIDs; // the stable ids of the cache entry last seen
    quint64 m_loadToken = 0;
    bool m_loadingOlder = false;
    bool m_hasLoadedAll = false;
    std::optional<qint64> m_olderCursor; // the stored cursor of the oldest row read
    LoadPhase m_phase = LoadPhase::Idle;
    TranscriptScrollState m_scroll;
    QStringList m_renderKey; // what the rows show, one entry a row
    QString m_bottomRowKey;
    QString m_composeBody;
    std::optional<QString> m_composeAttachment;
    std::optional<QString> m_composeError;
    bool m_isSending = false;
    bool m_showingScheduleControls = false;
    QDateTime m_scheduleDate;
    bool m_showingCustomReaction = false;
    std::optional<ContextMessage> m_customReactionMessage; // the message the custom emoji is for
    QString m_customReactionText;
    std::optional<MessageConversation> m_autosaveOwner;
    QList<OptimisticDirectMessage> m_optimistic;
    QSet<QString> m_claimedMessageIDs;
    bool m_appeared = false;
};

} // namespace zarvo
