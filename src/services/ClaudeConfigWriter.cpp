/*
 * Merges the managed server entries into a JSON configuration file and writes it back whole.
 * wire() reads the document, compares the command of each wanted entry, and then reports a
 * conflict, reports that nothing is needed, or passes the merged document to writeDocument().
 * Whether a file was there at the start of wire() decides between a replacing write and a
 * create-only one, so a file that appears in between is not overwritten.
 */
#include "services/ClaudeConfigWriter.h"

#include "core/AppStoragePaths.h"
#include "core/JsonReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::ClaudeConfigWriter {

namespace {

using nlohmann::json;

// Pairs a server key in the configuration with its executable below the bundle prefix. The
// executable must also be listed in ClaudeConfigMigrator::managedBinaryNames(), or its entry is
// not moved when the application changes place.
struct Entry {
    const char *key;
    const char *executable;
};
constexpr Entry kZarvo { "zarvo", "zarvo-mcp" };
constexpr Entry kIMessage { "orrin-drafts", "orrin-drafts-mcp" };
constexpr Entry kWhatsApp { "pelta-drafts", "pelta-drafts-mcp" };

// A configuration far larger than this is not the AI client's.
constexpr qint64 kMaxConfigBytes = 8 * 1024 * 1024;

// True when something other than a regular file (a link included) sits at the path.
bool occupiedByNonRegular(const QString &path)
{
    // lstat() looks at the link itself, where stat() would report the file behind it. A missing
    // path gives false, which leaves room to create the file.
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool exists(const QString &path)
{
    // With lstat() even a dangling link counts as existing, so wire() tries to read it instead of
    // starting from an empty document.
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

FileWriteResult failure(int errorCode, const QString &path)
{
    FileWriteResult result;
    result.errorCode = errorCode;
    result.error
        = QStringLiteral("Couldn't write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errorCode)));
    return result;
}

} // namespace

QString configPathFor(const QString &home, const QString &xdgConfigHome)
{
    // A relative folder is ignored: "cfg" with home "/home/u" gives
    // "/home/u/.config/Claude/claude_desktop_config.json".
    const QString base = !xdgConfigHome.isEmpty() && QDir::isAbsolutePath(xdgConfigHome)
        ? QDir::cleanPath(xdgConfigHome)
        : QDir(home).filePath(QStringLiteral(".config"));
    return base + QStringLiteral("/Claude/claude_desktop_config.json");
}

QString configPath()
{
    return configPathFor(AppStoragePaths::realHome(), qEnvironmentVariable("XDG_CONFIG_HOME"));
}

FileWriteResult writeDocument(const json &document, const QString &path, bool replacingExisting)
{
    // ELOOP is reported for each kind of non-regular file, a folder included. The test precedes
    // both ways of writing.
    if (occupiedByNonRegular(path))
        return failure(ELOOP, path);
    if (replacingExisting)
        return AtomicFile::writeJsonAtomically(path, document);
    // Written whole under a private name first, then linked in: link() fails when a file has
    // appeared at the path meanwhile, and the private name goes in every case.
    const QFileInfo target(path);
    // The staging file shares the target's folder because link() cannot cross file systems.
    const QString staging = target.dir().filePath(
        QStringLiteral(".%1.tmp.%2").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
    FileWriteResult written = AtomicFile::writeJsonAtomically(staging, document);
    if (!written) {
        (void)::unlink(QFile::encodeName(staging).constData());
        return written;
    }
    // link() gives the finished file its final name in one step and fails when that name is taken;
    // rename() would replace the other file.
    const int linked = ::link(QFile::encodeName(staging).constData(), QFile::encodeName(path).constData());
    // Saved at once because the unlink() that follows may change errno.
    const int linkError = errno;
    (void)::unlink(QFile::encodeName(staging).constData());
    if (linked != 0)
        return failure(linkError, path);
    written.ok = true;
    return written;
}

ClaudeConfigWriteResult wire(
    const QList<Platform> &transports, const QString &bundlePrefix, bool forceOverwrite, const QString &path)
{
    QList<Entry> wanted { kZarvo };
    if (transports.contains(Platform::IMessage))
        wanted << kIMessage;
    if (transports.contains(Platform::WhatsApp))
        wanted << kWhatsApp;

    const bool existed = exists(path);
    json document = json::object();
    if (existed) {
        JsonCaps caps;
        caps.maxBytes = kMaxConfigBytes;
        caps.requireObject = true;
        JsonReadResult read = JsonReader::readJsonFile(path, caps);
        if (!read) {
            // An error in the content becomes parseError; other read failures become ioError with
            // the path in the message.
            if (read.error && read.error->isContentError())
                return ClaudeConfigWriteResult::parseError();
            return ClaudeConfigWriteResult::ioError(QStringLiteral("Couldn't read ") + path);
        }
        document = std::move(*read.value);
    }

    json servers = json::object();
    if (const auto it = document.find("mcpServers"); it != document.end() && it->is_object())
        servers = *it;

    QStringList added;
    QStringList conflicts;
    for (const Entry &entry : wanted) {
        const std::string command = (bundlePrefix + QLatin1String(entry.executable)).toStdString();
        const auto it = servers.find(entry.key);
        // An existing entry that is not an object is no conflict: it is replaced even without
        // forceOverwrite.
        if (it != servers.end() && it->is_object()) {
            const auto current = it->find("command");
            // An entry with the wanted command is kept as it is, along with its other keys.
            if (current != it->end() && current->is_string() && current->get<std::string>() == command)
                continue;
            if (!forceOverwrite) {
                conflicts << QLatin1String(entry.key);
                continue;
            }
        }
        // The entry is replaced whole, so other keys of an overwritten entry do not survive.
        servers[entry.key] = json { { "command", command } };
        added << QLatin1String(entry.key);
    }
    // One conflict stops the whole write. If "zarvo" is absent and "orrin-drafts" has another
    // command, only "orrin-drafts" is reported and "zarvo" is not added, since the changes so far
    // are in a local copy.
    if (!conflicts.isEmpty())
        return ClaudeConfigWriteResult::conflict(conflicts);
    if (added.isEmpty())
        return ClaudeConfigWriteResult::alreadyWired();
    document["mcpServers"] = std::move(servers);
    const FileWriteResult written = writeDocument(document, path, existed);
    if (!written)
        return ClaudeConfigWriteResult::ioError(written.error);
    return ClaudeConfigWriteResult::wrote(added);
}

ClaudeConfigWriteResult wire(
    const QList<Platform> &transports, const QString &bundlePrefix, bool forceOverwrite)
{
    return wire(transports, bundlePrefix, forceOverwrite, configPath());
}

} // namespace zarvo::ClaudeConfigWriter
