#include "labs/eq/EQMessageBody.h"

#include "conversations/AttributedBodyDecoder.h"

namespace zarvo::EQMessageBody {

QString of(std::optional<QByteArrayView> text, std::optional<QByteArrayView> richBody)
{
    QString body = text ? QString::fromUtf8(*text) : QString();
    if (body.isEmpty() && richBody)
        body = AttributedBodyDecoder::decode(richBody->toByteArray()).value_or(QString());
    return body.trimmed();
}

} // namespace zarvo::EQMessageBody
