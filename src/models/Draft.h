#pragma once

#include "models/ApprovalState.h"
#include "models/ApprovalVerifier.h"
#include "models/ContextDiagnostic.h"
#include "models/ContextMessage.h"
#include "models/DecodeResult.h"
#include "models/DraftAttachment.h"
#include "models/DraftDeliveryProgress.h"
#include "models/IMessageGroupDraftTarget.h"
#include "models/Platform.h"
#include "models/QuotedPreview.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// Names the layout (version 1) of the text that delivery payload digests are computed over. The
// WhatsApp service computes the same digest over the same draft file, so both must use this text.
inline constexpr const char *kDeliveryPayloadVersionTag = "zarvo-delivery-payload/1";
// Opens the elements a draft to a group chat not yet made adds to its payload digest: the
// participants' handles exactly as they reach Messages.
inline constexpr const char *kPendingGroupParticipantsTag = "pending-group-participants";

// The scope of a draft's schedule approval, the marker of an approval to send it now (override_send),
// and the marker before the sending computer's id when the draft names one.
inline constexpr const char *kScheduleApprovalScope = "zarvo-schedule/v1";
inline constexpr const char *kScheduleOverrideMarker = ";send-now";
inline constexpr const char *kScheduleExecutorMarker = ";executor=";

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

    // --- Integrity rules. None reads an attachment file, writes anything or throws. ---

    // SHA-256 (64 lower-case hexadecimal characters) of the canonical join of everything that
    // would be delivered: the version tag, id, platform word, recipient (the group's canonical
    // recipient for a group draft), body, quoted message id, schedule time, the attachment count
    // and six elements per attachment; for an iMessage group without a chat GUID, then the
    // participants tag, their count and each handle exactly as stored. Equal digests mean the
    // same delivery to the same people.
    QString deliveryPayloadDigest() const;

    // An iMessage draft to a group whose chat has no GUID yet: it is found in chat.db, or made,
    // from the participants' handles.
    bool isPendingIMessageGroup() const;

    // The first reason the attachments may not be sent, as a sentence for the user; none when
    // they may. Checks the count, the owner id, and per attachment the asset id, fingerprint,
    // byte count, size limits and that the path lies in the draft's own managed folder below
    // the storage home.
    std::optional<QString> attachmentReviewIssue() const;

    // A sentence when this computer must not send the draft, given its device id (none when it
    // has none); none when it may.
    std::optional<QString> executorRefusal(const std::optional<QString> &localDeviceID) const;

    // The approval scope a schedule approval tag of this draft covers; it names a request to send
    // now and the assigned computer, so a tag covers no other request or assignment: override_send
    // written into the file by another process voids the approval instead of skipping the time,
    // the quiet hours and the staleness rule.
    QString scheduleApprovalScopeForDraft() const;

    // The recipient the approval and the digest cover: the group's canonical recipient, else
    // `to_handle`.
    QString approvalRecipient() const;

    // The canonical message a schedule approval tag of this draft is computed over: the id, the
    // recipient, the payload digest and the scope.
    QString scheduleApprovalMessage() const;

    // The schedule approval is genuine: `schedule_approved` is true and the verifier accepts the
    // stored tag for the draft's current content.
    bool isScheduleAuthenticallyApproved(const ApprovalVerifier &verifier) const;

    // The instant named by an ISO-8601 internet date-time text, with or without fractional
    // seconds; none when the text is not one.
    static std::optional<QDateTime> parseISO(QStringView text);

    // All or nothing: a missing or null required key, a value of the wrong JSON type, an enum
    // value that is not one of its raw values exactly, or any failure inside a nested record or
    // list element rejects the whole draft, with the path of the offending value. Keys that are
    // not fields are ignored (and lost when the draft is written back).
    static DecodeResult<Draft> fromJson(const nlohmann::ordered_json &json);

    // The keys in field order; absent fields left out.
    nlohmann::ordered_json toJson() const;
};

} // namespace zarvo
