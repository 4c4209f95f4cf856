/*
 * Turns a set of draft fields into a JSON draft file below a test's home folder. The fields pass
 * through toJson and serialize, and write then picks folder and file name and hands the bytes to
 * writeFile; writeRaw joins at that last step with content of the caller's choosing. The static
 * helpers build nested records and whole sample drafts that can be changed before writing. A
 * failed folder or file step ends in std::runtime_error.
 */
#include "support/DraftFileBuilder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace zarvo {

namespace {

using nlohmann::ordered_json;

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// Leaves the key out when the optional is empty, so the file has no null for it. The test is on
// presence, not on the value: an optional holding false, 0 or an empty string is still written.
template <typename T> void putIf(ordered_json &j, const char *key, const std::optional<T> &value)
{
    if (value) {
        // The JSON library has no conversion for QString, so that type goes through utf8.
        if constexpr (std::is_same_v<T, QString>)
            j[key] = utf8(*value);
        else
            j[key] = *value;
    }
}

// Replaces whatever file is at the path. Throws when the folder or the file cannot be made, so
// that a test does not run on without its draft.
void writeFile(const QString &path, const QByteArray &content)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also makes missing parents and succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("cannot create " + folder).toStdString());
    // Only the innermost folder is set to 0700; parents that mkpath made keep their default mode.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path);
    // QSaveFile collects the bytes in a temporary file and commit renames it into place, so a
    // process watching the folder does not see half a draft. The chain stops at the first failure,
    // and without a commit an earlier file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw std::runtime_error(("cannot write " + path).toStdString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// Kept in step by hand with the assignments in toJson: a new key has to go into both at the same
// position.
QStringList DraftFileBuilder::keyOrder()
{
    return { QStringLiteral("id"), QStringLiteral("to_handle"), QStringLiteral("to_handle_name"),
        QStringLiteral("imessage_group"), QStringLiteral("body"), QStringLiteral("attachments"),
        QStringLiteral("delivery_progress"), QStringLiteral("in_reply_to_thread_id"),
        QStringLiteral("staged_at"), QStringLiteral("sent_at"), QStringLiteral("send_service"),
        QStringLiteral("source"), QStringLiteral("context_messages"), QStringLiteral("context_diagnostic"),
        QStringLiteral("scheduled_send_at"), QStringLiteral("schedule_hold_reason"),
        QStringLiteral("override_send"), QStringLiteral("schedule_approved"),
        QStringLiteral("schedule_approval_tag"), QStringLiteral("schema_version"), QStringLiteral("platform"),
        QStringLiteral("approval_state"), QStringLiteral("induced_by_unknown_contact"),
        QStringLiteral("quoted_message_id"), QStringLiteral("quoted_preview"),
        QStringLiteral("relay_executor") };
}

QString DraftFileBuilder::draftsFolder(Folder folder) const
{
    return QDir(m_home).filePath(folder == Folder::WhatsApp ? QStringLiteral(".pelta-mcp/drafts")
                                                            : QStringLiteral(".orrin-mcp/drafts"));
}

// The match is exact, so a draft with no platform, with "imessage" or with another spelling such
// as "WhatsApp" goes to the iMessage folder.
DraftFileBuilder::Folder DraftFileBuilder::folderFor(const DraftFileFields &fields)
{
    return fields.platform && *fields.platform == QLatin1String("whatsapp") ? Folder::WhatsApp
                                                                            : Folder::IMessage;
}

// ordered_json keeps keys in the order they are inserted, so the order of these statements is the
// order in the file. The id, to_handle, body and staged_at keys are written even when their
// strings are empty. Nested records go in without a check of their shape.
ordered_json DraftFileBuilder::toJson(const DraftFileFields &f)
{
    ordered_json j = ordered_json::object();
    j["id"] = utf8(f.id);
    j["to_handle"] = utf8(f.toHandle);
    putIf(j, "to_handle_name", f.toHandleName);
    putIf(j, "imessage_group", f.imessageGroup);
    j["body"] = utf8(f.body);
    putIf(j, "attachments", f.attachments);
    putIf(j, "delivery_progress", f.deliveryProgress);
    putIf(j, "in_reply_to_thread_id", f.inReplyToThreadId);
    j["staged_at"] = utf8(f.stagedAt);
    putIf(j, "sent_at", f.sentAt);
    putIf(j, "send_service", f.sendService);
    putIf(j, "source", f.source);
    putIf(j, "context_messages", f.contextMessages);
    putIf(j, "context_diagnostic", f.contextDiagnostic);
    putIf(j, "scheduled_send_at", f.scheduledSendAt);
    putIf(j, "schedule_hold_reason", f.scheduleHoldReason);
    putIf(j, "override_send", f.overrideSend);
    putIf(j, "schedule_approved", f.scheduleApproved);
    putIf(j, "schedule_approval_tag", f.scheduleApprovalTag);
    putIf(j, "schema_version", f.schemaVersion);
    putIf(j, "platform", f.platform);
    putIf(j, "approval_state", f.approvalState);
    putIf(j, "induced_by_unknown_contact", f.inducedByUnknownContact);
    putIf(j, "quoted_message_id", f.quotedMessageId);
    putIf(j, "quoted_preview", f.quotedPreview);
    putIf(j, "relay_executor", f.relayExecutor);
    return j;
}

// dump indents by two spaces, and throws if a nested record holds a string that is not valid
// UTF-8.
QByteArray DraftFileBuilder::serialize(const DraftFileFields &fields)
{
    return QByteArray::fromStdString(toJson(fields).dump(2)) + '\n';
}

// A folder given by the caller wins over the platform, which lets a test put a draft where it does
// not belong. With home /tmp/h, id d1 and neither platform nor folder set, the path is
// /tmp/h/.orrin-mcp/drafts/d1.json. A second write with the same id and folder replaces the first.
QString DraftFileBuilder::write(const DraftFileFields &fields, std::optional<Folder> folder) const
{
    const QString path = QDir(draftsFolder(folder.value_or(folderFor(fields)))).filePath(fields.id + ".json");
    writeFile(path, serialize(fields));
    return path;
}

QString DraftFileBuilder::writeRaw(Folder folder, const QString &fileName, const QByteArray &content) const
{
    const QString path = QDir(draftsFolder(folder)).filePath(fileName);
    writeFile(path, content);
    return path;
}

// Leaves the optionals unset, so toJson gives four keys and folderFor picks the iMessage folder.
DraftFileFields DraftFileBuilder::minimal(
    const QString &id, const QString &toHandle, const QString &body, const QString &stagedAt)
{
    DraftFileFields f;
    f.id = id;
    f.toHandle = toHandle;
    f.body = body;
    f.stagedAt = stagedAt;
    return f;
}

// Starts from minimal and sets the other 22 fields, so toJson gives the 26 keys of keyOrder. Some
// values repeat one another, such as the chat identifier in toHandle and imessageGroup, and have
// to be changed together.
DraftFileFields DraftFileBuilder::full(const QString &id)
{
    DraftFileFields f = minimal(id, QStringLiteral("imessage-group:iMessage;+;chat123456789012345678"),
        QStringLiteral("Running ten minutes late, save me a seat!"),
        QStringLiteral("2026-03-01T09:15:00.250Z"));
    f.toHandleName = QStringLiteral("Ava Thompson, Noah Patel");
    f.imessageGroup
        = groupTarget({ QStringLiteral("+12125550143"), QStringLiteral("noah.patel@example.com") },
            { QStringLiteral("Ava Thompson"), QStringLiteral("Noah Patel") },
            QStringLiteral("iMessage;+;chat123456789012345678"));
    // array() makes the value a JSON array even with a single element. The path is only text; no
    // file is created there.
    f.attachments = ordered_json::array({ attachment(QStringLiteral("/tmp/attachments/") + id
            + QStringLiteral("/6f1c2e0a-3b4d-4e5f-8a9b-0c1d2e3f4a5b.png"),
        QStringLiteral("map.png"), QStringLiteral("image/png"), 2048,
        QStringLiteral("6f1c2e0a-3b4d-4e5f-8a9b-0c1d2e3f4a5b"),
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")) });
    f.deliveryProgress = deliveryProgress(1, false, QStringLiteral("body"));
    f.inReplyToThreadId = 42;
    f.sentAt = QStringLiteral("2026-03-01T09:20:00.000Z");
    f.sendService = QStringLiteral("iMessage");
    f.source = QStringLiteral("test-client");
    f.contextMessages = ordered_json::array({ contextMessage(false, QStringLiteral("Where are you?"),
        QStringLiteral("2026-03-01T09:10:00.000Z"), QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001"),
        QStringLiteral("+12125550143"), QStringLiteral("Ava Thompson")) });
    f.contextDiagnostic
        = contextDiagnostic(QStringLiteral("ok"), { 7, 9 }, 1, QStringLiteral("2125550143"), 42);
    f.scheduledSendAt = QStringLiteral("2026-03-01T09:30:00.000Z");
    f.scheduleHoldReason = QStringLiteral("needs_approval");
    f.overrideSend = false;
    f.scheduleApproved = true;
    f.scheduleApprovalTag = QStringLiteral("c2lnbmF0dXJlLWJ5dGVzLWZvci10ZXN0cw==");
    f.schemaVersion = 1;
    f.platform = QStringLiteral("imessage");
    f.approvalState = QStringLiteral("approved");
    f.inducedByUnknownContact = true;
    f.quotedMessageId = QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001");
    // Reads quotedMessageId, so it has to come after that assignment; the id is also the guid of
    // the context message above.
    f.quotedPreview = quotedPreview(
        false, f.quotedMessageId, QStringLiteral("Where are you?"), QStringLiteral("Ava Thompson"));
    f.relayExecutor = QStringLiteral("device-7d3f");
    return f;
}

ordered_json DraftFileBuilder::attachment(const QString &path, std::optional<QString> filename,
    std::optional<QString> mimeType, std::optional<qint64> byteCount, std::optional<QString> assetId,
    std::optional<QString> sha256)
{
    ordered_json j = ordered_json::object();
    j["path"] = utf8(path);
    putIf(j, "filename", filename);
    putIf(j, "mime_type", mimeType);
    putIf(j, "byte_count", byteCount);
    putIf(j, "asset_id", assetId);
    putIf(j, "sha256", sha256);
    return j;
}

ordered_json DraftFileBuilder::deliveryProgress(
    qint64 completedAttachmentCount, bool bodySent, std::optional<QString> ambiguousPart)
{
    ordered_json j = ordered_json::object();
    j["completed_attachment_count"] = completedAttachmentCount;
    j["body_sent"] = bodySent;
    putIf(j, "ambiguous_part", ambiguousPart);
    return j;
}

ordered_json DraftFileBuilder::quotedPreview(bool fromMe, std::optional<QString> messageId,
    std::optional<QString> body, std::optional<QString> senderName)
{
    ordered_json j = ordered_json::object();
    putIf(j, "message_id", messageId);
    putIf(j, "body", body);
    j["from_me"] = fromMe;
    putIf(j, "sender_name", senderName);
    return j;
}

// Handles and names are matched by position only; lists of different length are written as they
// are.
ordered_json DraftFileBuilder::groupTarget(
    const QStringList &handles, const QStringList &names, std::optional<QString> chatGuid)
{
    ordered_json j = ordered_json::object();
    putIf(j, "chat_guid", chatGuid);
    // Created before the loop so that an empty list gives [] and not a missing key.
    j["participant_handles"] = ordered_json::array();
    for (const QString &h : handles)
        j["participant_handles"].push_back(utf8(h));
    j["participant_names"] = ordered_json::array();
    for (const QString &n : names)
        j["participant_names"].push_back(utf8(n));
    return j;
}

// The one guid fills both guid and message_id, so the two are equal or both absent.
ordered_json DraftFileBuilder::contextMessage(bool fromMe, std::optional<QString> body,
    std::optional<QString> sentAt, std::optional<QString> guid, std::optional<QString> senderHandle,
    std::optional<QString> senderName)
{
    ordered_json j = ordered_json::object();
    putIf(j, "guid", guid);
    putIf(j, "message_id", guid);
    j["from_me"] = fromMe;
    putIf(j, "sender_handle", senderHandle);
    putIf(j, "sender_name", senderName);
    putIf(j, "body", body);
    putIf(j, "sent_at", sentAt);
    return j;
}

ordered_json DraftFileBuilder::contextDiagnostic(const QString &status, const QList<qint64> &matchedHandleIds,
    qint64 messageCount, std::optional<QString> canonicalRecipient, std::optional<qint64> chatId,
    std::optional<QString> error)
{
    ordered_json j = ordered_json::object();
    j["status"] = utf8(status);
    putIf(j, "canonical_recipient", canonicalRecipient);
    j["matched_handle_ids"] = ordered_json::array();
    for (qint64 id : matchedHandleIds)
        j["matched_handle_ids"].push_back(id);
    putIf(j, "chat_id", chatId);
    j["message_count"] = messageCount;
    putIf(j, "error", error);
    return j;
}

} // namespace zarvo
