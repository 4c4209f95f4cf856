/*
 * Turns one transcript message from JSON into a ContextMessage and back, folding two input shapes
 * into one output shape. fromJson works inside catching, so a failure in a field reader, in
 * timeFromMilliseconds or in a nested reaction ends the whole decode as one error. The other
 * shape's keys are consulted just where ours gave nothing, and toJson has no branch for them.
 */
#include "models/ContextMessage.h"

#include "core/IsoDate.h"
#include "models/JsonFields.h"

#include <cmath>

namespace zarvo {

using namespace JsonFields;

namespace {

// The WhatsApp service's send time, milliseconds since 1970, as our ISO-8601 text with three
// fraction digits. A time that is not finite or names no year from 1 to 9999 fails, rather
// than becoming a wrong date.
QString timeFromMilliseconds(const Json &ts, const QString &path)
{
    if (!ts.is_number())
        fail(path, QStringLiteral("expected a number"));
    qint64 ms = 0;
    if (ts.is_number_float()) {
        // Floor rounds towards the past on both sides of 1970: 1500.7 becomes 1500 and -0.5
        // becomes -1. NaN and infinity pass through it unchanged and must be refused before the
        // cast, which is undefined for values outside 64 bits.
        const double value = std::floor(ts.get<double>());
        // Comfortably beyond the years 1-9999 either way, and well inside 64 bits.
        if (!std::isfinite(value) || std::fabs(value) > 1e15)
            fail(path, QStringLiteral("is not a usable time"));
        ms = qint64(value);
    } else if (ts.is_number_unsigned()) {
        // Compared while still unsigned: a value above the signed 64-bit maximum would turn
        // negative in the cast and slip past an upper bound.
        const auto value = ts.get<std::uint64_t>();
        if (value > std::uint64_t(1e15))
            fail(path, QStringLiteral("is not a usable time"));
        ms = qint64(value);
    } else {
        // Times before 1970 arrive here as negative integers, hence a bound on both sides.
        ms = ts.get<qint64>();
        if (ms > qint64(1e15) || ms < -qint64(1e15))
            fail(path, QStringLiteral("is not a usable time"));
    }
    // The bound of 1e15 milliseconds reaches to about the year 33658, so it only protects the
    // arithmetic; years past 9999 are caught by the empty text tested next.
    const QString text = IsoDate::format(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    if (text.isEmpty())
        fail(path, QStringLiteral("is not a usable time"));
    return text;
}

MessageReaction reactionAt(const Json &value, const QString &path)
{
    return unwrap(MessageReaction::fromJson(value), path);
}

} // namespace

DecodeResult<ContextMessage> ContextMessage::fromJson(const nlohmann::ordered_json &json)
{
    return catching<ContextMessage>([&] {
        const ObjectReader in(json, QString());
        ContextMessage m;
        m.guid = in.optionalString("guid");
        m.message_id = in.optionalString("message_id");
        // The copy is a real value from here on: a message read with just a guid is written back
        // with both keys.
        if (!m.message_id)
            m.message_id = m.guid;
        m.from_me = in.requiredBool("from_me");
        m.sender_handle = in.optionalString("sender_handle");
        if (!m.sender_handle)
            m.sender_handle = in.optionalString("sender_jid");
        m.sender_name = in.optionalString("sender_name");
        m.body = in.optionalString("body");
        m.sent_at = in.optionalString("sent_at");
        // "ts" is not even looked at when "sent_at" gave a value, so a malformed "ts" beside it is
        // no error.
        if (!m.sent_at) {
            if (const Json *ts = in.find("ts"))
                m.sent_at = timeFromMilliseconds(*ts, in.pathOf("ts"));
        }
        if (const Json *reaction = in.find("reaction"))
            m.reaction = reactionAt(*reaction, in.pathOf("reaction"));
        m.reactions = in.optionalArray("reactions", reactionAt).value_or(QList<MessageReaction>());
        return m;
    });
}

nlohmann::ordered_json ContextMessage::toJson() const
{
    Json out = Json::object();
    putText(out, "guid", guid);
    putText(out, "message_id", message_id);
    out["from_me"] = from_me;
    putText(out, "sender_handle", sender_handle);
    putText(out, "sender_name", sender_name);
    putText(out, "body", body);
    putText(out, "sent_at", sent_at);
    if (reaction)
        out["reaction"] = reaction->toJson();
    // An absent list was decoded as an empty one, so the two cannot be told apart here and both
    // leave the key out.
    if (!reactions.isEmpty()) {
        Json array = Json::array();
        for (const MessageReaction &r : reactions)
            array.push_back(r.toJson());
        out["reactions"] = std::move(array);
    }
    return out;
}

} // namespace zarvo
