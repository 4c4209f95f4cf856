/*
 * Registers the application for launch at login by writing, reading and removing one desktop entry
 * in the autostart folder. The constructor settles the identifiers, paths and origin once, and the
 * later calls work from those stored values. registerItem builds the text with entryText and hands
 * it to writeAtomically, while unregisterItem unlinks the file. status reads the file afresh on
 * each call and compares the program in its Exec line with the stored executable.
 */
#include "platform/AutostartLoginItem.h"

#include "core/AppStoragePaths.h"
#include "platform/BuildInfo.h"
#include "platform/DesktopEntryExec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

// A larger file is refused by its reported size before anything is read into memory.
constexpr qint64 kMaxEntrySize = 64 * 1024;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads a small regular file without following a symbolic link at its name.
std::optional<QByteArray> readEntry(const QString &path, int *error)
{
    // With O_NOFOLLOW a symbolic link at this name makes the open fail with an error other than
    // ENOENT, so status reports NotFound for it and not NotRegistered.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return std::nullopt;
    }
    struct stat st { };
    QByteArray data;
    // The open descriptor is examined, not the path, so the type and size belong to the very file
    // that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxEntrySize) {
        *error = EINVAL;
        ::close(fd);
        return std::nullopt;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

// Writes the file atomically: a fresh 0600 temporary file next to it, flushed, renamed over
// the entry, then the folder flushed.
LoginItemResult writeAtomically(const QString &path, const QByteArray &data)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return LoginItemResult::failure(QStringLiteral("Could not create the folder %1.").arg(folder));
    for (int attempt = 0; attempt < 16; ++attempt) {
        // O_EXCL refuses a name that already exists, and the loop then tries the next number: a
        // leftover ".tmp-812-0" leads process 812 to ".tmp-812-1". After 16 taken names the write
        // is given up.
        const QString temp = path + QStringLiteral(".tmp-%1-%2").arg(::getpid()).arg(attempt);
        const QByteArray tempName = QFile::encodeName(temp);
        const int fd
            = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return LoginItemResult::failure(
                QStringLiteral("Could not write the autostart entry %1: %2").arg(path, errnoText(errno)));
        qsizetype written = 0;
        int failure = 0;
        while (written < data.size()) {
            // A write may take fewer bytes than offered, so the loop goes on from the count
            // already written.
            const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failure = errno;
                break;
            }
            written += n;
        }
        // The contents are flushed before the rename, so that the entry's name does not come to
        // stand for data that has not reached the disk.
        if (!failure && ::fsync(fd) != 0)
            failure = errno;
        ::close(fd);
        if (!failure && ::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
            failure = errno;
        // The first error skips the later steps and is the one reported. The temporary file is
        // removed, and an entry that was there before keeps its contents.
        if (failure) {
            ::unlink(tempName.constData());
            return LoginItemResult::failure(
                QStringLiteral("Could not write the autostart entry %1: %2").arg(path, errnoText(failure)));
        }
        // The new entry is already in place here, so a folder that cannot be opened or flushed
        // does not turn the result into a failure.
        const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return LoginItemResult::success();
    }
    return LoginItemResult::failure(QStringLiteral("Could not write the autostart entry %1.").arg(path));
}

// Where an executable named by an entry or by the running application lies; an installed copy
// counts only while its executable is there to start.
LoginItemTarget::Origin originOnDisk(const QString &executable, const QString &bundleId, const QString &buildFolder)
{
    const bool installed = QFileInfo::exists(LoginItemTarget::installedDesktopEntry(executable, bundleId))
        && QFileInfo(executable).isExecutable();
    return LoginItemTarget::originOf(executable, buildFolder, installed);
}

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// Members are initialised in the order the class declares them. m_origin is computed from three of
// the others and must stay declared after them. The origin is not looked up again, so a change on
// disk shows only in a new object.
AutostartLoginItem::AutostartLoginItem(QString bundleId, QString executablePath, QString configHome, QString buildFolder)
    : m_bundleId(bundleId.isEmpty() ? fromView(BuildInfo::bundleId()) : std::move(bundleId))
    , m_executable(
          executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executablePath))
    , m_configHome(configHome.isEmpty() ? AppStoragePaths::configFolder() : std::move(configHome))
    , m_buildFolder(buildFolder.isEmpty() ? fromView(BuildInfo::buildFolder()) : std::move(buildFolder))
    , m_origin(originOnDisk(m_executable, m_bundleId, m_buildFolder))
{
}

QString AutostartLoginItem::entryPath() const
{
    return m_configHome + QStringLiteral("/autostart/") + m_bundleId + QStringLiteral(".desktop");
}

// An icon name with other characters, such as a slash or a line break, drops the Icon line but
// still gives an entry; an executable path that cannot be formatted gives none.
std::optional<QString> AutostartLoginItem::entryText(const QString &executablePath, const QString &icon)
{
    const auto exec = DesktopEntryExec::format({ executablePath });
    if (!exec)
        return std::nullopt;
    // A bundle id is a reverse-DNS name; anything else stays out of the entry.
    static const QRegularExpression iconName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    const QString iconLine = !icon.isEmpty() && iconName.match(icon).hasMatch()
        ? QStringLiteral("Icon=%1\n").arg(icon)
        : QString();
    // The two-argument arg() fills both markers in one pass, so a "%2" within the executable's
    // path is not mistaken for the icon marker.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zarvo\n"
                          "Exec=%1\n"
                          "%2"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(*exec, iconLine);
}

LoginItemStatus AutostartLoginItem::status() const
{
    int error = 0;
    const auto data = readEntry(entryPath(), &error);
    // Only a missing file counts as never registered. An entry that exists but cannot be read, is
    // too large or is no regular file gives NotFound.
    if (!data)
        return error == ENOENT ? LoginItemStatus::NotRegistered : LoginItemStatus::NotFound;

    // Keys count only inside "[Desktop Entry]"; an Exec line in another group, such as a desktop
    // action, is passed over.
    bool inMainGroup = false;
    std::optional<QString> exec;
    for (const QByteArray &rawLine : data->split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // A switched-off entry returns at once, whatever its Exec line names and whether that line
        // comes before or after.
        if (key == QStringLiteral("Hidden") && value == QStringLiteral("true"))
            return LoginItemStatus::NotRegistered;
        if (key == QStringLiteral("X-GNOME-Autostart-enabled") && value == QStringLiteral("false"))
            return LoginItemStatus::NotRegistered;
        // The program is judged after the loop because a switch-off key may still follow; of
        // several Exec lines the last one counts.
        if (key == QStringLiteral("Exec"))
            exec = value;
    }
    if (!exec)
        return LoginItemStatus::NotFound;
    const auto args = DesktopEntryExec::parse(*exec);
    if (!args || args->isEmpty())
        return LoginItemStatus::NotFound;
    const QString &program = args->first();
    // The same path needs no look at the disk. Another program counts only if LoginItemTarget
    // accepts it, given where both executables lie.
    if (program == m_executable)
        return LoginItemStatus::Enabled;
    const auto programOrigin = originOnDisk(program, m_bundleId, m_buildFolder);
    return LoginItemTarget::entryServes(program, programOrigin, m_executable, m_origin) ? LoginItemStatus::Enabled
                                                                                      : LoginItemStatus::NotFound;
}

LoginItemResult AutostartLoginItem::registerItem()
{
    // The entry is started at login from a working directory unknown here, so a relative path
    // could not be relied on to find the executable.
    if (!QFileInfo(m_executable).isAbsolute())
        return LoginItemResult::failure(
            QStringLiteral("The application's location %1 is not an absolute path.").arg(m_executable));
    // Only an installed copy names the bundle id as its icon; for other origins the empty name
    // leaves the Icon line out.
    const auto text
        = entryText(m_executable, m_origin == LoginItemTarget::Origin::Installed ? m_bundleId : QString());
    if (!text)
        return LoginItemResult::failure(
            QStringLiteral("The application's location holds characters an autostart entry cannot carry."));
    // The whole file is replaced, so registering also turns on an entry the user had switched off.
    return writeAtomically(entryPath(), text->toUtf8());
}

LoginItemResult AutostartLoginItem::unregisterItem()
{
    const QByteArray path = QFile::encodeName(entryPath());
    // A missing entry counts as removed, so calling this twice succeeds both times.
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return LoginItemResult::failure(
            QStringLiteral("Could not remove the autostart entry %1: %2").arg(entryPath(), errnoText(errno)));
    return LoginItemResult::success();
}

} // namespace zarvo
