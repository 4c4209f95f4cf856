#include "conversationdata/DataFingerprintCache.h"

#include "conversations/IMessageListReader.h"
#include "conversations/WhatsAppListReader.h"
#include "core/AppStoragePaths.h"

#include <QMutexLocker>

namespace zarvo {

DataFingerprintCache::DataFingerprintCache() = default;

DataFingerprintCache::~DataFingerprintCache() = default;

QString DataFingerprintCache::Part::read(const QString &path, const std::function<QString()> &readPart)
{
    if (!version || version->path() != path) {
        version = std::make_unique<SqliteDataVersion>(path);
        keptVersion.reset();
    }
    const std::optional<SqliteDataVersion::Version> now = version->current();
    if (now && now == keptVersion)
        return kept;
    // The version is taken before the read: a commit during it moves the version again.
    kept = readPart();
    // A read that failed (a busy database) is not kept: the next asks again.
    keptVersion = kept == QStringLiteral("err") ? std::nullopt : now;
    return kept;
}

QString DataFingerprintCache::fingerprint(bool includeWhatsApp)
{
    QMutexLocker lock(&m_mutex);
    QString fingerprint = QStringLiteral("im:")
        + m_messages.read(AppStoragePaths::messagesDatabasePath(),
            [] { return IMessageListReader::imessageFingerprint(); });
    if (includeWhatsApp)
        fingerprint += QStringLiteral("|wa:") + m_whatsapp.read(WhatsAppListReader::cachePath(), [] {
            return WhatsAppListReader::whatsappFingerprint();
        });
    return fingerprint;
}

} // namespace zarvo
