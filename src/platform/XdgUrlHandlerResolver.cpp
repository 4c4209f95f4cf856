/*
 * Finds the desktop entry for a MIME type by indexing the installed .desktop files, then asking
 * the mimeapps.list files, and last the types the entries declare themselves. Precedence rests on
 * list order alone: fromEnvironment puts the user's folders before the system's, and
 * handlerForMimeType walks them in that order. A candidate from any of the three steps must pass
 * the same usable check. Parsed entries are cached for one call only, so the next lookup sees
 * changes on disk.
 */
#include "platform/XdgUrlHandlerResolver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>

namespace zarvo {

namespace {

constexpr qint64 kMaxIniBytes = 1024 * 1024;

// group -> key -> value of a desktop-entry style file; later duplicates are ignored.
using Ini = QHash<QString, QHash<QString, QString>>;

// A file that cannot be opened or is over the size limit yields an empty result, so callers treat
// it like one with no settings.
Ini readIni(const QString &path)
{
    Ini ini;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIniBytes)
        return ini;
    QString group;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=", lines with nothing before it, and anything ahead of the first
        // group header. Only the first "=" separates, so "Exec=a=b" has the value "a=b".
        if (eq <= 0 || group.isEmpty())
            continue;
        auto &entries = ini[group];
        const QString key = line.left(eq).trimmed();
        if (!entries.contains(key))
            entries.insert(key, line.mid(eq + 1).trimmed());
    }
    return ini;
}

QStringList listValue(const QString &value)
{
    return value.split(u';', Qt::SkipEmptyParts);
}

// Appends to the list, so the order of calls sets the precedence. A variable that is set but empty
// counts as unset and gets the fallback.
void splitEnvList(const char *name, const QString &fallback, QStringList &into)
{
    const QString value = qEnvironmentVariable(name);
    for (const QString &dir : (value.isEmpty() ? fallback : value).split(u':', Qt::SkipEmptyParts))
        into << QDir::cleanPath(dir);
}

struct Entry {
    QString path;
    Ini ini;
};

} // namespace

XdgUrlHandlerResolver::Dirs XdgUrlHandlerResolver::Dirs::fromEnvironment()
{
    Dirs dirs;
    const QString home = QDir::homePath();
    splitEnvList("XDG_CONFIG_HOME", home + QStringLiteral("/.config"), dirs.configDirs);
    splitEnvList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"), dirs.configDirs);
    splitEnvList("XDG_DATA_HOME", home + QStringLiteral("/.local/share"), dirs.dataDirs);
    splitEnvList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"), dirs.dataDirs);
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        dirs.desktops << d.toLower();
    return dirs;
}

std::optional<UrlHandler> XdgUrlHandlerResolver::handlerForMimeType(const QString &mimeType) const
{
    // Installed entries by id; the first data folder that has an id wins. An entry in a
    // subfolder has the folder names joined to its id with "-".
    QHash<QString, QString> installed;
    // The hash has no useful order, so this list keeps the precedence order for the last search
    // step.
    QStringList installedOrder;
    for (const QString &data : m_dirs.dataDirs) {
        const QString apps = data + QStringLiteral("/applications");
        QDirIterator it(apps, { QStringLiteral("*.desktop") }, QDir::Files, QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        // Directory iteration has no guaranteed order. Sorting makes the result repeatable, also
        // when "a/b.desktop" and "a-b.desktop" compete for the same id.
        found.sort();
        for (const QString &path : found) {
            const QString id = QDir(apps).relativeFilePath(path).replace(u'/', u'-');
            if (!installed.contains(id)) {
                installed.insert(id, path);
                installedOrder << id;
            }
        }
    }
    QHash<QString, Entry> cache;
    // Turns an id into a handler, or nothing if it is not installed, is hidden or is not an
    // application. Hidden entries are refused here and not while indexing, so a hidden entry in
    // the user's folder still masks a system entry with the same id.
    const auto usable = [&](const QString &id) -> std::optional<UrlHandler> {
        const auto it = installed.constFind(id);
        if (it == installed.cend())
            return std::nullopt;
        if (!cache.contains(id))
            cache.insert(id, Entry { *it, readIni(*it) });
        const auto &group = cache[id].ini.value(QStringLiteral("Desktop Entry"));
        if (group.isEmpty() || group.value(QStringLiteral("Hidden")) == u"true"
            || group.value(QStringLiteral("Type"), QStringLiteral("Application")) != u"Application")
            return std::nullopt;
        QString handlerId = id;
        handlerId.chop(8); // ".desktop"
        return UrlHandler { handlerId, group.value(QStringLiteral("Name")), *it };
    };

    // Within a folder the desktop-specific lists precede the general one, and all configuration
    // folders precede all data folders.
    QStringList lists;
    for (const QString &config : m_dirs.configDirs) {
        for (const QString &desktop : m_dirs.desktops)
            lists << config + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        lists << config + QStringLiteral("/mimeapps.list");
    }
    for (const QString &data : m_dirs.dataDirs) {
        for (const QString &desktop : m_dirs.desktops)
            lists << data + QStringLiteral("/applications/") + desktop + QStringLiteral("-mimeapps.list");
        lists << data + QStringLiteral("/applications/mimeapps.list");
    }

    QSet<QString> removed;
    QStringList added;
    for (const QString &list : lists) {
        if (!QFile::exists(list))
            continue;
        const Ini ini = readIni(list);
        for (const QString &id :
            listValue(ini.value(QStringLiteral("Default Applications")).value(mimeType))) {
            // A default naming an unusable entry is passed over, and the search goes on with the
            // next id or list. Removed associations do not affect defaults.
            if (auto handler = usable(id))
                return handler;
        }
        for (const QString &id : listValue(ini.value(QStringLiteral("Added Associations")).value(mimeType))) {
            // Removals count only against later lists, since a list's own are recorded after its
            // additions. If the first list adds an id and the second removes it, the id stays; the
            // other way round, it is left out.
            if (!removed.contains(id))
                added << id;
        }
        for (const QString &id : listValue(ini.value(QStringLiteral("Removed Associations")).value(mimeType)))
            removed.insert(id);
    }
    // Reached only when no list gave a usable default, so a default in the last list still beats
    // an addition in the first.
    for (const QString &id : added) {
        if (auto handler = usable(id))
            return handler;
    }
    for (const QString &id : installedOrder) {
        if (removed.contains(id))
            continue;
        // The entry has to be read before usable is called, because its declared types are tested
        // first; usable then finds it in the cache.
        if (!cache.contains(id))
            cache.insert(id, Entry { installed.value(id), readIni(installed.value(id)) });
        const QStringList types = listValue(
            cache[id].ini.value(QStringLiteral("Desktop Entry")).value(QStringLiteral("MimeType")));
        if (types.contains(mimeType)) {
            if (auto handler = usable(id))
                return handler;
        }
    }
    return std::nullopt;
}

} // namespace zarvo
