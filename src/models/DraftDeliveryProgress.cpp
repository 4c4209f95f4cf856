/*
 * Reads and writes the record of how far a send has come. The count and the body flag are required
 * on reading, so a partial record is refused instead of passing as "nothing sent yet". The record
 * tag is carried as plain text; it is not verified here.
 */
#include "models/DraftDeliveryProgress.h"

#include "models/JsonFields.h"

namespace zarvo {

using namespace JsonFields;

DecodeResult<DraftDeliveryProgress> DraftDeliveryProgress::fromJson(const nlohmann::ordered_json &json)
{
    return catching<DraftDeliveryProgress>([&] {
        const ObjectReader in(json, QString());
        DraftDeliveryProgress p;
        p.completed_attachment_count = in.requiredInteger("completed_attachment_count");
        p.body_sent = in.requiredBool("body_sent");
        p.ambiguous_part = in.optionalString("ambiguous_part");
        p.record_tag = in.optionalString("record_tag");
        return p;
    });
}

nlohmann::ordered_json DraftDeliveryProgress::toJson() const
{
    Json out = Json::object();
    // Both are written even at 0 and false, since fromJson rejects a record without them.
    out["completed_attachment_count"] = completed_attachment_count;
    out["body_sent"] = body_sent;
    putText(out, "ambiguous_part", ambiguous_part);
    putText(out, "record_tag", record_tag);
    return out;
}

} // namespace zarvo
