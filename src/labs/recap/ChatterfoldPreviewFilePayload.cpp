/*
 * Turns an untrusted message body into a card payload or the first error found. The checks run
 * from cheap to costly: action, filename, MIME type, then the Base64 text, whose length is tested
 * before it is decoded. The QVariant overload only unwraps its value and passes it to the
 * QJsonValue overload, so both share the same rules.
 */
#include "labs/recap/ChatterfoldPreviewFilePayload.h"

#include "core/Base64Strict.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace zarvo {

bool ChatterfoldPreviewFilePayload::isSafePNGFilename(const QString &name)
{
    if (name.isEmpty() || name.size() > kMaxFilenameLength)
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'.' || u == u'_' || u == u'-';
        if (!allowed)
            return false;
    }
    if (QFileInfo(name).fileName() != name)
        return false;
    // Dots are allowed characters, so a name such as "a..png" passes the loop above and is refused
    // only here.
    if (name.contains(QLatin1String("..")))
        return false;
    return name.toLower().endsWith(QLatin1String(".png"));
}

ChatterfoldPreviewFilePayload::Parsed ChatterfoldPreviewFilePayload::fromMessageBody(const QJsonValue &body)
{
    if (!body.isObject())
        return ChatterfoldPreviewFileError::invalidAction;
    const QJsonObject object = body.toObject();
    // A missing key yields an undefined value, which is not a string, so absent fields and fields
    // of the wrong type fail the same check here and below.
    const QJsonValue actionValue = object.value(QLatin1String("action"));
    const auto action
        = actionValue.isString() ? chatterfoldPreviewFileActionFromString(actionValue.toString()) : std::nullopt;
    if (!action)
        return ChatterfoldPreviewFileError::invalidAction;

    const QJsonValue filenameValue = object.value(QLatin1String("filename"));
    if (!filenameValue.isString() || !isSafePNGFilename(filenameValue.toString()))
        return ChatterfoldPreviewFileError::invalidFilename;

    const QJsonValue mimeValue = object.value(QLatin1String("mimeType"));
    if (!mimeValue.isString() || mimeValue.toString() != QLatin1String("image/png"))
        return ChatterfoldPreviewFileError::invalidMimeType;

    const QJsonValue base64Value = object.value(QLatin1String("base64"));
    if (!base64Value.isString())
        return ChatterfoldPreviewFileError::invalidBase64;
    const QString base64 = base64Value.toString();
    // A text this long cannot hold 25 MiB or less: refused without decoding it.
    if (base64.size() > kMaxBase64Length)
        return ChatterfoldPreviewFileError::payloadTooLarge;
    // toLatin1 cannot represent every character, so text outside ASCII is refused before the
    // conversion could alter it.
    for (const QChar c : base64) {
        if (c.unicode() > 0x7f)
            return ChatterfoldPreviewFileError::invalidBase64;
    }
    std::optional<QByteArray> bytes = Base64Strict::decode(base64.toLatin1());
    if (!bytes)
        return ChatterfoldPreviewFileError::invalidBase64;
    // The length limit alone is not exact: 34,952,536 characters without padding pass it but
    // decode to 26,214,402 bytes, two over the cap.
    if (bytes->size() > kMaxBytes)
        return ChatterfoldPreviewFileError::payloadTooLarge;

    ChatterfoldPreviewFilePayload payload;
    payload.action = *action;
    // The id is optional: a missing or non-string one leaves requestID empty and does not refuse
    // the message.
    const QJsonValue idValue = object.value(QLatin1String("requestId"));
    if (idValue.isString())
        payload.requestID = idValue.toString();
    payload.filename = filenameValue.toString();
    payload.mimeType = mimeValue.toString();
    payload.data = std::move(*bytes);
    return payload;
}

ChatterfoldPreviewFilePayload::Parsed ChatterfoldPreviewFilePayload::fromMessageBody(const QVariant &body)
{
    if (body.metaType() == QMetaType::fromType<QJsonValue>())
        return fromMessageBody(body.value<QJsonValue>());
    if (body.metaType() == QMetaType::fromType<QJsonObject>())
        return fromMessageBody(QJsonValue(body.value<QJsonObject>()));
    if (body.metaType() == QMetaType::fromType<QJsonDocument>()) {
        const QJsonDocument document = body.value<QJsonDocument>();
        // A document that holds an array or nothing becomes a null value, which then fails as
        // invalidAction.
        return fromMessageBody(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
    }
    // A QVariantMap becomes a JSON object here; a plain string or number stays a non-object and
    // ends as invalidAction.
    return fromMessageBody(QJsonValue::fromVariant(body));
}

} // namespace zarvo
