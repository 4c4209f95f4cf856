/*
 * Maps a staged draft to and from the JSON of its file, and chooses the label its recipient is
 * shown under. Reading goes field by field through one ObjectReader; nested records decode
 * themselves and hand their errors up through unwrap, and catching turns the first failure into
 * the result. Writing walks the same fields in the same order. The two lists of keys must stay in
 * step: a field missing from either is lost the next time a draft is read and rewritten.
 */
#include "models/Draft.h"

#include "models/JsonFields.h"

namespace zarvo {

using namespace JsonFields;

namespace {

// The record's own fromJson starts from an empty path, so its error names a place relative to
// itself; unwrap gets the outer path to complete it. An error at "sha256" under "attachments[1]"
// is thus reported as "attachments[1].sha256". The parameters are those optionalArray passes for
// each element, so the function also serves as its element reader.
template <typename T> T nested(const Json &value, const QString &path)
{
    return unwrap(T::fromJson(value), path);
}

// Only a key that is not found gives none. A value that is found but does not decode fails the
// whole draft, so damaged details are not mistaken for absent ones.
template <typename T> std::optional<T> optionalNested(const ObjectReader &in, const char *key)
{
    const Json *value = in.find(key);
    return value ? std::optional<T>(nested<T>(*value, in.pathOf(key))) : std::nullopt;
}

// An unknown word is an error rather than none, because none has a meaning of its own: a draft
// with an unrecognised platform would otherwise count as an iMessage draft. T appears only in the
// return type and so must be named by the caller.
template <typename T, typename F>
std::optional<T> optionalEnum(const ObjectReader &in, const char *key, F fromString)
{
    const auto text = in.optionalString(key);
    if (!text)
        return std::nullopt;
    const std::optional<T> value = fromString(*text);
    if (!value)
        fail(in.pathOf(key), QStringLiteral("unknown value \"%1\"").arg(*text));
    return value;
}

template <typename T> Json arrayOf(const QList<T> &items)
{
    // Made as an array explicitly, so that an empty list is written as [] and not as null, which
    // is what a default Json value would give.
    Json array = Json::array();
    for (const T &item : items)
        array.push_back(item.toJson());
    return array;
}

} // namespace

QString Draft::recipientDisplayName() const
{
    if (imessage_group)
        return imessage_group->groupDisplayLabel();
    // A group key is an internal identifier, so no path through this branch returns it as the
    // label.
    if (to_handle.startsWith(QLatin1String("imessage-group"))) {
        if (to_handle_name && !to_handle_name->isEmpty())
            return QStringLiteral("Group thread with ") + *to_handle_name;
        return QStringLiteral("Group thread");
    }
    if (to_handle_name)
        return *to_handle_name;
    return to_handle;
}

// The tag is not among the texts that scheduleApprovalMessage covers, so a tag computed over this
// draft's message also fits the copy that carries it.
Draft Draft::replacingScheduleApprovalTag(std::optional<QString> tag) const
{
    Draft copy = *this;
    copy.schedule_approval_tag = std::move(tag);
    return copy;
}

DecodeResult<Draft> Draft::fromJson(const nlohmann::ordered_json &json)
{
    return catching<Draft>([&] {
        const ObjectReader in(json, QString());
        Draft d;
        // Fields are read in this order, so of several faults the one reported belongs to the
        // earliest field here.
        d.id = in.requiredString("id");
        d.to_handle = in.requiredString("to_handle");
        d.to_handle_name = in.optionalString("to_handle_name");
        d.imessage_group = optionalNested<IMessageGroupDraftTarget>(in, "imessage_group");
        d.body = in.requiredString("body");
        // Stays optional, unlike the reactions of a ContextMessage: no list and an empty list are
        // different values, and drafts differing only in that compare unequal.
        d.attachments = in.optionalArray("attachments", nested<DraftAttachment>);
        d.delivery_progress = optionalNested<DraftDeliveryProgress>(in, "delivery_progress");
        d.in_reply_to_thread_id = in.optionalInteger("in_reply_to_thread_id");
        d.staged_at = in.requiredString("staged_at");
        d.sent_at = in.optionalString("sent_at");
        d.send_service = in.optionalString("send_service");
        d.source = in.optionalString("source");
        d.context_messages = in.optionalArray("context_messages", nested<ContextMessage>);
        d.context_diagnostic = optionalNested<ContextDiagnostic>(in, "context_diagnostic");
        d.scheduled_send_at = in.optionalString("scheduled_send_at");
        d.schedule_hold_reason = in.optionalString("schedule_hold_reason");
        // Kept as three states: absent, false and true. The integrity rules compare such flags
        // with true, so absent has the effect of false there, yet the file keeps the difference.
        d.override_send = in.optionalBool("override_send");
        d.schedule_approved = in.optionalBool("schedule_approved");
        d.schedule_approval_tag = in.optionalString("schedule_approval_tag");
        d.schema_version = in.optionalInteger("schema_version");
        d.platform = optionalEnum<Platform>(in, "platform", platformFromString);
        d.approval_state = optionalEnum<ApprovalState>(in, "approval_state", approvalStateFromString);
        d.induced_by_unknown_contact = in.optionalBool("induced_by_unknown_contact");
        d.quoted_message_id = in.optionalString("quoted_message_id");
        d.quoted_preview = optionalNested<QuotedPreview>(in, "quoted_preview");
        d.relay_executor = in.optionalString("relay_executor");
        return d;
    });
}

nlohmann::ordered_json Draft::toJson() const
{
    // This JSON type keeps keys in the order they are inserted, so the order of the statements
    // below is the order of keys in the file.
    Json out = Json::object();
    out["id"] = utf8(id);
    out["to_handle"] = utf8(to_handle);
    putText(out, "to_handle_name", to_handle_name);
    if (imessage_group)
        out["imessage_group"] = imessage_group->toJson();
    out["body"] = utf8(body);
    // Tests whether the list is present, not whether it has elements: an empty list is written as
    // [] and reads back as empty rather than absent.
    if (attachments)
        out["attachments"] = arrayOf(*attachments);
    if (delivery_progress)
        out["delivery_progress"] = delivery_progress->toJson();
    putValue(out, "in_reply_to_thread_id", in_reply_to_thread_id);
    out["staged_at"] = utf8(staged_at);
    putText(out, "sent_at", sent_at);
    putText(out, "send_service", send_service);
    putText(out, "source", source);
    if (context_messages)
        out["context_messages"] = arrayOf(*context_messages);
    if (context_diagnostic)
        out["context_diagnostic"] = context_diagnostic->toJson();
    putText(out, "scheduled_send_at", scheduled_send_at);
    putText(out, "schedule_hold_reason", schedule_hold_reason);
    putValue(out, "override_send", override_send);
    putValue(out, "schedule_approved", schedule_approved);
    putText(out, "schedule_approval_tag", schedule_approval_tag);
    putValue(out, "schema_version", schema_version);
    // The word written must be one platformFromString accepts, or the draft could not be read
    // again; the same holds for the approval state below.
    if (platform)
        out["platform"] = utf8(toString(*platform));
    if (approval_state)
        out["approval_state"] = utf8(toString(*approval_state));
    putValue(out, "induced_by_unknown_contact", induced_by_unknown_contact);
    putText(out, "quoted_message_id", quoted_message_id);
    if (quoted_preview)
        out["quoted_preview"] = quoted_preview->toJson();
    putText(out, "relay_executor", relay_executor);
    return out;
}

} // namespace zarvo
