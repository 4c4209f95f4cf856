/*
 * Explains a context lookup's result in words and carries it to and from JSON. The status is kept
 * as free text, so a value unknown here survives a round trip and still gets an explanation. The
 * JSON has two shapes, a bare status string or a full object, and the shape that was read is
 * remembered in wireShape so that writing gives the same one back.
 */
#include "models/ContextDiagnostic.h"

#include "models/JsonFields.h"

namespace zarvo {

using namespace JsonFields;

QString ContextDiagnostic::humanExplanation() const
{
    // An absent recipient appears as "?" in the messages that quote it; one that is present but
    // empty is quoted as empty.
    const QString recipient = canonical_recipient.value_or(QStringLiteral("?"));
    if (status == QLatin1String("ok"))
        return QStringLiteral("Context lookup ok.");
    if (status == QLatin1String("no_input"))
        return QStringLiteral("Lookup not attempted (no recipient handle and no thread id).");
    if (status == QLatin1String("no_handle_match"))
        return QStringLiteral("No matching handle in chat.db for canonical form '") + recipient
            + QStringLiteral(
                "'. The recipient may never have been part of an iMessage thread, or the canonical "
                "form differs.");
    if (status == QLatin1String("no_chat_for_handle")) {
        // Only a count of 1 drops the plural: 1 gives "1 handle row", while 0 and 2 give "0 handle
        // rows" and "2 handle rows".
        const qsizetype count = matched_handle_ids.size();
        return QStringLiteral("Found ") + QString::number(count) + QStringLiteral(" handle row")
            + (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" matching '") + recipient
            + QStringLiteral(
                "' but no chat contains them. (Self-messages and SMS-only handles sometimes look like "
                "this.)");
    }
    if (status == QLatin1String("empty_thread"))
        return QStringLiteral("Chat ") + (chat_id ? QString::number(*chat_id) : QStringLiteral("?"))
            + QStringLiteral(" was found but contains zero messages.");
    if (status == QLatin1String("no_thread_match"))
        return QStringLiteral("No matching WhatsApp thread was found for this recipient.");
    // Distinct from "empty_thread" above, which names a chat id; the two spellings must not be
    // merged.
    if (status == QLatin1String("thread_empty"))
        return QStringLiteral("The WhatsApp thread contains no cached messages.");
    if (status == QLatin1String("not_found"))
        return QStringLiteral("No cached WhatsApp thread context was found for this recipient.");
    if (status == QLatin1String("error"))
        return QStringLiteral("Lookup threw: ") + error.value_or(QStringLiteral("unknown error"));
    return QStringLiteral("Unknown diagnostic status: ") + status;
}

DecodeResult<ContextDiagnostic> ContextDiagnostic::fromJson(const nlohmann::ordered_json &json)
{
    return catching<ContextDiagnostic>([&] {
        ContextDiagnostic d;
        // A bare string such as "ok" is the whole diagnostic: it becomes the status and the other
        // fields keep their defaults.
        if (json.is_string()) {
            d.status = QString::fromStdString(json.get_ref<const std::string &>());
            d.wireShape = WireShape::Compact;
            return d;
        }
        const ObjectReader in(json, QString());
        d.status = in.requiredString("status");
        d.canonical_recipient = in.optionalString("canonical_recipient");
        // Has to come before the next line, which dereferences the optional array without testing
        // it.
        in.require("matched_handle_ids");
        d.matched_handle_ids = *in.optionalIntegerArray("matched_handle_ids");
        d.chat_id = in.optionalInteger("chat_id");
        d.message_count = in.requiredInteger("message_count");
        d.error = in.optionalString("error");
        d.wireShape = WireShape::Structured;
        return d;
    });
}

nlohmann::ordered_json ContextDiagnostic::toJson() const
{
    // Only the status is written in this shape, so values set in the other fields of a compact
    // diagnostic are lost on writing.
    if (wireShape == WireShape::Compact)
        return utf8(status);
    Json out = Json::object();
    out["status"] = utf8(status);
    putText(out, "canonical_recipient", canonical_recipient);
    // Starting from an explicit array makes an empty list come out as [] and not null, which keeps
    // the key that fromJson requires an array.
    Json ids = Json::array();
    for (qint64 id : matched_handle_ids)
        ids.push_back(id);
    out["matched_handle_ids"] = std::move(ids);
    putValue(out, "chat_id", chat_id);
    out["message_count"] = message_count;
    putText(out, "error", error);
    return out;
}

} // namespace zarvo
