/*
 * Repoints what an earlier location of the application left behind: command strings in the
 * configuration's "mcpServers" object and symbolic links in a bin folder. Both entry points start
 * from the same list of stale prefixes and change something only when the new executable is
 * present. runAtLaunch() reads the file, hands the parsed document to migrate(), which works on a
 * copy, and passes the result to ClaudeConfigWriter when an entry changed. refreshCompatSymlinks()
 * works on the file system directly, one link at a time.
 */
#include "services/ClaudeConfigMigrator.h"

#include "core/AppStoragePaths.h"
#include "core/JsonReader.h"
#include "platform/BuildInfo.h"
#include "services/ClaudeConfigWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::ClaudeConfigMigrator {

namespace {

using nlohmann::json;

bool isExecutableFile(const QString &path)
{
    // QFileInfo follows links, so a link to an executable passes. isFile() is needed because
    // folders carry execute permission too.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The folder this copy was built in.
QString buildFolder()
{
    const std::string_view folder = BuildInfo::buildFolder();
    return QString::fromUtf8(folder.data(), qsizetype(folder.size()));
}

QStringList stalePrefixes(const QString &currentPrefix, const std::optional<QStringList> &knownPrefixes)
{
    QStringList stale
        = knownPrefixes ? *knownPrefixes : knownBundleBinaryPrefixes(AppStoragePaths::realHome(), buildFolder());
    // The current folder may be one of the known ones. Left in the list, it would make a link to a
    // different file in that folder count as stale.
    stale.removeAll(currentPrefix);
    return stale;
}

std::optional<QString> readLink(const QString &path)
{
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
    // readlink() cuts a long target without an error, so a completely filled buffer counts as too
    // long: 4095 bytes pass, 4096 do not. Zero or less covers a missing name and anything that is
    // not a link.
    if (n <= 0 || n >= target.size())
        return std::nullopt;
    target.truncate(qsizetype(n));
    return QFile::decodeName(target);
}

// A new link under a private name, renamed over the old one in one step.
bool replaceLink(const QString &linkPath, const QString &target)
{
    const QFileInfo info(linkPath);
    // The staging link sits in the same folder because rename() cannot cross file systems. For
    // "zarvo-mcp" and process 812 it is ".zarvo-mcp.tmp.812".
    const QString staging = info.dir().filePath(
        QStringLiteral(".%1.tmp.%2").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
    // symlink() fails on an existing name, so a leftover from an earlier process with the same id
    // goes first.
    const QByteArray stagingName = QFile::encodeName(staging);
    (void)::unlink(stagingName.constData());
    if (::symlink(QFile::encodeName(target).constData(), stagingName.constData()) != 0)
        return false;
    // rename() replaces the link itself, not the file it points to. If it fails, the old link is
    // still in place and only the staging link is removed.
    if (::rename(stagingName.constData(), QFile::encodeName(linkPath).constData()) != 0) {
        (void)::unlink(stagingName.constData());
        return false;
    }
    return true;
}

} // namespace

const QStringList &managedBinaryNames()
{
    // Keep this ascending: refreshCompatSymlinks() reports names in this order without sorting
    // them.
    static const QStringList names { QStringLiteral("orrin-drafts-mcp"), QStringLiteral("pelta-drafts-mcp"),
        QStringLiteral("zarvo-mcp") };
    return names;
}

QStringList knownBundleBinaryPrefixes(const QString &home, const QString &buildFolder)
{
    const QString user = QDir(home).filePath(QStringLiteral("Applications"));
    // Each prefix ends in a slash because it is compared as plain text. "/usr/libexec/zarvo/"
    // therefore does not match "/usr/libexec/zarvo-old/zarvo-mcp".
    QStringList prefixes { QStringLiteral("/Applications/Lumaro.app/Contents/MacOS/"),
        QStringLiteral("/Applications/Zarvo.app/Contents/MacOS/"),
        user + QStringLiteral("/Lumaro.app/Contents/MacOS/"),
        user + QStringLiteral("/Zarvo.app/Contents/MacOS/"), QStringLiteral("/usr/libexec/zarvo/"),
        QStringLiteral("/usr/local/libexec/zarvo/"), QStringLiteral("/opt/zarvo/libexec/zarvo/"),
        QDir(home).filePath(QStringLiteral(".local/libexec/zarvo")) + QLatin1Char('/') };
    // cleanPath() drops a trailing slash, so the slash is added after it: "/w/build" gives
    // "/w/build/src/app/".
    if (!buildFolder.isEmpty())
        prefixes.append(QDir::cleanPath(buildFolder + QStringLiteral("/src/app")) + QLatin1Char('/'));
    return prefixes;
}

std::optional<Migration> migrate(const json &document, const QString &currentPrefix,
    const QStringList &stalePrefixes, const std::function<bool(const QString &)> &targetExists)
{
    if (!document.is_object() || document.empty())
        return std::nullopt;
    const auto serversIt = document.find("mcpServers");
    if (serversIt == document.end() || !serversIt->is_object())
        return std::nullopt;
    json servers = *serversIt;
    QStringList migrated;
    for (auto &[key, entry] : servers.items()) {
        if (!entry.is_object())
            continue;
        const auto command = entry.find("command");
        if (command == entry.end() || !command->is_string())
            continue;
        const QString text = QString::fromStdString(command->get<std::string>());
        // Comes before the stale search because a direct caller may pass a stale list that still
        // holds the current prefix.
        if (text.startsWith(currentPrefix))
            continue;
        const auto stale = std::find_if(stalePrefixes.begin(), stalePrefixes.end(),
            [&](const QString &prefix) { return text.startsWith(prefix); });
        if (stale == stalePrefixes.end())
            continue;
        // Only the last path component counts, so a command with arguments behind the name, such
        // as "zarvo-mcp --x", is not recognised and stays.
        const QString name = text.section(QLatin1Char('/'), -1);
        if (!managedBinaryNames().contains(name))
            continue;
        // With the current prefix "/opt/zarvo/libexec/zarvo/", "/usr/libexec/zarvo/zarvo-mcp"
        // becomes "/opt/zarvo/libexec/zarvo/zarvo-mcp". Folders between the stale prefix and the
        // name are dropped.
        const QString moved = currentPrefix + name;
        // An unset targetExists counts as "not there", so nothing moves without a check.
        if (!targetExists || !targetExists(moved))
            continue;
        entry["command"] = moved.toStdString();
        migrated << QString::fromStdString(key);
    }
    if (migrated.isEmpty())
        return std::nullopt;
    migrated.sort();
    json result = document;
    result["mcpServers"] = std::move(servers);
    return Migration { std::move(result), migrated };
}

QStringList runAtLaunch(
    const QString &configPath, const QString &currentPrefix, const std::optional<QStringList> &knownPrefixes)
{
    const QStringList stale = stalePrefixes(currentPrefix, knownPrefixes);
    JsonCaps caps;
    caps.maxBytes = 8 * 1024 * 1024;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(configPath, caps);
    if (!read)
        return {};
    const std::optional<Migration> migration = migrate(*read.value, currentPrefix, stale, isExecutableFile);
    if (!migration)
        return {};
    // The file was just read from this path, hence a replacing write. If a link sits there the
    // write fails, and no key is reported as moved.
    if (!ClaudeConfigWriter::writeDocument(migration->document, configPath, true))
        return {};
    return migration->migratedKeys;
}

QStringList refreshCompatSymlinks(const QString &binDirectory, const QString &currentPrefix,
    const std::optional<QStringList> &knownPrefixes)
{
    const QStringList stale = stalePrefixes(currentPrefix, knownPrefixes);
    const QDir bin(binDirectory);
    QStringList refreshed;
    for (const QString &name : managedBinaryNames()) {
        const QString linkPath = bin.filePath(name);
        const std::optional<QString> destination = readLink(linkPath);
        if (!destination)
            continue;
        // A relative link target counts from the folder of the link, not from the working
        // directory of the process.
        const QString resolved
            = QDir::isAbsolutePath(*destination) ? *destination : bin.filePath(*destination);
        const QString target = currentPrefix + name;
        if (resolved == target)
            continue;
        struct stat st { };
        // stat() follows further links, so a link to a broken link is dangling as well.
        const bool dangling = ::stat(QFile::encodeName(resolved).constData(), &st) != 0;
        const bool underStale = std::any_of(
            stale.begin(), stale.end(), [&](const QString &prefix) { return resolved.startsWith(prefix); });
        if (!dangling && !underStale)
            continue;
        // Without this check, a link that still works could be swapped for one that points at
        // nothing.
        if (!isExecutableFile(target))
            continue;
        if (replaceLink(linkPath, target))
            refreshed << name;
    }
    return refreshed;
}

} // namespace zarvo::ClaudeConfigMigrator
