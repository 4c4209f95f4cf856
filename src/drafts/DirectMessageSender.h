#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "drafts/AppleScriptSender.h"
#include "drafts/SendLock.h"
#include "drafts/SendResult.h"
#include "imessage/IMessageDeliveryConfirmer.h"
#include "models/Platform.h"
#include "whatsapp/WhatsAppRPCClient.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace zarvo {

class AnalyticsClient;
class ProcessInspector;
struct MessageSendTarget;

// Sends what the user types, or one file the user drops, from a conversation's composer:
// straight to the conversation, without a draft file and without a review step. A direct send
// still passes the send gate and holds a send lock of its own (a fresh id per send, so direct
// sends never wait for one another), and uses the same roads as staged drafts: AppleScript
// through osascript for iMessage, the companion service for WhatsApp.
//
// Refusals (an empty text, a text Messages cannot carry, the gate, a lock not taken, and for
// files a non-iMessage target or a missing file) return at once and leave no trace. Any other
// send leaves: a line in the send audit log for every successful iMessage send, a send-failure
// line for every failed text send, one analytics event, and the after-send notice on success.
//
// After a successful iMessage text the delivery check reads the Messages database up to six
// times, 500 ms apart, on the scheduler's thread; when Messages marked the message with an
// error (a send that bounced silently) it writes one send-failure line with the route
// "silent-bounce".
//
// Construct and destroy on the scheduler's thread (the main thread). sendDirect() and
// sendDirectAttachment() block their thread and never throw; they are safe on worker threads
// (on the main thread they spin a nested event loop while osascript runs). The async forms run
// them on the pool. The sender must outlive the sends it started; delivery checks still pending
// when it goes away are dropped.
class DirectMessageSender : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kEmptyMessage = "Message is empty.";
    static constexpr const char *kSendingDisabled = "Sending is disabled.";
    static constexpr const char *kSendInProgress = "A send is already in progress.";
    static constexpr const char *kAttachmentsIMessageOnly = "Attachments are iMessage-only for now.";
    static constexpr const char *kFileGone = "That file is no longer there.";
    // Messages cannot send a NUL character: a text holding one is refused rather than sent cut.
    static constexpr const char *kTextHoldsNul = "This message holds a character Messages can't send.";
    static constexpr const char *kWhatsAppNotOk = "daemon returned ok=false";

    static constexpr const char *kTextLockPrefix = "direct-";
    static constexpr const char *kFileLockPrefix = "direct-file-";
    static constexpr const char *kTextAnalyticsSource = "first_party_direct";
    static constexpr const char *kFileAnalyticsSource = "first_party_direct_attachment";

    static constexpr int kConfirmReads = 6;
    static constexpr qint64 kConfirmIntervalMs = 500;

    // The newest message sent from this Mac to a handle, as the Messages database has it.
    using DeliveryOutcome = IMessageDeliveryConfirmer::Outcome;

    // Everything the sender works with. Members left empty take the default named beside them.
    struct Environment {
        // The send gate: whether this platform (or every platform) is blocked, then the reason.
        // Unset: nothing is blocked.
        std::function<bool(Platform)> isSendBlocked;
        std::function<std::optional<QString>()> sendBlockedReason;
        // The lock files: the folder defaults to SendLock::defaultLockDir() at each send, the
        // clock to `clock`, the liveness probe to the /proc inspector.
        SendLock::Environment lock;
        // osascript and its watchdog.
        AppleScriptSender::Options appleScript;
        // How the companion WhatsApp service is reached.
        WhatsAppRPCClient::CallOptions whatsApp;
        // The one-to-one chat of an address in the Messages database (its GUID). Unset: none.
        std::function<std::optional<QString>(const QString &handle)> resolveDirectChatGUID;
        // Whether a chat GUID names a service Messages can address. Unset: none is.
        std::function<bool(const QString &chatGuid)> isAddressableChatGUID;
        // Whether the address is known not to be on iMessage (RCS is then tried first). Unset:
        // never known.
        std::function<bool(const QString &handle)> isKnownNotIMessage;
        // The newest outbound message to a handle since a chat.db time (nanoseconds since
        // 2001). Unset: no delivery check is made.
        std::function<std::optional<DeliveryOutcome>(const QString &handle, qint64 sinceNanos)>
            latestOutbound;
        // The time of audit and failure lines and of the send's start, and the measure of
        // durations; the system clock when unset. Read from several threads.
        const Clock *clock = nullptr;
        // Runs the delivery check; must belong to the thread the sender lives on. Unset: no check.
        Scheduler *scheduler = nullptr;
        // Told after every successful send, on the sending thread: "platform", "handle" and
        // "threadID" (only when the target has one).
        std::function<void(const QVariantMap &)> didSend;
        // Counts every send that got past the refusals ("draft_sent"); none when null. Must
        // outlive the sender.
        AnalyticsClient *analytics = nullptr;
        // The pool of the async forms; the application's pool when unset.
        QThreadPool *pool = nullptr;
    };

    explicit DirectMessageSender(Environment environment, QObject *parent = nullptr);
    ~DirectMessageSender() override;

    // Sends the typed text (trimmed) to the target. Blocks; never throws.
    [[nodiscard]] SendResult sendDirect(const MessageSendTarget &target, const QString &body) const;
    // Sends one file by its own path (iMessage only). Blocks; never throws.
    [[nodiscard]] SendResult sendDirectAttachment(
        const MessageSendTarget &target, const QString &filePath) const;

    [[nodiscard]] QFuture<SendResult> sendDirectAsync(
        const MessageSendTarget &target, const QString &body) const;
    [[nodiscard]] QFuture<SendResult> sendDirectAttachmentAsync(
        const MessageSendTarget &target, const QString &filePath) const;

    // The failure line of a bounced send: "chat.db error=<code> service=<service or ?>
    // delivered=<true|false>".
    [[nodiscard]] static QString bounceDescription(const DeliveryOutcome &outcome);

private:
    [[nodiscard]] const Clock &clock() const;
    [[nodiscard]] SendLock::Environment lockEnvironment() const;
    [[nodiscard]] std::optional<QString> gateRefusal(Platform platform) const;
    [[nodiscard]] bool isAddressable(const QString &chatGuid) const;
    [[nodiscard]] std::optional<QString> addressableGuid(const std::optional<QString> &chatGuid) const;
    [[nodiscard]] SendResult sendWhatsAppDirect(const QString &threadJID, const QString &body) const;
    [[nodiscard]] SendResult sendIMessageText(const MessageSendTarget &target, const QString &text) const;
    void recordSent(Platform platform, bool success, const char *source) const;
    void confirmDeliveryInBackground(const QString &handle, const QDateTime &sentAt) const;
    void confirmStep(const QString &handle, qint64 sinceNanos, int readsDone) const;
    void confirmed(const QString &handle, qint64 sinceNanos, int readsDone,
        const std::optional<DeliveryOutcome> &outcome) const;
    template <typename F> QFuture<SendResult> runOnPool(F work) const;

    Environment m_env;
    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<ProcessInspector> m_ownProcesses;
    AppleScriptSender m_appleScript;
};

} // namespace zarvo
