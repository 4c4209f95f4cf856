#include "drafts/DraftSender.h"

#include "analytics/AnalyticsClient.h"
#include "analytics/AnalyticsResult.h"
#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/DeviceIdentity.h"
#include "core/IsoDate.h"
#include "core/JsonReader.h"
#include "core/PoolJob.h"
#include "core/RealFolder.h"
#include "core/SystemClock.h"
#include "drafts/DraftStore.h"
#include "drafts/IMessageDeliveryPlan.h"
#include "drafts/SendFailureLog.h"
#include "imessage/IDSCapability.h"
#include "imessage/IMessageDirectChatResolver.h"
#include "imessage/IMessageGroupResolver.h"
#include "imessage/IMessageGroupTargetPolicy.h"
#include "platform/ProcfsProcessInspector.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zarvo {

namespace {

constexpr const char *kLockLost = "Another send took over this draft's lock, so Zarvo stopped before sending "
                                  "the rest. Check the conversation before sending it again.";
constexpr const char *kUnexpectedFailure = "The send failed.";

QString storageHomeOr(const std::optional<QString> &home)
{
    return home ? QDir::cleanPath(*home) : AppStoragePaths::storageRoot();
}

QString draftPath(const QString &folder, const QString &draftId)
{
    return folder + QLatin1Char('/') + draftId + QStringLiteral(".json");
}

bool hasNonEmptySentAt(const Draft &draft)
{
    return draft.sent_at && !draft.sent_at->isEmpty();
}

bool hasNothingToSend(const Draft &draft)
{
    return draft.body.trimmed().isEmpty() && (!draft.attachments || draft.attachments->isEmpty());
}

qint64 attachmentCount(const Draft &draft)
{
    return draft.attachments ? draft.attachments->size() : 0;
}

// The change of a draft file's JSON object that writes its delivery record.
std::function<bool(nlohmann::ordered_json &)> settingProgress(const DraftDeliveryProgress &progress)
{
    return [progress](nlohmann::ordered_json &object) {
        object["delivery_progress"] = IMessageDeliveryPlan::progressJson(progress);
        return true;
    };
}

// The file no longer holds the version being sent: before anything went out that is the change
// a review must see; after, the user must also hear what went out.
QString changedWhileSending(const Draft &sending, const DraftDeliveryProgress &progress)
{
    if (!IMessageDeliveryPlan::anyDelivered(progress))
        return QString::fromLatin1(DraftSender::kChangedAfterReview);
    return IMessageDeliveryPlan::changedWhileSending(sending, progress);
}

} // namespace

// The draft's lock for the length of one send. A ticker thread refreshes it every interval, and the
// part loop refreshes it before every part; both go through one mutex, because the lock value
// itself is not safe to share between threads. Destroying the holder stops the ticker and
// releases the lock.
class DraftSender::HeldLock {
public:
    HeldLock(SendLock lock, qint64 intervalMs)
        : m_lock(std::move(lock))
    {
        if (intervalMs <= 0)
            return;
        m_ticker = std::thread([this, intervalMs] {
            std::unique_lock guard(m_mutex);
            while (!m_stopping.load()) {
                if (m_wake.wait_for(
                        guard, std::chrono::milliseconds(intervalMs), [this] { return m_stopping.load(); }))
                    break;
                m_lock.refresh();
            }
        });
    }

    ~HeldLock()
    {
        {
            std::lock_guard guard(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_ticker.joinable())
            m_ticker.join();
        std::lock_guard guard(m_mutex);
        m_lock.release();
    }

    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    // False when the lock file is no longer this send's (another taker judged it stale).
    [[nodiscard]] bool refresh()
    {
        std::lock_guard guard(m_mutex);
        return m_lock.refresh();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Written under the mutex; atomic as well, so that the ticker's stop is ordered even where
    // the wait's release and re-take of the mutex are not seen (ThreadSanitizer misses them here).
    std::atomic<bool> m_stopping { false };
    SendLock m_lock;
    std::thread m_ticker;
};

// How the parts of one iMessage draft are addressed: into an existing chat by its GUID, or to one
// person by address.
struct DraftSender::Addressing {
    enum class Kind { Chat, Person };
    Kind kind = Kind::Person;
    QString destination; // the chat GUID or the address
};

DraftSender::DraftSender()
    : DraftSender(Environment {})
{
}

DraftSender::DraftSender(Environment environment)
    : m_env(std::move(environment))
    , m_appleScript(m_env.appleScript)
    , m_deliveryRecords(m_env.deliveryRecords ? *m_env.deliveryRecords : DeliveryRecordLedger::shared())
{
    if (m_env.approvals)
        m_recordTags.emplace(*m_env.approvals);
    if (!m_env.clock)
        m_ownClock = std::make_unique<SystemClock>();
    if (!m_env.lock.processes)
        m_ownProcesses = std::make_unique<ProcfsProcessInspector>();
}

DraftSender::~DraftSender() = default;

bool DraftSender::isSafeDraftID(const QString &id)
{
    return DraftStore::isSafeDraftID(id);
}

QString DraftSender::iMessageDraftURL(const QString &draftId, const std::optional<QString> &home)
{
    return draftPath(DraftStore::imessageDraftFolder(storageHomeOr(home)), draftId);
}

QString DraftSender::whatsAppDraftURL(const QString &draftId, const std::optional<QString> &home)
{
    return draftPath(DraftStore::whatsappDraftFolder(storageHomeOr(home)), draftId);
}

QVariantMap DraftSender::didSendUserInfo(
    Platform platform, std::optional<qint64> threadID, const QString &handle)
{
    QVariantMap info;
    info.insert(QStringLiteral("platform"), toString(platform));
    info.insert(QStringLiteral("handle"), handle);
    if (threadID)
        info.insert(QStringLiteral("threadID"), QVariant::fromValue<qlonglong>(*threadID));
    return info;
}

QString DraftSender::failureRoute(const Draft &draft)
{
    const bool group
        = draft.imessage_group.has_value() || draft.to_handle.startsWith(QLatin1String("imessage-group"));
    return group ? QStringLiteral("group") : QStringLiteral("direct");
}

QString DraftSender::home() const
{
    return storageHomeOr(m_env.home);
}

QString DraftSender::chatDatabasePath() const
{
    return home() + QStringLiteral("/Library/Messages/chat.db");
}

const Clock &DraftSender::clock() const
{
    return m_env.clock ? *m_env.clock : *m_ownClock;
}

SendLock::Environment DraftSender::lockEnvironment() const
{
    SendLock::Environment env = m_env.lock;
    if (env.lockDir.isEmpty())
        env.lockDir = SendLock::lockDirUnder(home());
    if (!env.clock)
        env.clock = &clock();
    if (!env.processes)
        env.processes = m_ownProcesses.get();
    return env;
}

std::optional<QString> DraftSender::gateRefusal(Platform platform) const
{
    if (!m_env.isSendBlocked || !m_env.isSendBlocked(platform))
        return std::nullopt;
    const auto reason = m_env.sendBlockedReason ? m_env.sendBlockedReason() : std::nullopt;
    if (reason && !reason->isEmpty())
        return reason;
    return QString::fromLatin1(kSendingDisabled);
}

std::optional<QString> DraftSender::localDeviceID() const
{
    return m_env.localDeviceID ? m_env.localDeviceID() : DeviceIdentity::localDeviceID();
}

QFuture<SendResult> DraftSender::sendAsync(const Draft &reviewed) const
{
    return PoolJob::run(m_env.pool, [this, reviewed] { return send(reviewed); });
}

SendResult DraftSender::send(const Draft &reviewed) const
{
    try {
        return sendChecked(reviewed);
    } catch (...) {
        // Nothing on this road throws by design; should something still do so, the send ends as a
        // failure (the lock is released on the way out), and a part in flight stays marked as
        // unclear in the draft file.
        return SendResult::failure(QString::fromLatin1(kUnexpectedFailure), 0);
    }
}

SendResult DraftSender::sendChecked(const Draft &reviewed) const
{
    // 1. An id that could leave the drafts folder never becomes a path.
    if (!isSafeDraftID(reviewed.id))
        return SendResult::refusal(QString::fromLatin1(kInvalidIdentifier));

    // 2. The send gate.
    const Platform platform = reviewed.effectivePlatform();
    if (auto refusal = gateRefusal(platform))
        return SendResult::refusal(*refusal);

    // 3. The computer the reviewed draft is assigned to.
    if (auto refusal = reviewed.executorRefusal(localDeviceID()))
        return SendResult::refusal(*refusal);

    // 4. The draft's lock. From here on the holder releases it on every road out.
    auto acquired = SendLock::acquire(reviewed.id, lockEnvironment());
    if (!acquired)
        return SendResult::refusal(QString::fromLatin1(kAlreadyInProgress));
    HeldLock lock(std::move(*acquired), m_env.lockRefreshIntervalMs);

    // 5. Attachment limits of the reviewed draft.
    if (auto issue = reviewed.attachmentReviewIssue())
        return SendResult::refusal(*issue);

    // 6. A fresh copy from disk.
    const QString path = platform == Platform::WhatsApp ? whatsAppDraftURL(reviewed.id, m_env.home)
                                                        : iMessageDraftURL(reviewed.id, m_env.home);
    const auto fresh = DraftStore::readDraftFile(path);
    if (!fresh)
        return SendResult::refusal(QString::fromLatin1(kNoLongerAvailable));

    SendResult result;
    if (platform == Platform::WhatsApp) {
        // 7. The service gets the reviewed draft and approves exactly its digest.
        if (auto refusal = fresh->executorRefusal(localDeviceID()))
            return SendResult::refusal(*refusal);
        if (hasNonEmptySentAt(*fresh))
            return SendResult::refusal(QString::fromLatin1(kAlreadySent));
        if (hasNothingToSend(reviewed))
            return SendResult::refusal(QString::fromLatin1(kNothingToSend));
        result = sendWhatsApp(reviewed);
    } else {
        // 8. The fresh copy goes out, if it is still what the user reviewed.
        if (fresh->deliveryPayloadDigest() != reviewed.deliveryPayloadDigest())
            return SendResult::refusal(QString::fromLatin1(kChangedAfterReview));
        if (auto refusal = fresh->executorRefusal(localDeviceID()))
            return SendResult::refusal(*refusal);
        // Sent once already: a second run would go out twice.
        if (hasNonEmptySentAt(*fresh))
            return SendResult::refusal(QString::fromLatin1(kAlreadySent));
        // Parts a record counts as delivered are skipped: only the application's own record may
        // say so, never one another process put into the file; and a part it names as unclear is
        // never sent again.
        const DraftDeliveryStanding standing = DraftDeliveryStanding::of(*fresh, recordTrust(*fresh, path));
        if (standing.refusal)
            return SendResult::refusal(*standing.refusal);
        // Nothing at all to send must never read as sent.
        if (hasNothingToSend(*fresh))
            return SendResult::refusal(QString::fromLatin1(kNothingToSend));
        // Messages cannot send a NUL character; the text goes whole or not at all.
        if (fresh->body.contains(QChar(u'\0')))
            return SendResult::refusal(QString::fromLatin1(kTextHoldsNul));
        // The lock must still be this send's own before anything goes out; one that is not was
        // taken by another send, which is the one in progress.
        if (!lock.refresh())
            return SendResult::refusal(QString::fromLatin1(kAlreadyInProgress));
        result = sendIMessageDraft(*fresh, lock);
        // 9. The sent time, once, and only on the version that was sent: a file the client
        // replaced meanwhile stays pending for its own review.
        if (result.ok)
            (void)persistIMessageSentAt(reviewed.id, result.service.value_or(QStringLiteral("iMessage")),
                clock().now(), m_env.home, fresh->deliveryPayloadDigest());
    }

    recordOutcome(reviewed, result);
    return result;
}

void DraftSender::recordOutcome(const Draft &reviewed, const SendResult &result) const
{
    const Platform platform = reviewed.effectivePlatform();
    // 10. Every failure of a send that got past the checks is logged.
    if (!result.ok)
        SendFailureLog::record(clock().now(), toString(platform), reviewed.to_handle, failureRoute(reviewed),
            result.error, result.durationMs, QString::fromLatin1(SendFailureLog::kDraftPipelineSource));
    // 11. Analytics: the transport, the result and, when the staged text was remembered, how much
    // the user changed it.
    AnalyticsClient &client = m_env.analytics ? *m_env.analytics : AnalyticsClient::shared();
    AnalyticsClient::Properties properties {
        { AnalyticsProperty::transport, AnalyticsValue::string(toString(platform)) },
        { AnalyticsProperty::result,
            AnalyticsValue::string(
                toString(result.ok ? AnalyticsResult::success : AnalyticsResult::failure)) },
    };
    if (const auto magnitude
        = AnalyticsClient::consumeEditMagnitude(reviewed.id, reviewed.body, client.rootDirectory()))
        properties.emplace(AnalyticsProperty::editMagnitude, AnalyticsValue::string(toString(*magnitude)));
    client.safeCapture(AnalyticsEvent::draftSent, properties);
    // 12. The after-send notice.
    if (result.ok && m_env.didSend)
        m_env.didSend(didSendUserInfo(platform, reviewed.in_reply_to_thread_id, reviewed.to_handle));
}

// --- WhatsApp ---

SendResult DraftSender::sendWhatsApp(const Draft &reviewed) const
{
    const qint64 started = clock().elapsedMs();
    const auto elapsed = [&] { return clock().elapsedMs() - started; };
    const auto failed = [&](const WhatsAppRPCClient::RPCError &error) {
        return SendResult::failure(
            error.userFacingMessage(WhatsAppRPCClient::RPCError::SendContext::Draft), elapsed());
    };

    // Every send asks for approval first, with the digest of the draft the user has just reviewed;
    // the service refuses it when its own copy of the draft differs.
    const auto approved
        = WhatsAppRPCClient::approveDraftSync(reviewed.id, reviewed.deliveryPayloadDigest(), m_env.whatsApp);
    if (!approved)
        return failed(*approved.error);
    const auto sent = WhatsAppRPCClient::sendDraftSync(reviewed.id, m_env.whatsApp);
    if (!sent)
        return failed(*sent.error);
    if (!sent.value->ok)
        return SendResult::failure(QString::fromLatin1(kWhatsAppNotOk), elapsed());
    return SendResult::success(QStringLiteral("WhatsApp"), elapsed(), sent.value->message_id);
}

// --- iMessage ---

std::optional<IMessageResolvedChat> DraftSender::addressableDirectChat(const QString &handle) const
{
    auto chat = m_env.resolveDirectChat
        ? m_env.resolveDirectChat(handle)
        : IMessageDirectChatResolver(chatDatabasePath()).resolveDirectChat(handle);
    if (!chat || !IMessageDirectChatResolver::isAddressableChatGUID(chat->chatGUID))
        return std::nullopt;
    return chat;
}

std::optional<QString> DraftSender::resolvedGroupGuid(const IMessageGroupDraftTarget &group) const
{
    if (group.chat_guid) {
        const QString guid = group.chat_guid->trimmed();
        if (!guid.isEmpty())
            return guid;
    }
    const auto chat = m_env.resolveExactGroup
        ? m_env.resolveExactGroup(group.participant_handles)
        : IMessageGroupResolver(chatDatabasePath()).resolveExactGroup(group.participant_handles);
    if (chat && !chat->chatGUID.isEmpty())
        return chat->chatGUID;
    return std::nullopt;
}

SendResult DraftSender::sendIMessageDirect(const QString &address, const QString &text) const
{
    // Into the person's own chat when chat.db has an addressable one; otherwise by address, RCS
    // first when the address is known not to be on iMessage.
    if (auto chat = addressableDirectChat(address))
        return m_appleScript.sendIMessageDirect(address, text, chat->chatGUID, false);
    IDSVerdict verdict = IDSVerdict::unknown;
    if (m_env.reachability) {
        verdict = m_env.reachability(address);
    } else {
        const auto verdicts = IDSCapability {}.status({ address });
        if (const auto found = verdicts.find(address); found != verdicts.end())
            verdict = found->second;
    }
    const bool notIMessage = verdict == IDSVerdict::notIMessage;
    return m_appleScript.sendIMessageDirect(address, text, std::nullopt, notIMessage);
}

SendResult DraftSender::sendIMessageDraft(const Draft &fresh, HeldLock &lock) const
{
    if (fresh.imessage_group) {
        const IMessageGroupDraftTarget &group = *fresh.imessage_group;
        if (auto invalid = IMessageGroupTargetPolicy::validateTwoParticipantTarget(group.participant_handles))
            return SendResult::failure(invalid->description(), 0);
        if (auto guid = resolvedGroupGuid(group))
            return runParts(fresh, Addressing { Addressing::Kind::Chat, *guid }, lock);
        if (attachmentCount(fresh) > 0)
            return SendResult::failure(QString::fromLatin1(kGroupNeedsThreadForAttachment), 0);
        return sendIMessageGroup(fresh, lock);
    }

    const QString &handle = fresh.to_handle;
    static const QLatin1String groupPrefix("imessage-group:");
    if (handle.startsWith(groupPrefix) && handle.size() > groupPrefix.size())
        return runParts(fresh, Addressing { Addressing::Kind::Chat, handle.mid(groupPrefix.size()) }, lock);
    if (handle.startsWith(QLatin1String("imessage-group")))
        return SendResult::failure(QString::fromLatin1(kGroupTargetUnresolved), 0);
    if (auto chat = addressableDirectChat(handle))
        return runParts(fresh, Addressing { Addressing::Kind::Chat, chat->chatGUID }, lock);
    return runParts(fresh, Addressing { Addressing::Kind::Person, handle }, lock);
}

SendResult DraftSender::runParts(const Draft &fresh, const Addressing &addressing, HeldLock &lock) const
{
    const std::vector<IMessageDraftPart> parts = IMessageDeliveryPlan::pendingParts(fresh);
    // Every part was delivered before (the sent time was not written yet): finished without a run.
    if (parts.empty())
        return SendResult::success(QStringLiteral("iMessage"), 0);
    // A destination that osascript would refuse is refused before any part is marked, so that a
    // send which could not even start leaves no unclear part behind.
    if (auto refusal = AppleScriptSender::destinationRefusal(addressing.destination))
        return SendResult::failure(*refusal, 0);

    IMessageAttachmentSpool::Environment spool = m_env.spool;
    if (!spool.home)
        spool.home = home();

    const bool byChat = addressing.kind == Addressing::Kind::Chat;
    DraftDeliveryProgress progress = IMessageDeliveryPlan::startingProgress(fresh);
    qint64 total = 0;
    std::optional<QString> service;

    for (const IMessageDraftPart &part : parts) {
        if (!lock.refresh())
            return SendResult::failure(QString::fromLatin1(kLockLost), total);
        if (auto refusal = markInFlight(fresh, progress, part))
            return SendResult::failure(*refusal, total);

        SendResult sent;
        if (part.kind == IMessageDraftPart::Kind::Body) {
            sent = byChat ? AppleScriptSender::withChatService(
                       m_appleScript.sendChatText(addressing.destination, part.body), addressing.destination)
                          : sendIMessageDirect(addressing.destination, part.body);
        } else {
            auto prepared
                = IMessageAttachmentSpool::prepareIMessageAttachment(part.attachment, fresh.id, spool);
            if (const auto *error = std::get_if<IMessageAttachmentPreparationError>(&prepared)) {
                // Nothing was handed to Messages: the part is not unclear.
                (void)writeProgress(fresh, IMessageDeliveryPlan::cleared(progress));
                return SendResult::failure(userText(*error), total);
            }
            auto &copy = std::get<PreparedIMessageAttachment>(prepared);
            const QString filePath = copy.fileURL().toLocalFile();
            sent = byChat ? AppleScriptSender::withChatService(
                       m_appleScript.sendChatFile(addressing.destination, filePath), addressing.destination)
                          : m_appleScript.sendBuddyFile(addressing.destination, filePath);
            copy.release();
        }

        total += sent.durationMs;
        // osascript never ran: nothing reached Messages, so the part is not unclear.
        if (AppleScriptSender::neverStarted(sent)) {
            (void)writeProgress(fresh, IMessageDeliveryPlan::cleared(progress));
            return SendResult::failure(sent.error.value_or(QString()), total);
        }
        if (!sent.ok)
            return SendResult::failure(IMessageDeliveryPlan::partFailed(part, sent.error), total);
        progress = IMessageDeliveryPlan::delivered(progress, part);
        if (sent.service)
            service = sent.service;
        // A file replaced or removed meanwhile keeps no record of this version; the part went out,
        // and the next part's mark stops the send.
        if (writeProgress(fresh, progress) == RecordWrite::Failed)
            return SendResult::failure(IMessageDeliveryPlan::cannotSafelyRetry(part), total);
    }
    return SendResult::success(service.value_or(QStringLiteral("iMessage")), total);
}

SendResult DraftSender::sendIMessageGroup(const Draft &fresh, HeldLock &lock) const
{
    // A two-person group whose chat does not exist yet: Messages makes the chat and sends the text
    // in one run. That run is a part like any other, marked before it goes out, so a run that times
    // out after Messages already sent can never lead to a second group and a second message.
    const std::vector<IMessageDraftPart> parts = IMessageDeliveryPlan::pendingParts(fresh);
    if (parts.empty())
        return SendResult::success(QStringLiteral("iMessage"), 0);
    const IMessageDraftPart &part = parts.front();
    const QStringList participants = fresh.imessage_group->participant_handles;
    for (const QString &participant : participants) {
        if (auto refusal = AppleScriptSender::destinationRefusal(participant))
            return SendResult::failure(*refusal, 0);
    }

    const DraftDeliveryProgress progress = IMessageDeliveryPlan::startingProgress(fresh);
    if (!lock.refresh())
        return SendResult::failure(QString::fromLatin1(kLockLost), 0);
    if (auto refusal = markInFlight(fresh, progress, part))
        return SendResult::failure(*refusal, 0);

    const SendResult sent = m_appleScript.sendNewGroup(participants, part.body);
    if (!sent.ok) {
        const QString name = fresh.imessage_group->displayName();
        QString text = QStringLiteral("Messages couldn't start a new group thread with ")
            + (name.isEmpty() ? QStringLiteral("this group") : name) + QLatin1Char('.');
        if (sent.error && !sent.error->isEmpty())
            text += QStringLiteral(" (") + *sent.error + QLatin1Char(')');
        if (AppleScriptSender::neverStarted(sent)) {
            (void)writeProgress(fresh, IMessageDeliveryPlan::cleared(progress));
            return SendResult::failure(text, sent.durationMs);
        }
        return SendResult::failure(
            text + QLatin1Char(' ') + IMessageDeliveryPlan::cannotSafelyRetry(part), sent.durationMs);
    }
    if (writeProgress(fresh, IMessageDeliveryPlan::delivered(progress, part)) == RecordWrite::Failed)
        return SendResult::failure(IMessageDeliveryPlan::cannotSafelyRetry(part), sent.durationMs);
    return sent;
}

// --- The draft file ---

std::optional<QString> DraftSender::markInFlight(
    const Draft &sending, const DraftDeliveryProgress &progress, const IMessageDraftPart &part) const
{
    switch (writeProgress(sending, IMessageDeliveryPlan::marked(progress, part))) {
    case RecordWrite::Written:
        return std::nullopt;
    case RecordWrite::Replaced:
        return changedWhileSending(sending, progress);
    case RecordWrite::Failed:
        break;
    }
    return IMessageDeliveryPlan::markNotWritten(sending, progress);
}

DeliveryRecordTrust DraftSender::recordTrust(const Draft &fresh, const QString &path) const
{
    if (m_recordTags)
        return m_recordTags->trust(fresh, path, m_deliveryRecords);
    if (const auto matches
        = m_deliveryRecords.matchesWritten(path, fresh.deliveryPayloadDigest(), fresh.delivery_progress))
        return *matches ? DeliveryRecordTrust::Own : DeliveryRecordTrust::Contradicted;
    return fresh.delivery_progress ? DeliveryRecordTrust::Foreign : DeliveryRecordTrust::Own;
}

DraftSender::RecordWrite DraftSender::writeProgress(
    const Draft &sending, const DraftDeliveryProgress &progress) const
{
    const QString digest = sending.deliveryPayloadDigest();
    const DraftDeliveryProgress record = m_recordTags ? m_recordTags->sealed(sending, progress) : progress;
    const RecordWrite written
        = mutateIMessageDraftVersion(sending.id, digest, settingProgress(record), m_env.home);
    if (written != RecordWrite::Written)
        return written;
    m_deliveryRecords.remember(iMessageDraftURL(sending.id, m_env.home), digest, record);
    if (m_env.deliveryRecordWritten)
        m_env.deliveryRecordWritten(sending.id);
    return written;
}

bool DraftSender::mutateIMessageDraftJSON(const QString &draftId,
    const std::function<bool(nlohmann::ordered_json &)> &change, const std::optional<QString> &home)
{
    return mutateIMessageDraftVersion(draftId, std::nullopt, change, home) == RecordWrite::Written;
}

DraftSender::RecordWrite DraftSender::mutateIMessageDraftVersion(const QString &draftId,
    const std::optional<QString> &payloadDigest, const std::function<bool(nlohmann::ordered_json &)> &change,
    const std::optional<QString> &home)
{
    if (!isSafeDraftID(draftId))
        return RecordWrite::Failed;
    const QString path = iMessageDraftURL(draftId, home);
    if (RealFolder::refusal(QFileInfo(path).path()))
        return RecordWrite::Failed;
    JsonCaps caps;
    caps.maxBytes = DraftStore::kMaxDraftFileBytes;
    caps.maxDepth = DraftStore::kMaxDraftNesting;
    caps.requireObject = true;
    auto read = JsonReader::readOrderedJsonFile(path, caps);
    if (!read) {
        const bool gone = read.error && read.error->kind == JsonReadErrorKind::NotFound;
        return payloadDigest && gone ? RecordWrite::Replaced : RecordWrite::Failed;
    }
    nlohmann::ordered_json &object = *read.value;
    if (payloadDigest) {
        const auto decoded = Draft::fromJson(object);
        if (!decoded || decoded.value->id != draftId
            || decoded.value->deliveryPayloadDigest() != *payloadDigest)
            return RecordWrite::Replaced;
    }
    if (!change(object))
        return RecordWrite::Written;
    return AtomicFile::writeJsonAtomically(path, object, JsonLayout::Pretty).ok ? RecordWrite::Written
                                                                                : RecordWrite::Failed;
}

bool DraftSender::persistIMessageDeliveryProgress(
    const QString &draftId, const DraftDeliveryProgress &progress, const std::optional<QString> &home)
{
    return mutateIMessageDraftJSON(draftId, settingProgress(progress), home);
}

bool DraftSender::persistIMessageSentAt(const QString &draftId, const QString &service, const QDateTime &now,
    const std::optional<QString> &home, const std::optional<QString> &payloadDigest)
{
    const auto settingSentAt = [&](nlohmann::ordered_json &object) {
        const auto existing = object.find("sent_at");
        if (existing != object.end() && existing->is_string() && !existing->get<std::string>().empty())
            return false; // the first send's time and service stay
        object["sent_at"] = IsoDate::format(now, IsoDate::Precision::Milliseconds).toStdString();
        object["send_service"] = service.toStdString();
        return true;
    };
    return mutateIMessageDraftVersion(draftId, payloadDigest, settingSentAt, home) == RecordWrite::Written;
}

} // namespace zarvo
