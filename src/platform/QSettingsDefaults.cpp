/*
 * Teaches QSettings to keep its map as one JSON object and builds a small key-value store on it.
 * The constructor finds out at once whether an existing file can be parsed; if not, it renames the
 * file and starts a second QSettings on the same path. After that, reads are answered by the
 * QSettings object, and each change is followed by sync() before the call returns.
 */
#include "platform/QSettingsDefaults.h"

#include "core/AppStoragePaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace zarvo {

namespace {

constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray data = device.read(kMaxFileSize + 1);
    // Reading one byte past the cap tells a file of exactly 8388608 bytes, which is accepted, from
    // a longer one, which counts as unreadable.
    if (data.size() > kMaxFileSize)
        return false;
    // A blank file means no settings yet, not a damaged file, so it is not moved aside.
    if (data.trimmed().isEmpty())
        return true;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

} // namespace

QSettings::Format QSettingsDefaults::jsonFormat()
{
    // Each registration would add another format, so the static keeps it to one however many
    // objects are made.
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

QString QSettingsDefaults::defaultFilePath()
{
    return AppStoragePaths::configFolder() + QStringLiteral("/zarvo/defaults.json");
}

QSettingsDefaults::QSettingsDefaults(const QString &filePath)
    : m_path(filePath)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_settings = std::make_unique<QSettings>(m_path, jsonFormat());
    if (m_settings->status() == QSettings::FormatError) {
        // Keep the unreadable file for the user instead of overwriting it with the next change.
        m_settings.reset();
        const QString aside = m_path + QStringLiteral(".corrupt-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        // Recorded only after a successful rename, so corruptFilePath() names a file that was
        // really moved.
        if (QFile::rename(m_path, aside))
            m_corruptPath = aside;
        m_settings = std::make_unique<QSettings>(m_path, jsonFormat());
    }
}

QSettingsDefaults::~QSettingsDefaults() = default;

std::optional<QVariant> QSettingsDefaults::value(const QString &key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    return normalised(m_settings->value(key));
}

void QSettingsDefaults::setValue(const QString &key, const QVariant &value)
{
    // Converted here as well as in value(), so values set in this run and values loaded from the
    // file take the same last step.
    m_settings->setValue(key, normalised(value));
    m_settings->sync();
}

void QSettingsDefaults::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
}

QStringList QSettingsDefaults::keys(const QString &prefix) const
{
    QStringList out;
    for (const QString &key : m_settings->allKeys()) {
        // An empty prefix matches every key.
        if (key.startsWith(prefix))
            out << key;
    }
    out.sort();
    return out;
}

} // namespace zarvo
