#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// Every field a staged draft file can carry, in the order the file lists them. Nested
// records are kept as JSON values so a test can also write shapes the application rejects;
// the static helpers of DraftFileBuilder build the well-formed ones.
struct DraftFileFields {
    QString id;
    QString toHandle;
    std::optional<QString> toHandleName;
    std::optional<nlohmann::ordered_json> imessageGroup;
    QString body;
    std::optional<nlohmann::ordered_json> attachments; // array
    std::optional<nlohmann::ordered_json> deliveryProgress;
    std::optional<qint64> inReplyToThreadId;
    QString stagedAt;
    std::optional<QString> sentAt;
    std::optional<QString> sendService;
    std::optional<QString> source;
    std::optional<nlohmann::ordered_json> contextMessages; // array
    std::optional<nlohmann::ordered_json> contextDiagnostic; // object or bare string
    std::optional<QString> scheduledSendAt;
    std::optional<QString> scheduleHoldReason;
    std::optional<bool> overrideSend;
    std::optional<bool> scheduleApproved;
    std::optional<QString> scheduleApprovalTag;
    std::optional<qint64> schemaVersion;
    std::optional<QString> platform; // "imessage" or "whatsapp"
    std::optional<QString> approvalState; // "pending" or "approved"
    std::optional<bool> inducedByUnknownContact;
    std::optional<QString> quotedMessageId;
    std::optional<nlohmann::ordered_json> quotedPreview;
    std::optional<QString> relayExecutor;
};

// Writes draft files the way the MCP servers and the WhatsApp service stage them:
// <home>/.orrin-mcp/drafts/<id>.json for iMessage and <home>/.pelta-mcp/drafts/<id>.json
// for WhatsApp, pretty-printed with snake_case keys in the record's field order and absent
// optionals left out.
class DraftFileBuilder {
public:
    enum class Folder { IMessage, WhatsApp };

    explicit DraftFileBuilder(QString home)
        : m_home(std::move(home))
    {
    }

    QString home() const { return m_home; }
    // <home>/.orrin-mcp/drafts or <home>/.pelta-mcp/drafts (not created).
    QString draftsFolder(Folder folder) const;
    // The folder a draft belongs in: WhatsApp when its platform is "whatsapp".
    static Folder folderFor(const DraftFileFields &fields);

    // Writes the draft and returns the file's path (folders created, mode 0700/0600).
    QString write(const DraftFileFields &fields, std::optional<Folder> folder = std::nullopt) const;
    // Writes `content` unchanged as <folder>/<fileName> (for malformed or foreign files).
    QString writeRaw(Folder folder, const QString &fileName, const QByteArray &content) const;

    static nlohmann::ordered_json toJson(const DraftFileFields &fields);
    static QByteArray serialize(const DraftFileFields &fields);

    // A pending draft with the four required fields.
    static DraftFileFields minimal(
        const QString &id, const QString &toHandle, const QString &body, const QString &stagedAt);
    // A draft with every one of its 26 fields set to a plausible value.
    static DraftFileFields full(const QString &id);

    // Well-formed nested records, keys in their record order.
    static nlohmann::ordered_json attachment(const QString &path,
        std::optional<QString> filename = std::nullopt, std::optional<QString> mimeType = std::nullopt,
        std::optional<qint64> byteCount = std::nullopt, std::optional<QString> assetId = std::nullopt,
        std::optional<QString> sha256 = std::nullopt);
    static nlohmann::ordered_json deliveryProgress(
        qint64 completedAttachmentCount, bool bodySent, std::optional<QString> ambiguousPart = std::nullopt);
    static nlohmann::ordered_json quotedPreview(bool fromMe, std::optional<QString> messageId = std::nullopt,
        std::optional<QString> body = std::nullopt, std::optional<QString> senderName = std::nullopt);
    static nlohmann::ordered_json groupTarget(
        const QStringList &handles, const QStringList &names, std::optional<QString> chatGuid = std::nullopt);
    static nlohmann::ordered_json contextMessage(bool fromMe, std::optional<QString> body,
        std::optional<QString> sentAt = std::nullopt, std::optional<QString> guid = std::nullopt,
        std::optional<QString> senderHandle = std::nullopt, std::optional<QString> senderName = std::nullopt);
    static nlohmann::ordered_json contextDiagnostic(const QString &status,
        const QList<qint64> &matchedHandleIds, qint64 messageCount,
        std::optional<QString> canonicalRecipient = std::nullopt, std::optional<qint64> chatId = std::nullopt,
        std::optional<QString> error = std::nullopt);

    // The 26 keys in record order.
    static QStringList keyOrder();

private:
    QString m_home;
};

} // namespace zarvo
