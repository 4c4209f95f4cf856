/*
 * Sends one text or one file to a conversation and leaves the traces of that send. Both blocking
 * sends keep one order: refusals on the input, the gate, a lock, the transport, the log lines,
 * analytics and notice, and last the release of the lock. The async forms run the same two methods
 * on a pool. A successful iMessage text also starts a chain of database reads, confirmStep() on
 * the pool and confirmed() on the main thread, which hand the start time and read count along as
 * arguments, so the checks of several sends share no state.
 */
#include "drafts/DirectMessageSender.h"

#include "analytics/AnalyticsClient.h"
#include "conversations/MessageSendTarget.h"
#include "core/AppleDate.h"
#include "core/PoolJob.h"
#include "core/SystemClock.h"
#include "drafts/DraftSender.h"
#include "drafts/SendAuditLog.h"
#include "drafts/SendFailureLog.h"
#include "imessage/IDSCapability.h"
#include "imessage/IMessageDirectChatResolver.h"
#include "platform/ProcfsProcessInspector.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

namespace zarvo {

namespace {

QString freshLockId(const char *prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

bool hasChatGuid(const MessageSendTarget &target)
{
    return target.imessageChatGUID && !target.imessageChatGUID->isEmpty();
}

} // namespace

// The AppleScript sender takes its options from m_env, not from the parameter, which has been
// moved from by then. This relies on m_env being declared before m_appleScript in the class.
DirectMessageSender::DirectMessageSender(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_appleScript(m_env.appleScript)
{
    // A clock and a process inspector are created only where the caller gave none; clock() and
    // lockEnvironment() pick between the two and rely on one of them being there.
    if (!m_env.clock)
        m_ownClock = std::make_unique<SystemClock>();
    if (!m_env.lock.processes)
        m_ownProcesses = std::make_unique<ProcfsProcessInspector>();
}

// Defined here because the header only forward-declares ProcessInspector, and deleting it through
// its unique_ptr needs the complete type.
DirectMessageSender::~DirectMessageSender() = default;

const Clock &DirectMessageSender::clock() const
{
    return m_env.clock ? *m_env.clock : *m_ownClock;
}

SendLock::Environment DirectMessageSender::lockEnvironment() const
{
    // Works on a copy, so the defaults filled in here never reach m_env. The copy may point at the
    // sender's own clock and inspector and must not be used after the sender is gone.
    SendLock::Environment env = m_env.lock;
    if (env.lockDir.isEmpty())
        env.lockDir = SendLock::defaultLockDir();
    if (!env.clock)
        env.clock = &clock();
    if (!env.processes)
        env.processes = m_ownProcesses.get();
    return env;
}

std::optional<QString> DirectMessageSender::gateRefusal(Platform platform) const
{
    if (!m_env.isSendBlocked || !m_env.isSendBlocked(platform))
        return std::nullopt;
    // A blocked platform is refused even when no reason can be had: a missing or empty reason
    // becomes the general text, so the caller never shows a blank refusal.
    std::optional<QString> reason = m_env.sendBlockedReason ? m_env.sendBlockedReason() : std::nullopt;
    if (!reason || reason->isEmpty())
        return QString::fromLatin1(kSendingDisabled);
    return reason;
}

std::optional<QString> DirectMessageSender::addressableGuid(const std::optional<QString> &chatGuid) const
{
    // Without the predicate no GUID passes. Texts then go out by sendIMessageDirect() without a
    // chat, and files by the handle.
    if (!chatGuid || chatGuid->isEmpty() || !m_env.isAddressableChatGUID
        || !m_env.isAddressableChatGUID(*chatGuid))
        return std::nullopt;
    return chatGuid;
}

QString DirectMessageSender::bounceDescription(const DeliveryOutcome &outcome)
{
    // An error code of 5 without a service on an undelivered message gives "chat.db error=5
    // service=? delivered=false".
    return QStringLiteral("chat.db error=%1 service=%2 delivered=%3")
        .arg(outcome.errorCode)
        .arg(outcome.service ? *outcome.service : QStringLiteral("?"))
        .arg(outcome.delivered ? QStringLiteral("true") : QStringLiteral("false"));
}

SendResult DirectMessageSender::sendWhatsAppDirect(const QString &threadJID, const QString &body) const
{
    const qint64 started = clock().elapsedMs();
    const auto outcome = WhatsAppRPCClient::sendDirectMessageSync(threadJID, body, m_env.whatsApp);
    const qint64 durationMs = clock().elapsedMs() - started;
    // The error has to be ruled out first, because the value is dereferenced right after. A call
    // that went through but came back with ok=false is a failure as well.
    if (outcome.error)
        return SendResult::failure(
            outcome.error->userFacingMessage(WhatsAppRPCClient::RPCError::SendContext::Draft), durationMs);
    if (!outcome.value->ok)
        return SendResult::failure(QString::fromLatin1(kWhatsAppNotOk), durationMs);
    return SendResult::success(QStringLiteral("WhatsApp"), durationMs, outcome.value->message_id);
}

SendResult DirectMessageSender::sendIMessageText(const MessageSendTarget &target, const QString &text) const
{
    if (const std::optional<QString> guid = addressableGuid(target.imessageChatGUID))
        return AppleScriptSender::withChatService(m_appleScript.sendChatText(*guid, text), *guid);
    // No usable chat on the target: its one-to-one chat in the database, else by address.
    std::optional<QString> found;
    // A resolver that is set replaces the database lookup altogether: when it finds nothing, the
    // lookup is not tried after it.
    if (m_env.resolveDirectChatGUID) {
        found = m_env.resolveDirectChatGUID(target.handle);
    } else if (const auto chat = IMessageDirectChatResolver().resolveDirectChat(target.handle)) {
        found = chat->chatGUID;
    }
    // A chat found by lookup passes the same test as the one on the target, so a GUID Messages
    // can't address is dropped here too.
    const std::optional<QString> directChat = addressableGuid(found);
    bool knownNotIMessage = false;
    // The question whether the handle is on iMessage is only asked when there is no chat to send
    // to; with a chat the flag stays false.
    if (!directChat) {
        if (m_env.isKnownNotIMessage) {
            knownNotIMessage = m_env.isKnownNotIMessage(target.handle);
        } else {
            const auto verdicts = IDSCapability().status({ target.handle });
            const auto it = verdicts.find(target.handle);
            // Only an explicit notIMessage verdict counts. A handle without a verdict stays false,
            // that is, not known.
            knownNotIMessage = it != verdicts.end() && it->second == IDSVerdict::notIMessage;
        }
    }
    return m_appleScript.sendIMessageDirect(target.handle, text, directChat, knownNotIMessage);
}

void DirectMessageSender::recordSent(Platform platform, bool success, const char *source) const
{
    if (!m_env.analytics)
        return;
    m_env.analytics->safeCapture(AnalyticsEvent::draftSent,
        { { AnalyticsProperty::transport, AnalyticsValue::string(toString(platform)) },
            { AnalyticsProperty::result,
                AnalyticsValue::string(success ? QStringLiteral("success") : QStringLiteral("failure")) },
            { AnalyticsProperty::source, AnalyticsValue::string(QString::fromLatin1(source)) } });
}

SendResult DirectMessageSender::sendDirect(const MessageSendTarget &target, const QString &body) const
{
    // The trimmed text is what is checked, sent and logged: "  hi \n" goes out as "hi", and a text
    // of spaces alone is refused as empty.
    const QString text = body.trimmed();
    if (text.isEmpty())
        return SendResult::refusal(QString::fromLatin1(kEmptyMessage));
    if (target.platform != Platform::WhatsApp && text.contains(QChar(u'\0')))
        return SendResult::refusal(QString::fromLatin1(kTextHoldsNul));
    // Asked before the lock is taken, so a blocked send creates no lock.
    if (const auto refusal = gateRefusal(target.platform))
        return SendResult::refusal(*refusal);
    const QString lockId = freshLockId(kTextLockPrefix);
    std::optional<SendLock> lock = SendLock::acquire(lockId, lockEnvironment());
    if (!lock)
        return SendResult::refusal(QString::fromLatin1(kSendInProgress));

    // Taken before the send because the delivery check looks for messages since this time. A time
    // taken after the send could lie past the message's own, and the check would miss it.
    const QDateTime startedAt = clock().now();
    const SendResult result = target.platform == Platform::WhatsApp ? sendWhatsAppDirect(target.handle, text)
                                                                    : sendIMessageText(target, text);

    // A WhatsApp success gets neither an audit line nor a delivery check, since both belong to
    // iMessage sends here.
    if (result.ok && target.platform != Platform::WhatsApp) {
        SendAuditLog::append(clock().now(), lockId, target.handle, text, result.service);
        confirmDeliveryInBackground(target.handle, startedAt);
    }
    if (!result.ok) {
        // The route tells whether the target carried a chat GUID, not which way the text took: a
        // GUID that addressableGuid() turned down is still logged as "chat-id".
        SendFailureLog::record(clock().now(), toString(target.platform), target.handle,
            hasChatGuid(target) ? QStringLiteral("chat-id") : QStringLiteral("direct"), result.error,
            result.durationMs, QString::fromLatin1(SendFailureLog::kDirectSendSource));
    }
    recordSent(target.platform, result.ok, kTextAnalyticsSource);
    if (result.ok && m_env.didSend)
        m_env.didSend(DraftSender::didSendUserInfo(target.platform, target.threadID, target.handle));
    // Released only after the log lines and the notice, so the didSend callback runs while the
    // lock is still held.
    lock->release();
    return result;
}

SendResult DirectMessageSender::sendDirectAttachment(
    const MessageSendTarget &target, const QString &filePath) const
{
    if (target.platform != Platform::IMessage)
        return SendResult::refusal(QString::fromLatin1(kAttachmentsIMessageOnly));
    // An empty path is tested by itself and gives the same refusal as a file that is gone.
    if (filePath.isEmpty() || !QFileInfo::exists(filePath))
        return SendResult::refusal(QString::fromLatin1(kFileGone));
    if (const auto refusal = gateRefusal(Platform::IMessage))
        return SendResult::refusal(*refusal);
    const QString lockId = freshLockId(kFileLockPrefix);
    std::optional<SendLock> lock = SendLock::acquire(lockId, lockEnvironment());
    if (!lock)
        return SendResult::refusal(QString::fromLatin1(kSendInProgress));

    // A composer file is sent by its own path; it does not go through the send spool.
    const std::optional<QString> guid = addressableGuid(target.imessageChatGUID);
    // Unlike a text, a file has no lookup of the one-to-one chat: without an addressable GUID on
    // the target it goes straight to the handle.
    const SendResult result = guid ? m_appleScript.sendChatFile(*guid, filePath)
                                   : m_appleScript.sendBuddyFile(target.handle, filePath);

    // A failed file send writes no failure line and a successful one starts no delivery check; the
    // caller learns of a failure from the result.
    if (result.ok) {
        SendAuditLog::append(clock().now(), lockId, target.handle,
            SendAuditLog::attachmentAuditText(filePath), result.service);
    }
    recordSent(Platform::IMessage, result.ok, kFileAnalyticsSource);
    if (result.ok && m_env.didSend)
        m_env.didSend(DraftSender::didSendUserInfo(Platform::IMessage, target.threadID, target.handle));
    lock->release();
    return result;
}

template <typename F> QFuture<SendResult> DirectMessageSender::runOnPool(F work) const
{
    return PoolJob::run(m_env.pool, std::move(work));
}

QFuture<SendResult> DirectMessageSender::sendDirectAsync(
    const MessageSendTarget &target, const QString &body) const
{
    // Target and body are captured by value because the caller's references may be gone when the
    // pool runs the job. The sender is captured as a bare pointer, hence the rule that it outlives
    // its sends.
    return runOnPool([this, target, body] { return sendDirect(target, body); });
}

QFuture<SendResult> DirectMessageSender::sendDirectAttachmentAsync(
    const MessageSendTarget &target, const QString &filePath) const
{
    return runOnPool([this, target, filePath] { return sendDirectAttachment(target, filePath); });
}

// --- Delivery check ---

void DirectMessageSender::confirmDeliveryInBackground(const QString &handle, const QDateTime &sentAt) const
{
    if (!m_env.scheduler)
        return;
    // The milliseconds are divided as a double, so the fraction of the second is kept: 1500 ms
    // becomes 1.5 s, not 1 s, before the conversion to chat.db time.
    const qint64 sinceNanos = AppleDate::chatDbCursor(double(sentAt.toMSecsSinceEpoch()) / 1000.0);
    auto *self = const_cast<DirectMessageSender *>(this);
    // An async send arrives here on a pool thread and takes the queued way below; a send made on
    // the sender's own thread starts the first read directly.
    if (QThread::currentThread() == thread()) {
        confirmStep(handle, sinceNanos, 0);
        return;
    }
    // The scheduler belongs to the sender's thread; the send does not wait for the check. The
    // sender outlives its sends.
    PoolJob::toThreadOf(self, [self, handle, sinceNanos] { self->confirmStep(handle, sinceNanos, 0); });
}

void DirectMessageSender::confirmStep(const QString &handle, qint64 sinceNanos, int readsDone) const
{
    // The Messages database is read on the pool; the outcome comes back to the sender's thread,
    // which schedules the next read. A sender gone meanwhile drops it.
    std::function<std::optional<DeliveryOutcome>(const QString &, qint64)> read = m_env.latestOutbound;
    // An unset reader means the real database is read, not that the check is skipped; only a
    // missing scheduler skips it.
    if (!read)
        read = [](const QString &h, qint64 since) {
            return IMessageDeliveryConfirmer().latestOutbound(h, since);
        };
    // The pool job works on its own copies of the reader and arguments and never dereferences the
    // sender. The pointer is tested on the main thread, where the sender is also destroyed, so it
    // can't vanish between the test and the call.
    QPointer<DirectMessageSender> self(const_cast<DirectMessageSender *>(this));
    QThreadPool *pool = m_env.pool ? m_env.pool : PoolJob::applicationPool();
    PoolJob::start(pool, [self, read = std::move(read), handle, sinceNanos, readsDone] {
        const std::optional<DeliveryOutcome> outcome = read(handle, sinceNanos);
        PoolJob::toMainThread([self, handle, sinceNanos, readsDone, outcome] {
            if (self)
                self->confirmed(handle, sinceNanos, readsDone, outcome);
        });
    });
}

void DirectMessageSender::confirmed(const QString &handle, qint64 sinceNanos, int readsDone,
    const std::optional<DeliveryOutcome> &outcome) const
{
    // Only a missing message is read for again; any message found ends the check, even one not yet
    // delivered. The first read comes with readsDone 0 and schedules a second. The sixth comes
    // with 5, and as 5 + 1 reaches kConfirmReads the chain stops without a log line, after five
    // waits or 2.5 seconds of waiting.
    if (!outcome) {
        if (readsDone + 1 >= kConfirmReads)
            return;
        auto *self = const_cast<DirectMessageSender *>(this);
        m_env.scheduler->schedule(kConfirmIntervalMs, self,
            [self, handle, sinceNanos, readsDone] { self->confirmStep(handle, sinceNanos, readsDone + 1); });
        return;
    }
    // A message Messages holds without an error went out, delivered or not yet.
    if (outcome->errorCode == 0)
        return;
    // The send itself was already reported as a success, so this line is the only trace of the
    // bounce; it carries no duration, hence the 0.
    SendFailureLog::record(clock().now(), QStringLiteral("imessage"), handle, QStringLiteral("silent-bounce"),
        bounceDescription(*outcome), 0, QString::fromLatin1(SendFailureLog::kDirectSendConfirmSource));
}

} // namespace zarvo
