#pragma once

#include "core/SqliteDataVersion.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

// The change fingerprint of the two databases (ConversationPageLoader::dataFingerprint), each
// part read again only when its database's data_version moved (SqliteDataVersion, one connection
// kept open per database): a change of one database reads nothing of the other, and an unchanged
// pair reads neither.
//
// Safe to call on any thread.
class DataFingerprintCache {
public:
    DataFingerprintCache();
    ~DataFingerprintCache();
    DataFingerprintCache(const DataFingerprintCache &) = delete;
    DataFingerprintCache &operator=(const DataFingerprintCache &) = delete;

    [[nodiscard]] QString fingerprint(bool includeWhatsApp);

private:
    struct Part {
        std::unique_ptr<SqliteDataVersion> version;
        std::optional<SqliteDataVersion::Version> keptVersion;
        QString kept;
        // The part as of now: read again when the file's version moved or cannot be told.
        QString read(const QString &path, const std::function<QString()> &readPart);
    };

    QMutex m_mutex;
    Part m_messages;
    Part m_whatsapp;
};

} // namespace zarvo
