#pragma once

#include "core/Clock.h"
#include "drafts/AppleScriptSender.h"
#include "drafts/DeliveryRecordAuthenticator.h"
#include "drafts/DeliveryRecordLedger.h"
#include "drafts/DraftDeliveryStanding.h"
#include "drafts/IMessageAttachmentSpool.h"
#include "drafts/IMessageDraftPart.h"
#include "drafts/SendLock.h"
#include "drafts/SendResult.h"
#include "imessage/IDSVerdict.h"
#include "imessage/IMessageResolvedChat.h"
#include "imessage/IMessageResolvedGroup.h"
#include "models/Draft.h"
#include "models/DraftDeliveryProgress.h"
#include "models/Platform.h"
#include "whatsapp/WhatsAppRPCClient.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class QThreadPool;

namespace zarvo {

class AnalyticsClient;
class ApprovalAuthenticator;
class ProcessInspector;

// The only road by which a staged draft the user reviewed leaves the application.
//
// send() runs a fixed sequence of checks; the first that fails ends the send with a sentence for
// the user and nothing is sent:
//   1. the id is safe as a file name;            2. the send gate lets this platform through;
//   3. the reviewed draft may be sent from here; 4. the draft's lock file is taken;
//   5. the attachments are within their limits;  6. the draft file still reads as a draft;
// then, for WhatsApp, the fresh copy may be sent from here; for iMessage, the fresh copy has the
// reviewed payload digest, may be sent from here and has no part whose delivery is unclear.
// Besides those, a draft whose file already records it as sent, one with nothing to send (a blank
// text and no attachments), and an iMessage text holding a NUL character (Messages cannot send
// it) are refused.
//
// Only then does the fresh iMessage draft go out part by part, or the reviewed WhatsApp draft go to
// the companion service with its own payload digest. Afterwards a failure is logged, the outcome
// counted for analytics, a success announced through the after-send broadcaster, and the lock
// released. Refusals write no failure line, count nothing and announce nothing.
//
// An iMessage send keeps a write-ahead record in the draft file: before each part goes out the
// file names it as the part whose delivery would be unclear; after it went out the file counts it
// and clears the name. A name that survives a failure or a crash makes every later send refuse
// the draft, so nothing is ever sent twice. Every write is a whole-file atomic replacement of the
// file's JSON object, made under the draft's lock, which keeps every other key as it was. Each
// record carries the application's tag for the draft's id and payload digest, so after a restart
// a send goes on with exactly the parts its own record shows as not sent; a record someone else
// wrote that claims anything is refused, and so is any record other than the one this run wrote
// last for that version. Every write, the sent time included, lands only on the version being
// sent: a file replaced meanwhile is left as its writer left it.
//
// While a send holds the lock it refreshes it before every part and on a ticker, so a long send
// never looks stale to another taker.
//
// send() blocks its thread and never throws; it is safe on any thread that may block (a worker
// thread; on the main thread it spins a nested event loop while osascript runs). sendAsync() runs
// it on a thread pool. The sender must outlive the sends it started.
class DraftSender {
public:
    static constexpr qint64 kDefaultLockRefreshIntervalMs = 15000;

    // Everything the sender works with. Members left empty take the default named beside them.
    struct Environment {
        // The storage home; AppStoragePaths::storageRoot() (read at every send) when unset.
        std::optional<QString> home;
        // The send gate, read in two short steps: whether the platform is blocked (all platforms
        // or this one), then the reason. Unset: nothing is blocked.
        std::function<bool(Platform)> isSendBlocked;
        std::function<std::optional<QString>()> sendBlockedReason;
        // This computer's device id; DeviceIdentity::localDeviceID() when unset.
        std::function<std::optional<QString>()> localDeviceID;
        // The lock files: lockDir defaults to <home>/.orrin-mcp/locks, the clock to `clock`, and
        // the liveness probe to the /proc inspector.
        SendLock::Environment lock;
        // osascript and its watchdog.
        AppleScriptSender::Options appleScript;
        // How the companion WhatsApp service is reached.
        WhatsAppRPCClient::CallOptions whatsApp;
        // Where attachment snapshots are prepared from; its home defaults to `home`.
        IMessageAttachmentSpool::Environment spool;
        // The time written into draft files and the failure log, and the measure of durations;
        // the system clock when unset. Must be safe to read from several threads.
        const Clock *clock = nullptr;
        // Told after every successful send, on the sending thread, with didSendUserInfo().
        std::function<void(const QVariantMap &)> didSend;
        // Told after each delivery record the send wrote into a draft file (before and after every
        // part), on the sending thread, with the draft's id.
        std::function<void(const QString &draftId)> deliveryRecordWritten;
        // Counts every send that got past the checks ("draft_sent" with its transport, result and
        // how much the user edited the text); AnalyticsClient::shared() when unset.
        AnalyticsClient *analytics = nullptr;
        // The chat.db lookups and the reachability probe. Unset: IMessageGroupResolver and
        // IMessageDirectChatResolver over <home>/Library/Messages/chat.db, and IDSCapability with
        // its 2-second timeout. Called on the sending thread.
        std::function<std::optional<IMessageResolvedGroup>(const QStringList &participantHandles)>
            resolveExactGroup;
        std::function<std::optional<IMessageResolvedChat>(const QString &handle)> resolveDirectChat;
        std::function<IDSVerdict(const QString &handle)> reachability;
        // How often the held lock is refreshed while a send runs, besides before every part.
        qint64 lockRefreshIntervalMs = kDefaultLockRefreshIntervalMs;
        // The pool of sendAsync(); the application's pool when unset.
        QThreadPool *pool = nullptr;
        // The delivery records written in this run; DeliveryRecordLedger::shared() when unset.
        DeliveryRecordLedger *deliveryRecords = nullptr;
        // Holds the device secret the delivery records are tagged with. Unset: records carry no
        // tag and are believed only as this run wrote them. Must outlive the sender.
        const ApprovalAuthenticator *approvals = nullptr;
    };

    // --- Refusal sentences. ---
    static constexpr const char *kInvalidIdentifier
        = "This draft has an invalid identifier and cannot be sent.";
    static constexpr const char *kSendingDisabled = "Sending is disabled.";
    static constexpr const char *kAlreadyInProgress = "A send for this draft is already in progress.";
    static constexpr const char *kNoLongerAvailable = "The staged draft is no longer available.";
    static constexpr const char *kChangedAfterReview
        = "This draft changed after you reviewed it. Review the updated draft before sending.";
    static constexpr const char *kAlreadySent
        = "This draft was already sent. Check the conversation before staging it again.";
    static constexpr const char *kDeliveryRecordNotOurs = DraftDeliveryStanding::kNotOurs;
    static constexpr const char *kDeliveryRecordDoesNotFit = DraftDeliveryStanding::kDoesNotFit;
    static constexpr const char *kNothingToSend
        = "This draft has no message text or attachments, so there is nothing to send.";
    static constexpr const char *kTextHoldsNul
        = "This draft's text holds a character Messages can't send. Re-stage it before sending.";
    static constexpr const char *kGroupNeedsThreadForAttachment
        = "Messages needs an existing group thread before Zarvo can send an attachment. Send one message "
          "to this group in Messages, then review the draft again.";
    static constexpr const char *kGroupTargetUnresolved
        = "Can't send: this group draft's target was not "
          "resolved. Stage a new ask from the Babysitter feature.";
    static constexpr const char *kWhatsAppNotOk = "daemon returned ok=false";

    DraftSender();
    explicit DraftSender(Environment environment);
    ~DraftSender();
    DraftSender(const DraftSender &) = delete;
    DraftSender &operator=(const DraftSender &) = delete;

    // Sends the draft as the user reviewed it. Blocks; never throws.
    [[nodiscard]] SendResult send(const Draft &reviewed) const;
    // The same on the sender's thread pool.
    [[nodiscard]] QFuture<SendResult> sendAsync(const Draft &reviewed) const;

    // --- Shared rules. ---

    // 1 to 128 UTF-8 bytes of ASCII letters, digits, "_" and "-" (the draft store's rule).
    [[nodiscard]] static bool isSafeDraftID(const QString &id);
    // <home>/.orrin-mcp/drafts/<id>.json and <home>/.pelta-mcp/drafts/<id>.json, the storage root
    // standing for <home> when none is given. The id is not checked: test it with isSafeDraftID
    // first and never build a path from an id that fails.
    [[nodiscard]] static QString iMessageDraftURL(
        const QString &draftId, const std::optional<QString> &home = std::nullopt);
    [[nodiscard]] static QString whatsAppDraftURL(
        const QString &draftId, const std::optional<QString> &home = std::nullopt);

    // The user information of the after-send notice: "platform" ("imessage" or "whatsapp"),
    // "handle", and "threadID" only when there is one.
    [[nodiscard]] static QVariantMap didSendUserInfo(
        Platform platform, std::optional<qint64> threadID, const QString &handle);

    // "group" for a group draft or a group handle, "direct" otherwise.
    [[nodiscard]] static QString failureRoute(const Draft &draft);

    // --- The iMessage draft file. Each write replaces the whole file atomically. ---

    // How a write into the file of the version being sent ended: written (or nothing to change),
    // not written because the file now holds another version or is gone, or failed.
    enum class RecordWrite { Written, Replaced, Failed };

    // Reads the draft file's JSON object, lets `change` edit it, and writes it back when the change
    // says it changed something. False when the id is unsafe or reading, parsing or writing failed.
    static bool mutateIMessageDraftJSON(const QString &draftId,
        const std::function<bool(nlohmann::ordered_json &)> &change,
        const std::optional<QString> &home = std::nullopt);
    // The same for one version of the draft: with a payload digest given, nothing is written
    // unless the file still decodes as that draft with that digest (Replaced otherwise).
    static RecordWrite mutateIMessageDraftVersion(const QString &draftId,
        const std::optional<QString> &payloadDigest,
        const std::function<bool(nlohmann::ordered_json &)> &change,
        const std::optional<QString> &home = std::nullopt);
    // Writes "delivery_progress".
    static bool persistIMessageDeliveryProgress(const QString &draftId, const DraftDeliveryProgress &progress,
        const std::optional<QString> &home = std::nullopt);
    // Writes "sent_at" (the time, ISO-8601 UTC with milliseconds) and "send_service", unless the
    // file already holds a non-empty "sent_at", or, with a payload digest given, the file no longer
    // holds the version with that digest (the version that was sent).
    static bool persistIMessageSentAt(const QString &draftId, const QString &service, const QDateTime &now,
        const std::optional<QString> &home = std::nullopt,
        const std::optional<QString> &payloadDigest = std::nullopt);

private:
    class HeldLock;
    struct Addressing;

    [[nodiscard]] QString home() const;
    [[nodiscard]] QString chatDatabasePath() const;
    [[nodiscard]] const Clock &clock() const;
    [[nodiscard]] SendLock::Environment lockEnvironment() const;
    [[nodiscard]] std::optional<QString> gateRefusal(Platform platform) const;
    [[nodiscard]] std::optional<QString> localDeviceID() const;

    [[nodiscard]] SendResult sendChecked(const Draft &reviewed) const;
    [[nodiscard]] SendResult sendWhatsApp(const Draft &reviewed) const;
    [[nodiscard]] SendResult sendIMessageDraft(const Draft &fresh, HeldLock &lock) const;
    [[nodiscard]] SendResult sendIMessageGroup(const Draft &fresh, HeldLock &lock) const;
    [[nodiscard]] SendResult runParts(const Draft &fresh, const Addressing &addressing, HeldLock &lock) const;
    [[nodiscard]] SendResult sendIMessageDirect(const QString &address, const QString &text) const;
    [[nodiscard]] std::optional<IMessageResolvedChat> addressableDirectChat(const QString &handle) const;
    // Names the part as in flight before it goes out; the sentence that stops the send when that
    // cannot be written (the file was replaced or gone, or the write failed).
    [[nodiscard]] std::optional<QString> markInFlight(
        const Draft &sending, const DraftDeliveryProgress &progress, const IMessageDraftPart &part) const;
    // How far the record of the fresh copy read from `path` can be believed.
    [[nodiscard]] DeliveryRecordTrust recordTrust(const Draft &fresh, const QString &path) const;
    // Writes the record, with its tag, into the file of the version being sent, and remembers it
    // as this run's.
    [[nodiscard]] RecordWrite writeProgress(
        const Draft &sending, const DraftDeliveryProgress &progress) const;
    [[nodiscard]] std::optional<QString> resolvedGroupGuid(const IMessageGroupDraftTarget &group) const;
    void recordOutcome(const Draft &reviewed, const SendResult &result) const;

    Environment m_env;
    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<ProcessInspector> m_ownProcesses;
    AppleScriptSender m_appleScript;
    DeliveryRecordLedger &m_deliveryRecords;
    std::optional<DeliveryRecordAuthenticator> m_recordTags;
};

} // namespace zarvo
