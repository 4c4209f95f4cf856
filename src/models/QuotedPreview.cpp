/*
 * Reads and writes a quoted message as a JSON object, using the same four keys in both directions.
 */
#include "models/QuotedPreview.h"

#include "models/JsonFields.h"

namespace zarvo {

using namespace JsonFields;

DecodeResult<QuotedPreview> QuotedPreview::fromJson(const nlohmann::ordered_json &json)
{
    return catching<QuotedPreview>([&] {
        const ObjectReader in(json, QString());
        QuotedPreview q;
        q.message_id = in.optionalString("message_id");
        q.body = in.optionalString("body");
        q.from_me = in.requiredBool("from_me");
        q.sender_name = in.optionalString("sender_name");
        return q;
    });
}

nlohmann::ordered_json QuotedPreview::toJson() const
{
    Json out = Json::object();
    putText(out, "message_id", message_id);
    putText(out, "body", body);
    // Written in every case, false included, because fromJson() reads this key as required while
    // the other three are optional.
    out["from_me"] = from_me;
    putText(out, "sender_name", sender_name);
    return out;
}

} // namespace zarvo
