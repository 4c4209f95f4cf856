#pragma once

#include "models/ContextMessage.h"
#include "models/DecodeResult.h"
#include "whatsapp/WhatsAppRPCClient.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace zarvo::WhatsAppRPCClient {

// The service's answer to a send. `ok` false is a failed send, not an error of the call.
struct SendResult {
    bool ok = false;
    std::optional<QString> draft_id;
    std::optional<QString> message_id;
    std::optional<QString> sent_at;

    bool operator==(const SendResult &) const = default;
    static DecodeResult<SendResult> fromJson(const nlohmann::json &json);
};

// The service's answer to a reaction. `ok` false is a reaction that did not go through.
struct SendReactionResult {
    bool ok = false;
    std::optional<QString> draft_id;
    std::optional<QString> message_id;
    std::optional<QString> reacted_to_message_id;
    std::optional<QString> sent_at;

    bool operator==(const SendReactionResult &) const = default;
    static DecodeResult<SendReactionResult> fromJson(const nlohmann::json &json);
};

// Where the service stored one message's media on this machine. A result without `path` does
// not decode.
struct MediaDownloadResult {
    QString path;
    std::optional<QString> mime;

    bool operator==(const MediaDownloadResult &) const = default;
    static DecodeResult<MediaDownloadResult> fromJson(const nlohmann::json &json);
};

// The service's connection state ("connecting", "connected", "logged_out",
// "session_unreadable" or any other text, passed on unchanged) and the linked account.
struct ConnectionStatus {
    struct Me {
        std::optional<QString> jid;
        std::optional<QString> phone;
        bool operator==(const Me &) const = default;
    };
    QString state;
    std::optional<Me> me;

    bool operator==(const ConnectionStatus &) const = default;
    static DecodeResult<ConnectionStatus> fromJson(const nlohmann::json &json);
};

// One message of a thread as the service sent it, for readers that need no transcript record:
// bodies untrimmed and possibly absent, nothing filtered.
struct DecryptedThreadMessage {
    QString messageID;
    std::optional<QString> senderJID;
    bool fromMe = false;
    qint64 ts = 0; // Unix milliseconds
    std::optional<QString> body;

    bool operator==(const DecryptedThreadMessage &) const = default;
};

// An approval carries no result worth reading: any non-null value means it was accepted.
using ApproveResult = std::monostate;

inline constexpr const char *kDirectMessageSource = "first_party_inline_composer";
inline constexpr const char *kReactionSource = "first_party_message_tab";

// Parameter objects, as written on the wire.
nlohmann::json approveDraftParams(const QString &draftId, const QString &expectedPayloadDigest);
nlohmann::json draftIdParams(const QString &draftId);
nlohmann::json directMessageParams(const QString &threadJID, const QString &body);
// An empty emoji removes the user's reaction.
nlohmann::json reactionParams(const QString &threadJID, const QString &messageID, const QString &emoji);
// `before_ts` is left out entirely for the newest page.
nlohmann::json mediaDownloadParams(const QString &threadJID, const QString &messageID);
nlohmann::json getThreadParams(const QString &threadJID, int limit, std::optional<qint64> beforeMs);

// Blocking forms, for worker threads. A result that does not decode is a ReadError.
RPCOutcome<ApproveResult> approveDraftSync(
    const QString &draftId, const QString &expectedPayloadDigest, const CallOptions &options = {});
RPCOutcome<SendResult> sendDraftSync(const QString &draftId, const CallOptions &options = {});
RPCOutcome<SendResult> sendDirectMessageSync(
    const QString &threadJID, const QString &body, const CallOptions &options = {});
RPCOutcome<SendReactionResult> sendReactionSync(const QString &threadJID, const QString &messageID,
    const QString &emoji, const CallOptions &options = {});
RPCOutcome<MediaDownloadResult> downloadMediaSync(
    const QString &threadJID, const QString &messageID, const CallOptions &options = {});
RPCOutcome<QByteArray> getThreadSync(
    const QString &threadJID, int limit, std::optional<qint64> beforeMs, const CallOptions &options = {});
RPCOutcome<ConnectionStatus> getConnectionStatusSync(const CallOptions &options = {});
// The newest page of a thread, in the service's order. A page that does not decode is a
// ReadError.
RPCOutcome<QList<DecryptedThreadMessage>> getThreadMessagesSync(
    const QString &threadJID, int limit, const CallOptions &options = {});
// Asks the service to unlink this machine and drop its session; only success matters.
RPCOutcome<QByteArray> unlinkAndResetSync(const CallOptions &options = {});

// Asynchronous forms: the outcome reaches `done` on the thread of `context`.
void approveDraft(const QString &draftId, const QString &expectedPayloadDigest, QObject *context,
    std::function<void(RPCOutcome<ApproveResult>)> done, const CallOptions &options = {});
void sendDraft(const QString &draftId, QObject *context, std::function<void(RPCOutcome<SendResult>)> done,
    const CallOptions &options = {});
void sendDirectMessage(const QString &threadJID, const QString &body, QObject *context,
    std::function<void(RPCOutcome<SendResult>)> done, const CallOptions &options = {});
void sendReaction(const QString &threadJID, const QString &messageID, const QString &emoji, QObject *context,
    std::function<void(RPCOutcome<SendReactionResult>)> done, const CallOptions &options = {});
void downloadMedia(const QString &threadJID, const QString &messageID, QObject *context,
    std::function<void(RPCOutcome<MediaDownloadResult>)> done, const CallOptions &options = {});
void getConnectionStatus(QObject *context, std::function<void(RPCOutcome<ConnectionStatus>)> done,
    const CallOptions &options = {});
void unlinkAndReset(
    QObject *context, std::function<void(RPCOutcome<QByteArray>)> done, const CallOptions &options = {});
// The page's result bytes, for decodeThreadMessages.
void getThread(const QString &threadJID, int limit, std::optional<qint64> beforeMs, QObject *context,
    std::function<void(RPCOutcome<QByteArray>)> done, const CallOptions &options = {});

// One "getThread" page as transcript records, newest service entry last in, first out: the
// service's order reversed. Messages with neither text nor downloadable media are dropped; one
// malformed message fails the page.
DecodeResult<QList<ContextMessage>> decodeThreadMessages(const QByteArray &resultBytes);

} // namespace zarvo::WhatsAppRPCClient
