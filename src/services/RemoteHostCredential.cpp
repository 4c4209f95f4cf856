/*
 * Turns the credential into JSON and back; reading is all or nothing, so a caller gets four text
 * members or no credential.
 */
#include "services/RemoteHostCredential.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zarvo {

namespace {
constexpr qsizetype kMaxStoredBytes = 16 * 1024;
}

QByteArray RemoteHostCredential::toJson() const
{
    const QJsonObject object { { QStringLiteral("origin"), origin }, { QStringLiteral("host"), host },
        { QStringLiteral("user"), user }, { QStringLiteral("credential"), credential } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<RemoteHostCredential> RemoteHostCredential::fromJson(const QByteArray &bytes)
{
    // Checked before parsing, so oversized input costs no parse: 16,384 bytes still pass, 16,385
    // do not.
    if (bytes.size() > kMaxStoredBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing member reads as undefined, which is not a string, so it fails like a wrong type.
    // Empty texts pass and other members are ignored.
    for (const char *key : { "origin", "host", "user", "credential" }) {
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    return RemoteHostCredential { object.value(QLatin1String("origin")).toString(),
        object.value(QLatin1String("host")).toString(), object.value(QLatin1String("user")).toString(),
        object.value(QLatin1String("credential")).toString() };
}

} // namespace zarvo
