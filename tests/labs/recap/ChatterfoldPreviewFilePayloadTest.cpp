/*
 * Checks how a request from the page becomes a payload. The parser returns a variant with either
 * the payload or a single error, and where two fields are wrong the earlier check decides which
 * error that is. The parsing tests start from a valid request built by payloadRequest and spoil a
 * field or two through withValue. Size is limited twice: by the length of the Base64 text before
 * decoding, and by the number of bytes after it. The file name rule and the action names have
 * tables of their own.
 */
#include "labs/recap/ChatterfoldPreviewFilePayload.h"

#include "core/Base64Strict.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Error = ChatterfoldPreviewFileError;
using Payload = ChatterfoldPreviewFilePayload;

// The default bytes are only the start of a PNG signature, yet the request counts as valid: the
// parser does not look for a real image.
QJsonObject payloadRequest(const QByteArray &bytes = QByteArray("\x89PNG\r\n", 6))
{
    return { { "action", "export_card" }, { "requestId", "r-1" }, { "filename", "card-01.png" },
        { "mimeType", "image/png" }, { "base64", QString::fromLatin1(Base64Strict::encode(bytes)) } };
}

// Works on its own copy. An undefined value removes the key, which is how a missing field is made;
// a null value would stay in the object as null.
QJsonObject withValue(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

// Gives nullopt when parsing succeeded, so a request that wrongly passes fails the comparison
// instead of throwing from std::get.
std::optional<Error> payloadError(const Payload::Parsed &parsed)
{
    if (const auto *error = std::get_if<Error>(&parsed))
        return *error;
    return std::nullopt;
}

TEST(ChatterfoldPreviewFilePayload, FileNames)
{
    // The name must be all of a plain ASCII .png name, with the extension in any case. The final
    // line break is worth its own row, since $ in a regular expression also matches just before
    // one. The last row passes the length 9, for card, a NUL and .png; without it the text would
    // end at the NUL.
    const struct {
        QString name;
        bool safe;
    } cases[] = {
        { "card-01.png", true },
        { "CARD.PNG", true },
        { "a_b.Png", true },
        { QString(136, 'a') + ".png", true }, // 140 characters
        { "", false },
        { "card.jpg", false },
        { "card 01.png", false },
        { "../card.png", false },
        { "a/b.png", false },
        { "card..png", false },
        { QString(137, 'a') + ".png", false }, // 141
        { QString::fromUtf8("caf\u00e9.png"), false },
        { "card.png\n", false },
        { "card.png/", false },
        { QString::fromUtf8("card\u0000.png", 9), false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Payload::isSafePNGFilename(c.name), c.safe) << c.name.toStdString();
}

TEST(ChatterfoldPreviewFilePayload, TheFirstFailingCheckDecides)
{
    const struct {
        const char *name;
        // Rows with two faults fix the order: action before file name, file name before type. The
        // others spoil one thing. Action and type are compared with their case, unlike the file
        // extension. The Base64 rows call for a strict decoder: QByteArray::fromBase64 by default
        // skips characters it does not know and would accept the line break.
        QJsonValue body;
        Error error;
    } cases[] = {
        { "not an object", QJsonValue("share_card"), Error::invalidAction },
        { "an array", QJsonValue(QJsonArray { 1 }), Error::invalidAction },
        { "unknown action", withValue(payloadRequest(), "action", "save_card"), Error::invalidAction },
        { "action in capitals", withValue(payloadRequest(), "action", "EXPORT_CARD"), Error::invalidAction },
        { "no action, bad name",
            withValue(withValue(payloadRequest(), "action", QJsonValue::Undefined), "filename", "a b"),
            Error::invalidAction },
        { "bad name, bad type",
            withValue(withValue(payloadRequest(), "filename", "x.jpg"), "mimeType", "image/jpeg"),
            Error::invalidFilename },
        { "name a number", withValue(payloadRequest(), "filename", 3), Error::invalidFilename },
        { "type in capitals", withValue(payloadRequest(), "mimeType", "IMAGE/PNG"), Error::invalidMimeType },
        { "type missing", withValue(payloadRequest(), "mimeType", QJsonValue::Undefined),
            Error::invalidMimeType },
        { "no base64", withValue(payloadRequest(), "base64", QJsonValue::Undefined), Error::invalidBase64 },
        { "a line break", withValue(payloadRequest(), "base64", "iVBORw0K\nGgo="), Error::invalidBase64 },
        { "a data-URL prefix", withValue(payloadRequest(), "base64", "data:image/png;base64,iVBORw0KGgo="),
            Error::invalidBase64 },
        { "URL-safe letters", withValue(payloadRequest(), "base64", "iVBO-w0_"), Error::invalidBase64 },
        { "a non-ASCII letter", withValue(payloadRequest(), "base64", QString::fromUtf8("iVBO\u00e9w0K")),
            Error::invalidBase64 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(payloadError(Payload::fromMessageBody(c.body)), c.error) << c.name;
}

TEST(ChatterfoldPreviewFilePayload, AValidRequestKeepsItsFieldsAndAnIdOnlyWhenItIsText)
{
    // The length is given so that the array holds exactly the eight bytes, which must come back
    // unchanged from encoding and decoding.
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto parsed = Payload::fromMessageBody(payloadRequest(png));
    ASSERT_TRUE(std::holds_alternative<Payload>(parsed));
    const Payload &payload = std::get<Payload>(parsed);
    EXPECT_EQ(payload.action, ChatterfoldPreviewFileAction::exportCard);
    EXPECT_EQ(payload.requestID, "r-1");
    EXPECT_EQ(payload.filename, "card-01.png");
    EXPECT_EQ(payload.mimeType, "image/png");
    EXPECT_EQ(payload.data, png);

    // A number, a null and a missing key all mean a request without an id, not a failed one. The
    // file can still be written; there is just no id to answer to.
    for (const QJsonValue &id : { QJsonValue(7), QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined) }) {
        const auto other = Payload::fromMessageBody(withValue(payloadRequest(png), "requestId", id));
        ASSERT_TRUE(std::holds_alternative<Payload>(other));
        EXPECT_EQ(std::get<Payload>(other).requestID, std::nullopt);
    }

    // The bridge may hand the body over as a variant map.
    const auto fromVariant = Payload::fromMessageBody(QVariant(payloadRequest(png).toVariantMap()));
    ASSERT_TRUE(std::holds_alternative<Payload>(fromVariant));
    // Compares whole payloads, so a field lost or changed on the way through the variant map would
    // show.
    EXPECT_EQ(std::get<Payload>(fromVariant), payload);
}

TEST(ChatterfoldPreviewFilePayload, ExactlyTwentyFiveMebibytesPassAndOneByteMoreDoesNot)
{
    // 25 MiB is 26,214,400 bytes, or 8,738,133 groups of three with one byte over. That last byte
    // takes a full group of four characters with two of padding, so one or two more bytes give a
    // text of the same length. The text length alone therefore cannot enforce the cap.
    const QByteArray exact(Payload::kMaxBytes, 'p');
    const auto ok = Payload::fromMessageBody(payloadRequest(exact));
    ASSERT_TRUE(std::holds_alternative<Payload>(ok));
    EXPECT_EQ(std::get<Payload>(ok).data.size(), Payload::kMaxBytes);

    // One byte more still fits the longest text (padding), so it is decoded and then refused.
    EXPECT_EQ(payloadError(Payload::fromMessageBody(payloadRequest(QByteArray(Payload::kMaxBytes + 1, 'p')))),
        Error::payloadTooLarge);
}

TEST(ChatterfoldPreviewFilePayload, ATextTooLongForTheCapIsRefusedWithoutDecoding)
{
    // Longer than any encoding of 25 MiB, and not even Base64: the length alone refuses it.
    const QString tooLong(Payload::kMaxBase64Length + 4, QChar(u'!'));
    // Had the text been decoded first, its exclamation marks would have given invalidBase64. The
    // other error shows that the length is checked before that.
    EXPECT_EQ(payloadError(Payload::fromMessageBody(withValue(payloadRequest(), "base64", tooLong))),
        Error::payloadTooLarge);
    // The longest text that may fit is read as Base64 (and this one is not).
    const QString longest(Payload::kMaxBase64Length, QChar(u'!'));
    // At exactly the limit the length check must let the text through, so the answer changes to
    // the decoder's error.
    EXPECT_EQ(payloadError(Payload::fromMessageBody(withValue(payloadRequest(), "base64", longest))),
        Error::invalidBase64);
}

TEST(ChatterfoldPreviewFileAction, RawValuesAndKinds)
{
    const struct {
        ChatterfoldPreviewFileAction action;
        const char *raw;
        bool share;
    } cases[] = {
        { ChatterfoldPreviewFileAction::shareCard, "share_card", true },
        { ChatterfoldPreviewFileAction::shareAll, "share_all", true },
        { ChatterfoldPreviewFileAction::exportCard, "export_card", false },
        { ChatterfoldPreviewFileAction::exportAll, "export_all", false },
    };
    for (const auto &c : cases) {
        // These strings are what the page sends, so the names must survive in both directions;
        // renaming one would make its requests fail as invalidAction.
        EXPECT_EQ(toString(c.action), c.raw);
        EXPECT_EQ(chatterfoldPreviewFileActionFromString(c.raw), c.action);
        EXPECT_EQ(isShare(c.action), c.share);
    }
    // An unknown name gives nullopt and is not mapped to some default action. Case counts.
    EXPECT_EQ(chatterfoldPreviewFileActionFromString("Share_card"), std::nullopt);
}

} // namespace
} // namespace zarvo
