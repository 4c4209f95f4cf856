#pragma once

#include "models/ApprovalState.h"
#include "models/ContextDiagnostic.h"
#include "models/ContextMessage.h"
#include "models/DecodeResult.h"
#include "models/DraftAttachment.h"
#include "models/DraftDeliveryProgress.h"
#include "models/IMessageGroupDraftTarget.h"
#include "models/Platform.h"
#include "models/QuotedPreview.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// One staged outgoing message, proposed by an AI client or a feature of the application and
// sent only after the user approves it. Each draft is one JSON file, "<id>.json", in the drafts
// folder of its platform; processes outside the application read and write the same files.
//
// The JSON key of each field is its name. `id`, `to_handle`, `body` and `staged_at` are
// required; every other field is optional and left out of the JSON when absent. Times are kept
// as the stored text and never re-formatted; texts are compared exactly.
struct Draft {
    QString id; // also the file's base name and the name of its attachment folder
    QString to_handle; // phone, e-mail, WhatsApp id, or an iMessage group's canonical recipient
    std::optional<QString> to_handle_name;
    std::optional<IMessageGroupDraftTarget> imessage_group;
    QString body;
    std::optional<QList<DraftAttachment>> attachments; // in sending order, before the body
    std::optional<DraftDeliveryProgress> delivery_progress;
    std::optional<qint64> in_reply_to_thread_id;
    QString staged_at;
    std::optional<QString> sent_at; // absent while pending
    std::optional<QString> send_service; // "iMessage", "RCS" or "SMS"
    std::optional<QString> source;
    std::optional<QList<ContextMessage>> context_messages;
    std::optional<ContextDiagnostic> context_diagnostic;
    std::optional<QString> scheduled_send_at;
    std::optional<QString> schedule_hold_reason;
    std::optional<bool> override_send;
    std::optional<bool> schedule_approved;
    std::optional<QString> schedule_approval_tag; // standard base64
    std::optional<qint64> schema_version;
    std::optional<Platform> platform; // absent means iMessage wherever it matters
    std::optional<ApprovalState> approval_state;
    std::optional<bool> induced_by_unknown_contact;
    std::optional<QString> quoted_message_id;
    std::optional<QuotedPreview> quoted_preview;
    std::optional<QString> relay_executor; // device id of the computer that must send it

    bool operator==(const Draft &) const = default;

    // The platform, iMessage when absent.
    Platform effectivePlatform() const { return platform.value_or(Platform::IMessage); }

    // The label of the recipient in lists, history, notifications and review: the group label
    // for a group draft; "Group thread" (with " with <name>" when a non-empty name is set) for
    // a group key without group details; else the name when set, even empty; else the handle.
    QString recipientDisplayName() const;

    // The same draft with `schedule_approval_tag` replaced (absent clears it).
    [[nodiscard]] Draft replacingScheduleApprovalTag(std::optional<QString> tag) const;

    // All or nothing: a missing or null required key, a value of the wrong JSON type, an enum
    // value that is not one of its raw values exactly, or any failure inside a nested record or
    // list element rejects the whole draft, with the path of the offending value. Keys that are
    // not fields are ignored (and lost when the draft is written back).
    static DecodeResult<Draft> fromJson(const nlohmann::ordered_json &json);

    // The keys in field order; absent fields left out.
    nlohmann::ordered_json toJson() const;
};

} // namespace zarvo
