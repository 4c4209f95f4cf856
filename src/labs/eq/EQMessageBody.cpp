#include "labs/eq/EQMessageBody.h"

#include "conversations/AttributedBodyDecoder.h"

namespace zarvo::EQMessageBody {

namespace {

bool isAsciiSpace(uchar byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

} // namespace

QString of(std::optional<QByteArrayView> text, std::optional<QByteArrayView> richBody)
{
    QString body = text ? QString::fromUtf8(*text) : QString();
    if (body.isEmpty() && richBody)
        body = AttributedBodyDecoder::decode(richBody->toByteArray()).value_or(QString());
    return body.trimmed();
}

bool exists(std::optional<QByteArrayView> text, std::optional<QByteArrayView> richBody)
{
    if (text && !text->isEmpty()) {
        // The text is the body. Bytes below 0x80 before any other decode as themselves, so an
        // ASCII character other than white space there survives the trim.
        for (const char c : *text) {
            const auto byte = uchar(c);
            if (byte >= 0x80)
                return !of(text, richBody).isEmpty();
            if (!isAsciiSpace(byte))
                return true;
        }
        return false; // ASCII white space only
    }
    if (!richBody)
        return false;
    const std::optional<QByteArrayView> run = AttributedBodyDecoder::findText(*richBody);
    if (!run)
        return false; // the rich body holds no text
    // A run of ASCII alone is valid UTF-8, and a visible ASCII character in it is neither a
    // control character (trimmed by the decoder) nor white space.
    bool visible = false;
    for (const char c : *run) {
        const auto byte = uchar(c);
        if (byte >= 0x80)
            return !of(text, richBody).isEmpty();
        visible = visible || (byte > 0x20 && byte < 0x7F);
    }
    return visible || !of(text, richBody).isEmpty();
}

} // namespace zarvo::EQMessageBody
