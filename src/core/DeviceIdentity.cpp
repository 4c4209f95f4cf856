/*
 * Keeps one identifier per device in a small JSON file and remembers it in memory. A lookup tries
 * the cached value, then the file, and creates the file only when reading gave nothing. Creation
 * never overwrites: the complete file is linked into place, and a creator that finds the name
 * taken reads what is there. So threads or processes that start together settle on the same
 * identifier.
 */
#include "core/DeviceIdentity.h"

#include "core/AppStoragePaths.h"
#include "core/UniqueFd.h"

#include <QFile>
#include <QSysInfo>
#include <QUuid>
#include <mutex>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::DeviceIdentity {

namespace {

// device.json is a few hundred bytes; anything far larger is not ours.
constexpr qsizetype kMaxFileSize = 64 * 1024;

// Guards only the cached value. File work runs without it, so two threads may both get that far;
// the hard link in createFile decides between them.
std::mutex g_lock;
std::optional<QString> g_cached;

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> readFile(const QString &folder)
{
    const QByteArray folderPath = QFile::encodeName(folder);
    struct stat st { };
    // O_NOFOLLOW below covers only the last part of the path, so a folder that is itself a link
    // needs its own check. If lstat fails, the open reports the problem.
    if (::lstat(folderPath.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return std::nullopt;

    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kFileName));
    // O_NONBLOCK: a pipe put in the file's place must not hang the open; fstat refuses it.
    UniqueFd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return std::nullopt;
    // Only a regular file of this user with no rights for group or others is accepted: mode 0600
    // passes, while 0644 leaves 044 after the mask and is refused.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        return std::nullopt;
    if (st.st_size > kMaxFileSize)
        return std::nullopt;

    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.append(buffer, got);
        // Checked again while reading, because the file may grow after fstat gave its size.
        if (bytes.size() > kMaxFileSize)
            return std::nullopt;
    }

    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // is refused next.
    const nlohmann::json doc = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!doc.is_object())
        return std::nullopt;
    const auto version = doc.find("schema_version");
    if (version == doc.end() || !version->is_number())
        return std::nullopt;
    // A number whose integer value is 1: 1 and 1.0 (and 1.5, whose integer part is 1).
    const double v = version->get<double>();
    if (!(v >= 1.0 && v < 2.0))
        return std::nullopt;
    const auto id = doc.find("device_id");
    if (id == doc.end() || !id->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(id->get<std::string>());
    if (!isValidDeviceID(text))
        return std::nullopt;
    return text;
}

// mkdir -p with 0700 for every folder made here; existing folders are left as they are.
void makeFolders(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // Starts at 1 to skip a leading slash. Results of mkdir are ignored: if the folder is still
    // missing, opening the temporary file in it fails.
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path.at(i) == '/')
            ::mkdir(path.left(i).constData(), S_IRWXU);
    }
}

std::optional<QString> createFile(const QString &folder)
{
    makeFolders(folder);

    const QString id = newUuid();
    QString label = QSysInfo::machineHostName();
    if (label.isEmpty())
        label = QStringLiteral("Mac");
    // nlohmann::json keeps its keys sorted.
    nlohmann::json doc;
    doc["schema_version"] = 1;
    doc["device_id"] = id.toStdString();
    doc["label"] = label.toStdString();
    std::string bytes;
    try {
        bytes = doc.dump(2) + '\n';
    } catch (const nlohmann::json::exception &) {
        return std::nullopt; // a host name that is not valid UTF-8
    }

    // The process id and a fresh UUID keep creators from sharing a temporary name; it lies in the
    // same folder because a hard link cannot cross file systems.
    const QByteArray tmp = QFile::encodeName(
        folder + QStringLiteral("/.device.json.%1.%2.tmp").arg(::getpid()).arg(newUuid()));
    const QByteArray target = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kFileName));
    {
        UniqueFd fd(
            ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (!fd)
            return std::nullopt;
        // The content is flushed before the link is made, so the final name never shows a
        // half-written file.
        if (writeAll(fd.get(), QByteArrayView(bytes.data(), qsizetype(bytes.size()))) != 0
            || ::fsync(fd.get()) != 0) {
            fd.reset();
            ::unlink(tmp.constData());
            return std::nullopt;
        }
    }
    // A hard link never replaces an existing file: of several creators exactly one wins.
    const bool linked = ::link(tmp.constData(), target.constData()) == 0;
    ::unlink(tmp.constData());
    if (linked)
        return id;
    // Reached when another creator won, but also when a file was there that readFile had refused.
    // Such a file stays as it is and the result is again nothing.
    return readFile(folder);
}

} // namespace

// Accepts 8 to 64 ASCII letters, digits and hyphens; a UUID from newUuid has 36 characters and
// fits. Letters outside ASCII fail even where Unicode counts them as letters.
bool isValidDeviceID(const QString &id)
{
    if (id.size() < 8 || id.size() > 64)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok
            = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QString filePath()
{
    return AppStoragePaths::orrinDataFolder() + QLatin1Char('/') + QLatin1String(kFileName);
}

std::optional<QString> localDeviceID()
{
    {
        std::lock_guard guard(g_lock);
        if (g_cached)
            return g_cached;
    }
    const QString folder = AppStoragePaths::orrinDataFolder();
    std::optional<QString> id = readFile(folder);
    if (!id)
        id = createFile(folder);
    // A failure is not cached, so the next call tries the file again.
    if (!id)
        return std::nullopt;
    std::lock_guard guard(g_lock);
    g_cached = id;
    return id;
}

// Forgets only the value in memory; the file stays, so the next lookup reads it again.
void resetCacheForTesting()
{
    std::lock_guard guard(g_lock);
    g_cached.reset();
}

} // namespace zarvo::DeviceIdentity
