/*
 * Loads a JSON map of contact names into memory and answers handle lookups from it. resolve()
 * reduces its handle with canonical() first, while load() keeps the file's keys as they stand, so
 * a name is found only when its key is already in canonical form.
 */
#include "labs/eq/EQContactResolver.h"

#include "core/JsonReader.h"

namespace zarvo {

namespace {

constexpr qint64 kMaxContactsBytes = 32LL * 1024 * 1024;

} // namespace

EQContactResolver EQContactResolver::load(const QString &path)
{
    JsonCaps caps;
    caps.maxBytes = kMaxContactsBytes;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(path, caps);
    if (!read)
        return {};
    const auto handles = read.value->find("handles");
    if (handles == read.value->end() || !handles->is_object())
        return {};
    QHash<QString, QString> names;
    for (auto it = handles->begin(); it != handles->end(); ++it) {
        // One value that is not text discards the whole map, names already read included, so no
        // partial map is returned.
        if (!it.value().is_string())
            return {};
        names.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
    }
    return EQContactResolver(std::move(names));
}

QString EQContactResolver::canonical(const QString &handle)
{
    const QString trimmed = handle.trimmed();
    if (trimmed.contains(QLatin1Char('@')))
        return trimmed.toLower();
    QString digits;
    for (const QChar c : trimmed)
        if (c.isNumber())
            digits.append(c);
    // "+1 555 010 0123" has eleven digits and becomes 5550100123, the same key as without the
    // country code.
    return digits.size() >= 10 ? digits.right(10) : digits;
}

std::optional<QString> EQContactResolver::resolve(const QString &handle) const
{
    if (m_names.isEmpty())
        return std::nullopt;
    const QString key = canonical(handle);
    if (key.isEmpty())
        return std::nullopt;
    const auto it = m_names.constFind(key);
    if (it == m_names.constEnd())
        return std::nullopt;
    const QString name = it->trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace zarvo
