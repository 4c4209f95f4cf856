/*
 * Builds paths as plain strings; nothing here creates a folder or checks that one exists. Most
 * paths start at storageRoot(), which asks homeOverridePath() first and falls back to realHome().
 * The real-folder functions and expandTilde() go straight to realHome(), so the override does not
 * move them.
 */
#include "core/AppStoragePaths.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace zarvo::AppStoragePaths {

std::optional<QString> homeOverridePath()
{
    const QByteArray raw = qgetenv(kHomeOverrideVariable);
    const QString trimmed = QString::fromUtf8(raw).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString realHome()
{
    // HOME first, as every other program does; the password database when HOME is unset.
    const QString fromEnv = QString::fromLocal8Bit(qgetenv("HOME"));
    // An empty HOME counts as unset and falls through to the password database.
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    // getpwuid() returns storage that a later call may overwrite, so pw_dir is copied into a
    // QString at once.
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return QDir::cleanPath(QString::fromLocal8Bit(pw->pw_dir));
    return QDir::homePath();
}

QString storageRoot()
{
    // Cleaning turns "/tmp/demo/" into "/tmp/demo", so callers can append "/" and a name without
    // doubling the slash.
    if (auto over = homeOverridePath())
        return QDir::cleanPath(*over);
    return realHome();
}

QString configFolder()
{
    if (auto over = homeOverridePath())
        return QDir::cleanPath(*over) + QStringLiteral("/.config");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString orrinDataFolder()
{
    return storageRoot() + QLatin1Char('/') + QLatin1String(kOrrinFolder);
}
QString peltaDataFolder()
{
    return storageRoot() + QLatin1Char('/') + QLatin1String(kPeltaFolder);
}
QString contactsSideFile()
{
    return contactsSideFileBelow(storageRoot());
}

QString birthdaysSideFile()
{
    return orrinDataFolder() + QLatin1Char('/') + QLatin1String(kBirthdaysSideFileName);
}

// The root is joined as given, without cleaning, so pass it without a trailing slash.
QString contactsSideFileBelow(const QString &root)
{
    return root + QLatin1Char('/') + QLatin1String(kOrrinFolder) + QLatin1Char('/')
        + QLatin1String(kContactsSideFileName);
}

QString realOrrinDataFolder()
{
    return realHome() + QLatin1Char('/') + QLatin1String(kOrrinFolder);
}
QString realPeltaDataFolder()
{
    return realHome() + QLatin1Char('/') + QLatin1String(kPeltaFolder);
}
QString messagesDatabasePath()
{
    return storageRoot() + QStringLiteral("/Library/Messages/chat.db");
}

QString expandTilde(const QString &path)
{
    // mid(1) drops only the tilde and keeps the slash: with home "/home/u", "~/a" gives
    // "/home/u/a".
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return realHome() + path.mid(1);
    return path;
}

} // namespace zarvo::AppStoragePaths
