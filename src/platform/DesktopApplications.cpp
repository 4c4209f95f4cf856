/*
 * Finds desktop entries by id and starts their programs. A lookup walks the data folders in the
 * order given and returns a path; launching reads that path again, splits its Exec value with
 * DesktopEntryExec::parse() and passes the list to QProcess. Both steps read the file through
 * entryKeys(), so a file it rejects can be neither found nor launched. Nothing is cached between
 * calls.
 */
#include "platform/DesktopApplications.h"

#include "platform/DesktopEntryExec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTextStream>

namespace zarvo::DesktopApplications {

namespace {

constexpr qint64 kMaxEntryBytes = 256 * 1024;

// The keys of the [Desktop Entry] group, values as found in the file.
std::optional<QHash<QString, QString>> entryKeys(const QString &path)
{
    QFile file(path);
    // The size is checked before reading, so an oversized file is treated like a missing one.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() > kMaxEntryBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QHash<QString, QString> keys;
    bool inEntry = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches collection off, so the Exec of a "[Desktop Action
            // ...]" group cannot replace the main one.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first of several equal keys wins.
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

} // namespace

QStringList dataDirsFromEnvironment()
{
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative or unset XDG_DATA_HOME falls back to the folder under the home directory.
    dirs << (home.startsWith(QLatin1Char('/')) ? home : QDir::homePath() + QStringLiteral("/.local/share"));
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    const QStringList systemDirs = system.isEmpty()
        ? QStringList { QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share") }
        : system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &dir : systemDirs) {
        if (dir.startsWith(QLatin1Char('/')))
            dirs << dir;
    }
    return dirs;
}

std::optional<QString> findEntry(const QString &id, const QStringList &dataDirs)
{
    // A slash would let an id such as "../x" name a file outside the applications folder.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return std::nullopt;
    for (const QString &dir : dataDirs) {
        const QString path = dir + QStringLiteral("/applications/") + id + QStringLiteral(".desktop");
        const std::optional<QHash<QString, QString>> keys = entryKeys(path);
        // An unreadable entry doesn't end the search; the next folder may still have the id.
        if (!keys)
            continue;
        // The first entry of the id decides, also when it hides the application.
        if (keys->value(QStringLiteral("Hidden")) == QLatin1String("true"))
            return std::nullopt;
        return path;
    }
    return std::nullopt;
}

std::optional<QStringList> launchArguments(const QString &entryPath)
{
    const std::optional<QHash<QString, QString>> keys = entryKeys(entryPath);
    // An entry without a Type counts as an application, while "Link" or "Directory" is refused.
    if (!keys || keys->value(QStringLiteral("Type"), QStringLiteral("Application")) != QLatin1String("Application"))
        return std::nullopt;
    const QString exec = keys->value(QStringLiteral("Exec"));
    if (exec.isEmpty())
        return std::nullopt;
    std::optional<QStringList> arguments = DesktopEntryExec::parse(exec);
    if (!arguments || arguments->isEmpty())
        return std::nullopt;
    return arguments;
}

bool launch(const QString &entryPath)
{
    const std::optional<QStringList> arguments = launchArguments(entryPath);
    if (!arguments)
        return false;
    QStringList rest = *arguments;
    // launchArguments() never returns an empty list, so there is a first element to take as the
    // program.
    const QString program = rest.takeFirst();
    return QProcess::startDetached(program, rest);
}

} // namespace zarvo::DesktopApplications
