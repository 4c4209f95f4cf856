#include "conversations/ContactNameResolver.h"

#include "core/AppStoragePaths.h"
#include "core/RegularFile.h"
#include "services/ContactAvatarStore.h"

#include <nlohmann/json.hpp>

namespace zarvo {

namespace {

constexpr qint64 kMaxContactsFileBytes = 64 * 1024 * 1024;

} // namespace

ContactNameResolver ContactNameResolver::load()
{
    return loadFile(AppStoragePaths::orrinDataFolder() + QStringLiteral("/contacts-cache.json"));
}

ContactNameResolver ContactNameResolver::loadFile(const QString &path)
{
    const RegularFile::ReadResult read = RegularFile::read(path, kMaxContactsFileBytes);
    if (!read)
        return {};
    const nlohmann::json document = nlohmann::json::parse(
        read.bytes->constBegin(), read.bytes->constEnd(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_object())
        return {};
    const auto handles = document.find("handles");
    if (handles == document.end() || !handles->is_object())
        return {};
    QHash<QString, QString> names;
    for (const auto &[key, value] : handles->items()) {
        if (!value.is_string())
            return {};
        names.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
    return ContactNameResolver(std::move(names));
}

std::optional<QString> ContactNameResolver::canonicalHandle(const QString &handle)
{
    const QString trimmed = handle.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The contact keys agree on every handle but WhatsApp group ids, which carry no person
    // there; here they key on their lower-case form like any other "@" handle.
    if (trimmed.endsWith(QLatin1String(ContactAvatarStore::kWhatsAppGroupSuffix)))
        return trimmed.toLower();
    return ContactAvatarStore::canonicalKey(trimmed);
}

std::optional<QString> ContactNameResolver::name(const QString &handle) const
{
    const std::optional<QString> key = canonicalHandle(handle);
    if (!key)
        return std::nullopt;
    const auto found = m_names.constFind(*key);
    if (found == m_names.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace zarvo
