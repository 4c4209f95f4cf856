/*
 * Answers setup questions by looking at the disk afresh on each call and folding failures into a
 * state, false or nothing. The checks on executables and on the Claude configuration share
 * bundleBinaryPrefix, which they compare as plain text. The identifier check is the strictest: it
 * goes from path to signed list to file hash, and gives up at the first step that fails.
 */
#include "services/HealthChecks.h"

#include "core/AppStoragePaths.h"
#include "core/JsonReader.h"
#include "core/RegularFile.h"
#include "engines/CompanionLocator.h"
#include "services/ClaudeConfigWriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zarvo {

namespace {

// Upper bounds for the reads, so that an oversized file in the folder is not loaded whole.
constexpr qint64 kMaxListBytes = 256 * 1024;
constexpr qint64 kMaxSignatureBytes = 1024;

// Feeds the file to the hash from the device instead of loading it at once, and returns lowercase
// hex; a failed open or read gives nothing.
std::optional<QString> hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

// Computed on the first call and kept for the run, so the application object must exist by then.
// The closing slash makes a prefix test stop at the folder's name: "/opt/zarvo/" does not match
// "/opt/zarvo-old/tool".
QString HealthChecks::defaultBundleBinaryPrefix()
{
    static const QString prefix
        = CompanionLocator::companionFolder(QCoreApplication::applicationDirPath()) + QLatin1Char('/');
    return prefix;
}

QString HealthChecks::defaultChatDbPath()
{
    return AppStoragePaths::messagesDatabasePath();
}

HealthChecks HealthChecks::standard(std::function<bool(QByteArrayView, const QString &)> verifySignature)
{
    return { defaultBundleBinaryPrefix(), std::nullopt, defaultChatDbPath(), std::move(verifySignature) };
}

ChatDbAccessState HealthChecks::chatDbAccessState() const
{
    // The file is really opened because macOS privacy protection can refuse with EPERM a file
    // whose permission bits allow reading.
    const int fd = ::open(QFile::encodeName(chatDbPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return ChatDbAccessState::ok;
    }
    switch (errno) {
    case EPERM:
    case EACCES:
        return ChatDbAccessState::permissionDenied;
    case ENOENT:
        return ChatDbAccessState::notFound;
    default:
        return ChatDbAccessState::unknown;
    }
}

bool HealthChecks::binaryExists(const QString &path) const
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    // Links are resolved before the comparison, so a link in the folder that points outside it is
    // refused. The prefix itself is not resolved and must already be in canonical form.
    const QString resolved = info.canonicalFilePath();
    return !resolved.isEmpty() && resolved.startsWith(bundleBinaryPrefix);
}

std::optional<QString> HealthChecks::codesignIdentifier(const QString &path) const
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (resolved.isEmpty() || !resolved.startsWith(bundleBinaryPrefix) || !verifySignature)
        return std::nullopt;
    // What remains must be a bare file name: with the prefix "/a/zarvo/", the path
    // "/a/zarvo/sub/tool" leaves "sub/tool" and is refused.
    const QString name = resolved.mid(bundleBinaryPrefix.size());
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !QFileInfo(resolved).isFile())
        return std::nullopt;

    const QDir folder(bundleBinaryPrefix);
    const RegularFile::ReadResult list
        = RegularFile::read(folder.filePath(QLatin1String(kCompanionListName)), kMaxListBytes);
    const RegularFile::ReadResult signature
        = RegularFile::read(folder.filePath(QLatin1String(kCompanionSignatureName)), kMaxSignatureBytes);
    // The signature is checked before any parsing, and the bytes parsed below are the very ones
    // checked; reading the list again could yield different contents.
    if (!list || !signature || !verifySignature(*list.bytes, QString::fromLatin1(*signature.bytes)))
        return std::nullopt;

    JsonCaps caps;
    caps.maxBytes = kMaxListBytes;
    caps.maxDepth = 8;
    caps.requireObject = true;
    const JsonReadResult document = JsonReader::parse(*list.bytes, caps);
    if (!document)
        return std::nullopt;
    const auto executables = document.value->find("executables");
    if (executables == document.value->end() || !executables->is_array())
        return std::nullopt;
    // Malformed entries are skipped, but the first well-formed one with this name decides: if its
    // hash differs, the result is nothing, even when a later entry of the same name would fit.
    for (const nlohmann::json &entry : *executables) {
        if (!entry.is_object())
            continue;
        const auto entryName = entry.find("name");
        const auto sha256 = entry.find("sha256");
        const auto identifier = entry.find("identifier");
        if (entryName == entry.end() || sha256 == entry.end() || identifier == entry.end()
            || !entryName->is_string() || !sha256->is_string() || !identifier->is_string())
            continue;
        if (QString::fromStdString(entryName->get<std::string>()) != name)
            continue;
        const std::optional<QString> actual = hashOf(resolved);
        if (!actual
            || actual->compare(QString::fromStdString(sha256->get<std::string>()), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return QString::fromStdString(identifier->get<std::string>());
    }
    return std::nullopt;
}

ClaudeConfigState HealthChecks::claudeDesktopConfigState() const
{
    const QString path = claudeDesktopConfigPath.value_or(ClaudeConfigWriter::configPath());
    JsonCaps caps;
    caps.maxBytes = 8 * 1024 * 1024;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(path, caps);
    // A content error means the file was read but is unusable; every other failure counts as
    // absent, including a file that exists but cannot be opened.
    if (!read)
        return read.error && read.error->isContentError() ? ClaudeConfigState::parseError
                                                          : ClaudeConfigState::fileAbsent;
    const auto servers = read.value->find("mcpServers");
    if (servers == read.value->end() || !servers->is_object())
        return ClaudeConfigState::notFound;
    for (const auto &[key, entry] : servers->items()) {
        if (!entry.is_object())
            continue;
        const auto command = entry.find("command");
        // The command is compared as written, without resolving links, and the file it names need
        // not exist. A bare command such as "npx" never matches an absolute prefix.
        if (command != entry.end() && command->is_string()
            && QString::fromStdString(command->get<std::string>()).startsWith(bundleBinaryPrefix))
            return ClaudeConfigState::found;
    }
    return ClaudeConfigState::notFound;
}

} // namespace zarvo
