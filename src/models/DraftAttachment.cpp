/*
 * Reads and writes the record of one attached file, decides which file names its snapshot may
 * have, and hashes the record for use in hash containers. Decoding checks types only; whether the
 * values are acceptable for sending is judged by Draft::attachmentReviewIssue.
 */
#include "models/DraftAttachment.h"

#include "models/JsonFields.h"

#include <QHashFunctions>
#include <QRegularExpression>

namespace zarvo {

using namespace JsonFields;

bool DraftAttachment::isManagedFileName(const QString &name, const QString &assetID)
{
    if (name == assetID)
        return true;
    // With an empty asset id the prefix would be a lone ".", and a name like ".png" would pass.
    if (assetID.isEmpty() || !name.startsWith(assetID + QLatin1Char('.')))
        return false;
    // One extension only: for asset id X, "X.png" fits, while "X.PNG" and "X.tar.gz" do not. The
    // pattern ends in \z because $ would also accept a trailing newline.
    static const QRegularExpression extension(QStringLiteral("^[a-z0-9]{1,12}\\z"));
    return extension.match(name.mid(assetID.size() + 1)).hasMatch();
}

DecodeResult<DraftAttachment> DraftAttachment::fromJson(const nlohmann::ordered_json &json)
{
    return catching<DraftAttachment>([&] {
        const ObjectReader in(json, QString());
        DraftAttachment a;
        a.path = in.requiredString("path");
        a.filename = in.optionalString("filename");
        a.mime_type = in.optionalString("mime_type");
        a.byte_count = in.optionalInteger("byte_count");
        a.asset_id = in.optionalString("asset_id");
        a.sha256 = in.optionalString("sha256");
        return a;
    });
}

nlohmann::ordered_json DraftAttachment::toJson() const
{
    Json out = Json::object();
    out["path"] = utf8(path);
    putText(out, "filename", filename);
    putText(out, "mime_type", mime_type);
    putValue(out, "byte_count", byte_count);
    putText(out, "asset_id", asset_id);
    putText(out, "sha256", sha256);
    return out;
}

size_t qHash(const DraftAttachment &a, size_t seed)
{
    // An absent text hashes like an empty one although the two compare unequal. That costs at most
    // a collision; what must hold is that equal records hash equally, so hash no field that
    // operator== ignores.
    return qHashMulti(seed, a.path, a.filename.value_or(QString()), a.mime_type.value_or(QString()),
        a.byte_count.value_or(-1), a.asset_id.value_or(QString()), a.sha256.value_or(QString()));
}

} // namespace zarvo
