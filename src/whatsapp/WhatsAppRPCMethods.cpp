/*
 * Gives the service's methods typed parameters and results on top of callSync. A params function
 * builds the JSON, a blocking Sync function makes the call and decodes the result, and its
 * asynchronous twin runs that same function through runAsync. The member readers throw Fail at the
 * first bad value; the functions that start a decode catch it and return a DecodeError, which the
 * Sync functions turn into an RPCError. Thread pages are first read into a checked ThreadMessage
 * list, from which two different message lists are built.
 */
#include "whatsapp/WhatsAppRPCMethods.h"

#include "core/IsoDate.h"
#include "core/JsonReader.h"

#include <QDateTime>
#include <QTimeZone>

namespace zarvo::WhatsAppRPCClient {

using nlohmann::json;

namespace {

// Carries the path and reason of a bad member out of nested readers. It must be caught within this
// file, because the public functions report failures as return values.
struct Fail {
    DecodeError error;
};

// Missing and null both give nullopt, while a value of another type throws. The path is a prefix
// that is empty at the top level or ends in a dot, so "messages[0]." and "body" make
// "messages[0].body". An empty string counts as present.
std::optional<QString> optString(const json &object, const char *key, const QString &path)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw Fail { { path + QLatin1String(key), QStringLiteral("expected a string") } };
    return QString::fromStdString(it->get<std::string>());
}

// Missing or null is reported as "required", a wrong type as "expected a string" by optString. An
// empty string passes.
QString reqString(const json &object, const char *key, const QString &path)
{
    auto value = optString(object, key, path);
    if (!value)
        throw Fail { { path + QLatin1String(key), QStringLiteral("required") } };
    return *value;
}

std::optional<bool> optBool(const json &object, const char *key, const QString &path)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // Only true and false are accepted; 0, 1 or "true" throw.
    if (!it->is_boolean())
        throw Fail { { path + QLatin1String(key), QStringLiteral("expected a boolean") } };
    return it->get<bool>();
}

bool reqBool(const json &object, const char *key, const QString &path)
{
    auto value = optBool(object, key, path);
    if (!value)
        throw Fail { { path + QLatin1String(key), QStringLiteral("required") } };
    return *value;
}

qint64 reqInt64(const json &object, const char *key, const QString &path)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw Fail { { path + QLatin1String(key), QStringLiteral("required") } };
    // The JSON library keeps non-negative integers as unsigned, so one above the signed maximum
    // has to be caught before the conversion would wrap it: 9223372036854775808 is refused. A
    // number written as 5.0 is a float and is refused too.
    if (!it->is_number_integer()
        || (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
        throw Fail { { path + QLatin1String(key), QStringLiteral("expected a 64-bit integer") } };
    return it->get<qint64>();
}

// The pointer leads into the given object, so it must not be used after the parsed value is
// changed or destroyed. Null means missing or null, not a wrong type, which throws.
const json *optObject(const json &object, const char *key, const QString &path)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    if (!it->is_object())
        throw Fail { { path + QLatin1String(key), QStringLiteral("expected an object") } };
    return &*it;
}

std::optional<QString> trimmedOrAbsent(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // "  Ann " gives "Ann", and a text of blanks alone gives nullopt, so callers need no separate
    // test for empty text.
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<QString> iso(qint64 ms)
{
    // Takes milliseconds since the epoch and formats them in UTC, so the text doesn't depend on
    // the machine's time zone. A time that formats to nothing becomes absent instead of an empty
    // string.
    const QString text = IsoDate::format(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<json> parseResult(const QByteArray &bytes)
{
    // Accepts any JSON value and drops the parser's message; the callers check the shape and
    // report failures in their own words.
    return parseFrame(bytes, false).value;
}

// Errors of the call itself pass through unchanged. Bytes that don't parse and members that don't
// fit both become read errors, the latter with the member's path in the text, so a caller handles
// a single error type.
template <typename T>
RPCOutcome<T> decodeOutcome(RPCOutcome<QByteArray> raw, DecodeResult<T> (*decode)(const json &))
{
    if (!raw)
        return RPCOutcome<T>::failure(*raw.error);
    const std::optional<json> value = parseResult(*raw.value);
    if (!value)
        return RPCOutcome<T>::failure(RPCError::readError(QStringLiteral("the result is not JSON")));
    DecodeResult<T> decoded = decode(*value);
    if (!decoded)
        return RPCOutcome<T>::failure(RPCError::readError(decoded.error->describe()));
    return RPCOutcome<T>::success(std::move(*decoded.value));
}

DecodeResult<SendResult> decodeSend(const json &value)
{
    return SendResult::fromJson(value);
}

DecodeResult<SendReactionResult> decodeReaction(const json &value)
{
    return SendReactionResult::fromJson(value);
}

DecodeResult<MediaDownloadResult> decodeMedia(const json &value)
{
    return MediaDownloadResult::fromJson(value);
}

// The content of the result is ignored: any result that got through decodeReply means success, and
// a null one has already failed there.
RPCOutcome<ApproveResult> approveFrom(RPCOutcome<QByteArray> raw)
{
    if (!raw)
        return RPCOutcome<ApproveResult>::failure(*raw.error);
    return RPCOutcome<ApproveResult>::success({});
}

} // namespace

// Only "ok" is required, and unknown members are ignored. An "ok" of false still decodes as a
// success, so callers must look at result.ok as well as at the outcome.
DecodeResult<SendResult> SendResult::fromJson(const json &value)
{
    if (!value.is_object())
        return { std::nullopt, DecodeError { {}, QStringLiteral("expected an object") } };
    try {
        SendResult result;
        result.ok = reqBool(value, "ok", {});
        result.draft_id = optString(value, "draft_id", {});
        result.message_id = optString(value, "message_id", {});
        result.sent_at = optString(value, "sent_at", {});
        return { result, std::nullopt };
    } catch (const Fail &fail) {
        return { std::nullopt, fail.error };
    }
}

// Follows the rules of SendResult::fromJson, with "ok" again the only required member. Members are
// read one after another, so with several bad ones the first in this order is reported.
DecodeResult<SendReactionResult> SendReactionResult::fromJson(const json &value)
{
    if (!value.is_object())
        return { std::nullopt, DecodeError { {}, QStringLiteral("expected an object") } };
    try {
        SendReactionResult result;
        result.ok = reqBool(value, "ok", {});
        result.draft_id = optString(value, "draft_id", {});
        result.message_id = optString(value, "message_id", {});
        result.reacted_to_message_id = optString(value, "reacted_to_message_id", {});
        result.sent_at = optString(value, "sent_at", {});
        return { result, std::nullopt };
    } catch (const Fail &fail) {
        return { std::nullopt, fail.error };
    }
}

DecodeResult<MediaDownloadResult> MediaDownloadResult::fromJson(const json &value)
{
    if (!value.is_object())
        return { std::nullopt, DecodeError { {}, QStringLiteral("expected an object") } };
    try {
        MediaDownloadResult result;
        // A download without a path is of no use to the caller, so its absence fails the decode.
        // Whether the file exists isn't checked here.
        result.path = reqString(value, "path", {});
        result.mime = optString(value, "mime", {});
        return { result, std::nullopt };
    } catch (const Fail &fail) {
        return { std::nullopt, fail.error };
    }
}

json approveDraftParams(const QString &draftId, const QString &expectedPayloadDigest)
{
    return { { "draft_id", draftId.toStdString() },
        { "expected_payload_digest", expectedPayloadDigest.toStdString() } };
}

json draftIdParams(const QString &draftId)
{
    // Both pairs of braces are needed: the JSON library reads a list of string-and-value pairs as
    // an object, while a single pair of braces would give the array ["draft_id", "..."].
    return { { "draft_id", draftId.toStdString() } };
}

json directMessageParams(const QString &threadJID, const QString &body)
{
    // The source is a constant rather than a parameter, so each direct message built here carries
    // the same one.
    return { { "thread_jid", threadJID.toStdString() }, { "body", body.toStdString() },
        { "source", kDirectMessageSource } };
}

json reactionParams(const QString &threadJID, const QString &messageID, const QString &emoji)
{
    return { { "thread_jid", threadJID.toStdString() }, { "message_id", messageID.toStdString() },
        { "emoji", emoji.toStdString() }, { "source", kReactionSource } };
}

json mediaDownloadParams(const QString &threadJID, const QString &messageID)
{
    return { { "thread_jid", threadJID.toStdString() }, { "message_id", messageID.toStdString() } };
}

json getThreadParams(const QString &threadJID, int limit, std::optional<qint64> beforeMs)
{
    json params = { { "thread_jid", threadJID.toStdString() }, { "limit", limit } };
    // Without a bound the member is left out rather than sent as null. The optional is tested, not
    // the number, so a bound of 0 is still sent.
    if (beforeMs)
        params["before_ts"] = *beforeMs;
    return params;
}

RPCOutcome<ApproveResult> approveDraftSync(
    const QString &draftId, const QString &expectedPayloadDigest, const CallOptions &options)
{
    return approveFrom(callSync(
        QStringLiteral("approveDraft"), approveDraftParams(draftId, expectedPayloadDigest), options));
}

// Nothing is tried a second time here. A timeout while reading comes after the request was
// written, so the service may have sent the draft even though this returns a failure; a caller
// that repeats the call risks sending twice.
RPCOutcome<SendResult> sendDraftSync(const QString &draftId, const CallOptions &options)
{
    return decodeOutcome<SendResult>(
        callSync(QStringLiteral("sendDraft"), draftIdParams(draftId), options), decodeSend);
}

RPCOutcome<SendResult> sendDirectMessageSync(
    const QString &threadJID, const QString &body, const CallOptions &options)
{
    return decodeOutcome<SendResult>(
        callSync(QStringLiteral("sendDirectMessage"), directMessageParams(threadJID, body), options),
        decodeSend);
}

RPCOutcome<SendReactionResult> sendReactionSync(
    const QString &threadJID, const QString &messageID, const QString &emoji, const CallOptions &options)
{
    return decodeOutcome<SendReactionResult>(
        callSync(QStringLiteral("sendReaction"), reactionParams(threadJID, messageID, emoji), options),
        decodeReaction);
}

RPCOutcome<MediaDownloadResult> downloadMediaSync(
    const QString &threadJID, const QString &messageID, const CallOptions &options)
{
    return decodeOutcome<MediaDownloadResult>(
        callSync(QStringLiteral("downloadMedia"), mediaDownloadParams(threadJID, messageID), options),
        decodeMedia);
}

// Hands back the result as undecoded JSON bytes, in the form decodeThreadMessages takes.
RPCOutcome<QByteArray> getThreadSync(
    const QString &threadJID, int limit, std::optional<qint64> beforeMs, const CallOptions &options)
{
    return callSync(QStringLiteral("getThread"), getThreadParams(threadJID, limit, beforeMs), options);
}

// As in the wrappers below, [=] copies the arguments, references included, because the work may
// run after this call has returned.
void approveDraft(const QString &draftId, const QString &expectedPayloadDigest, QObject *context,
    std::function<void(RPCOutcome<ApproveResult>)> done, const CallOptions &options)
{
    runAsync<ApproveResult>(
        [=] { return approveDraftSync(draftId, expectedPayloadDigest, options); }, context, std::move(done));
}

void sendDraft(const QString &draftId, QObject *context, std::function<void(RPCOutcome<SendResult>)> done,
    const CallOptions &options)
{
    runAsync<SendResult>([=] { return sendDraftSync(draftId, options); }, context, std::move(done));
}

// Deleting the context doesn't take the message back: the worker still makes the call, and only
// the delivery to done is dropped.
void sendDirectMessage(const QString &threadJID, const QString &body, QObject *context,
    std::function<void(RPCOutcome<SendResult>)> done, const CallOptions &options)
{
    runAsync<SendResult>(
        [=] { return sendDirectMessageSync(threadJID, body, options); }, context, std::move(done));
}

void sendReaction(const QString &threadJID, const QString &messageID, const QString &emoji, QObject *context,
    std::function<void(RPCOutcome<SendReactionResult>)> done, const CallOptions &options)
{
    runAsync<SendReactionResult>(
        [=] { return sendReactionSync(threadJID, messageID, emoji, options); }, context, std::move(done));
}

void downloadMedia(const QString &threadJID, const QString &messageID, QObject *context,
    std::function<void(RPCOutcome<MediaDownloadResult>)> done, const CallOptions &options)
{
    runAsync<MediaDownloadResult>(
        [=] { return downloadMediaSync(threadJID, messageID, options); }, context, std::move(done));
}

void getThread(const QString &threadJID, int limit, std::optional<qint64> beforeMs, QObject *context,
    std::function<void(RPCOutcome<QByteArray>)> done, const CallOptions &options)
{
    runAsync<QByteArray>(
        [=] { return getThreadSync(threadJID, limit, beforeMs, options); }, context, std::move(done));
}

namespace {

// One message of a "getThread" page, every member checked, nothing dropped yet.
struct ThreadMessage {
    QString messageId;
    // Optional on the wire, but without it decodeThreadMessages can't build an attachment
    // reference.
    std::optional<QString> threadJid;
    std::optional<QString> senderJid;
    std::optional<QString> senderName;
    bool fromMe = false;
    // Milliseconds since the epoch, as iso() expects.
    qint64 ts = 0;
    std::optional<QString> body;
    std::optional<QString> mime;
    std::optional<QString> filename;
    bool downloadable = false;
    QList<MessageReaction> reactions;
};

// The path names this entry with a trailing dot, as in "messages[3].", ready to be put before a
// member name. When the entry itself is wrong, chopped(1) removes the dot and the error names
// "messages[3]".
ThreadMessage readThreadMessage(const json &entry, const QString &path)
{
    if (!entry.is_object())
        throw Fail { { path.chopped(1), QStringLiteral("expected an object") } };
    ThreadMessage m;
    m.messageId = reqString(entry, "message_id", path);
    m.threadJid = optString(entry, "thread_jid", path);
    m.senderJid = optString(entry, "sender_jid", path);
    m.senderName = optString(entry, "sender_name", path);
    m.fromMe = reqBool(entry, "from_me", path);
    m.ts = reqInt64(entry, "ts", path);
    m.body = optString(entry, "body", path);
    // The value is thrown away; the call is there for its type check, so a "message_type" that
    // isn't a string still fails the page. The caption below is treated the same way.
    optString(entry, "message_type", path);
    if (const json *meta = optObject(entry, "attachment_meta", path)) {
        const QString metaPath = path + QStringLiteral("attachment_meta.");
        optString(*meta, "caption", metaPath);
        m.filename = optString(*meta, "filename", metaPath);
        m.mime = optString(*meta, "mime", metaPath);
    }
    // A missing flag means no download is offered.
    m.downloadable = optBool(entry, "media_downloadable", path).value_or(false);
    const auto reactionList = entry.find("reactions");
    // Missing or null reactions leave the list empty; any other value that isn't an array fails
    // the page.
    if (reactionList != entry.end() && !reactionList->is_null()) {
        if (!reactionList->is_array())
            throw Fail { { path + QStringLiteral("reactions"), QStringLiteral("expected an array") } };
        for (std::size_t r = 0; r < reactionList->size(); ++r) {
            const json &item = (*reactionList)[r];
            // The prefixes nest, so a bad emoji in the first reaction of the third message is
            // reported as "messages[2].reactions[0].emoji".
            const QString rpath = path + QStringLiteral("reactions[%1].").arg(r);
            if (!item.is_object())
                throw Fail { { rpath.chopped(1), QStringLiteral("expected an object") } };
            MessageReaction reaction;
            reaction.kind = MessageReaction::Kind::Emoji;
            reaction.emoji = reqString(item, "emoji", rpath);
            // Read before the sender is known to matter, so that a wrong type fails for our own
            // reactions too. The values are kept only when someone else reacted.
            const auto rSender = optString(item, "sender_jid", rpath);
            const auto rName = optString(item, "sender_name", rpath);
            reaction.from_me = reqBool(item, "from_me", rpath);
            reaction.sent_at = iso(reqInt64(item, "ts", rpath));
            if (!reaction.from_me) {
                reaction.sender_handle = rSender;
                reaction.sender_name = trimmedOrAbsent(rName);
            }
            m.reactions.append(reaction);
        }
    }
    return m;
}

// The page's messages in the service's order; the first malformed one fails them all.
DecodeResult<QList<ThreadMessage>> readThreadPage(const QByteArray &resultBytes)
{
    using Result = DecodeResult<QList<ThreadMessage>>;
    const std::optional<json> value = parseResult(resultBytes);
    // Bytes that aren't JSON and JSON that isn't an object give the same error, as parseResult
    // keeps no reason.
    if (!value || !value->is_object())
        return Result { std::nullopt, DecodeError { {}, QStringLiteral("expected an object") } };
    const auto messages = value->find("messages");
    // Unlike the reactions of a message, this array is required: a page with no messages must send
    // an empty one, which gives an empty list and no error.
    if (messages == value->end() || !messages->is_array())
        return Result { std::nullopt,
            DecodeError { QStringLiteral("messages"), QStringLiteral("expected an array") } };
    try {
        QList<ThreadMessage> out;
        out.reserve(qsizetype(messages->size()));
        for (std::size_t i = 0; i < messages->size(); ++i)
            out.append(readThreadMessage((*messages)[i], QStringLiteral("messages[%1].").arg(i)));
        return Result { out, std::nullopt };
    } catch (const Fail &fail) {
        return Result { std::nullopt, fail.error };
    }
}

} // namespace

DecodeResult<ConnectionStatus> ConnectionStatus::fromJson(const json &value)
{
    if (!value.is_object())
        return { std::nullopt, DecodeError { {}, QStringLiteral("expected an object") } };
    try {
        ConnectionStatus status;
        // Kept as the service's text without comparing it to known states, so a new state doesn't
        // break the decode; code that reads it has to cope with unknown ones.
        status.state = reqString(value, "state", {});
        // Missing or null leaves the account absent. An empty object gives an account that is
        // present but has neither jid nor phone, so having an account doesn't mean a number is
        // known.
        if (const json *me = optObject(value, "me", {})) {
            Me account;
            account.jid = optString(*me, "jid", QStringLiteral("me."));
            account.phone = optString(*me, "phone", QStringLiteral("me."));
            status.me = account;
        }
        return { status, std::nullopt };
    } catch (const Fail &fail) {
        return { std::nullopt, fail.error };
    }
}

RPCOutcome<ConnectionStatus> getConnectionStatusSync(const CallOptions &options)
{
    return decodeOutcome<ConnectionStatus>(
        callSync(QStringLiteral("getConnectionStatus"), json::object(), options), ConnectionStatus::fromJson);
}

void getConnectionStatus(
    QObject *context, std::function<void(RPCOutcome<ConnectionStatus>)> done, const CallOptions &options)
{
    runAsync<ConnectionStatus>([=] { return getConnectionStatusSync(options); }, context, std::move(done));
}

// Keeps the service's order and every message of the page, those without text included.
// decodeThreadMessages differs in both: it reverses the order and drops messages with nothing to
// show.
RPCOutcome<QList<DecryptedThreadMessage>> getThreadMessagesSync(
    const QString &threadJID, int limit, const CallOptions &options)
{
    using Outcome = RPCOutcome<QList<DecryptedThreadMessage>>;
    RPCOutcome<QByteArray> raw = getThreadSync(threadJID, limit, std::nullopt, options);
    if (!raw)
        return Outcome::failure(*raw.error);
    DecodeResult<QList<ThreadMessage>> page = readThreadPage(*raw.value);
    if (!page)
        return Outcome::failure(RPCError::readError(page.error->describe()));
    QList<DecryptedThreadMessage> out;
    out.reserve(page.value->size());
    for (const ThreadMessage &m : std::as_const(*page.value))
        out.append({ m.messageId, m.senderJid, m.fromMe, m.ts, m.body });
    return Outcome::success(std::move(out));
}

// Returns the raw result bytes. As with the other calls, a reply whose result is null counts as a
// failure, because decodeReply refuses it.
RPCOutcome<QByteArray> unlinkAndResetSync(const CallOptions &options)
{
    return callSync(QStringLiteral("unlinkAndReset"), json::object(), options);
}

void unlinkAndReset(
    QObject *context, std::function<void(RPCOutcome<QByteArray>)> done, const CallOptions &options)
{
    runAsync<QByteArray>([=] { return unlinkAndResetSync(options); }, context, std::move(done));
}

// Turns a raw page into context messages in the reverse of the service's order. One malformed
// message fails the whole page, while a well-formed one with nothing to show is just left out.
DecodeResult<QList<ContextMessage>> decodeThreadMessages(const QByteArray &resultBytes)
{
    using Result = DecodeResult<QList<ContextMessage>>;
    DecodeResult<QList<ThreadMessage>> page = readThreadPage(resultBytes);
    if (!page)
        return Result { std::nullopt, page.error };
    QList<ContextMessage> out;
    // The test uses i before it is lowered, so the body sees size - 1 down to 0: three messages
    // give 2, 1, 0, and an empty page never enters the loop.
    for (qsizetype i = page.value->size(); i-- > 0;) {
        const ThreadMessage &m = page.value->at(i);
        QList<MessageAttachmentRef> attachments;
        // A reference needs the thread as well as the message, since downloadMedia asks for both;
        // a downloadable message without a thread gets no attachment.
        if (m.downloadable && m.threadJid) {
            MessageAttachmentRef ref;
            ref.mimeType = m.mime;
            ref.name = m.filename;
            // The page reader takes no size from the reply, so 0 here doesn't mean an empty file.
            ref.byteCount = 0;
            ref.whatsappThreadJID = m.threadJid;
            ref.whatsappMessageID = m.messageId;
            attachments.append(ref);
        }
        const std::optional<QString> text = trimmedOrAbsent(m.body);
        // A body of blanks counts as no text. Such a message stays if it has an attachment;
        // otherwise it is dropped, and its reactions go with it.
        if (!text && attachments.isEmpty())
            continue;

        ContextMessage message;
        message.guid = m.messageId;
        message.message_id = m.messageId;
        message.from_me = m.fromMe;
        // Our own messages carry no sender even if the service names one, so from_me alone marks
        // them; reactions follow the same rule.
        if (!m.fromMe) {
            message.sender_handle = m.senderJid;
            message.sender_name = trimmedOrAbsent(m.senderName);
        }
        message.body = text;
        message.sent_at = iso(m.ts);
        message.reactions = m.reactions;
        message.attachments = attachments;
        out.append(message);
    }
    return Result { out, std::nullopt };
}

} // namespace zarvo::WhatsAppRPCClient
