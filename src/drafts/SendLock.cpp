#include "drafts/SendLock.h"

#include "core/AppStoragePaths.h"
#include "core/JsonReader.h"
#include "core/RegularFile.h"

#include <QDir>
#include <QTextBoundaryFinder>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

qint64 nowMs(const Clock &clock)
{
    return clock.now().toMSecsSinceEpoch();
}

QByteArray contentFor(qint32 pid, qint64 acquiredAtMs)
{
    return QByteArrayLiteral("{\"pid\":") + QByteArray::number(pid) + QByteArrayLiteral(",\"acquired_at\":")
        + QByteArray::number(acquiredAtMs) + '}';
}

// Creates every missing folder of the path with mode 0700; failures are left to the file
// creation that follows.
void makeFolders(const QString &dir)
{
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

void setTimes(int fd, qint64 ms)
{
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(ms / 1000);
    times[0].tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    if (times[0].tv_nsec < 0) {
        times[0].tv_sec -= 1;
        times[0].tv_nsec += 1000000000L;
    }
    times[1] = times[0];
    (void)::futimens(fd, times);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n
            = ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

std::optional<struct stat> linkStat(const QString &path)
{
    struct stat st { };
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// Whole numbers only: an integer, or a floating-point value without a fraction, within range.
template <typename T> std::optional<T> wholeNumber(const nlohmann::json &value)
{
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min())
            || v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(v);
    }
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // 2^63 and beyond do not fit a 64-bit integer; the bounds are exact doubles.
        if (!std::isfinite(v) || v != std::trunc(v) || v < static_cast<double>(std::numeric_limits<T>::min())
            || v >= -static_cast<double>(std::numeric_limits<T>::min()))
            return std::nullopt;
        return static_cast<T>(v);
    }
    return std::nullopt;
}

// The age of the file's modification time by the clock, in whole milliseconds.
std::optional<qint64> fileAgeMs(const QString &path, const Clock &clock)
{
    const auto st = linkStat(path);
    if (!st)
        return std::nullopt;
    const qint64 mtimeMs = static_cast<qint64>(st->st_mtim.tv_sec) * 1000 + st->st_mtim.tv_nsec / 1000000;
    return nowMs(clock) - mtimeMs;
}

// Removes the lock file when it is stale; true when it removed it.
bool tryReclaim(const QString &path, const SendLock::Environment &env)
{
    const auto before = linkStat(path);
    if (!before)
        return false;
    const auto meta = SendLock::readMeta(path);
    if (!meta) {
        const auto age = fileAgeMs(path, *env.clock);
        if (age && *age <= SendLock::kStaleAfterMs)
            return false;
    } else {
        // readMeta only gives pids of 1 and above, so the probe never addresses a group.
        const bool alive = env.processes->presence(static_cast<pid_t>(meta->pid)) != ProcessPresence::Absent;
        const qint64 age = nowMs(*env.clock) - meta->acquiredAtMs;
        if (alive && age <= SendLock::kStaleAfterMs)
            return false;
    }
    // The file judged must still be the one at the path: a taker that got there first has
    // made a fresh lock, which is not ours to remove.
    const auto now = linkStat(path);
    if (!now || now->st_dev != before->st_dev || now->st_ino != before->st_ino)
        return false;
    const QByteArray native = QFile::encodeName(path);
    return ::unlink(native.constData()) == 0;
}

} // namespace

QString SendLock::defaultLockDir()
{
    return lockDirUnder(AppStoragePaths::storageRoot());
}

QString SendLock::lockDirUnder(const QString &home)
{
    return home + QLatin1Char('/') + QLatin1String(AppStoragePaths::kOrrinFolder) + QStringLiteral("/locks");
}

QString SendLock::lockFileName(const QString &id)
{
    QString name;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, id);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QStringView cluster = QStringView(id).mid(start, end - start);
        bool keep = false;
        if (cluster.size() == 1) {
            const char16_t c = cluster.front().unicode();
            keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                || c == u'.' || c == u'_' || c == u'-';
        }
        name += keep ? cluster.toString() : QStringLiteral("_");
        start = end;
    }
    return name + QStringLiteral(".lock");
}

QString SendLock::lockPath(const QString &lockDir, const QString &id)
{
    return lockDir + QLatin1Char('/') + lockFileName(id);
}

std::optional<SendLock::Meta> SendLock::readMeta(const QString &path)
{
    const auto bytes = RegularFile::read(path, kMaxLockFileBytes);
    if (!bytes)
        return std::nullopt;
    JsonCaps caps;
    caps.maxBytes = kMaxLockFileBytes;
    caps.maxDepth = 8;
    caps.requireObject = true;
    const auto parsed = JsonReader::parse(*bytes.bytes, caps);
    if (!parsed)
        return std::nullopt;
    const auto &object = *parsed.value;
    const auto pidIt = object.find("pid");
    const auto atIt = object.find("acquired_at");
    if (pidIt == object.end() || atIt == object.end())
        return std::nullopt;
    const auto pid = wholeNumber<qint32>(*pidIt);
    const auto at = wholeNumber<qint64>(*atIt);
    if (!pid || *pid < 1 || !at)
        return std::nullopt;
    return Meta { *pid, *at };
}

std::optional<SendLock> SendLock::acquire(const QString &id, const Environment &env)
{
    if (!env.clock || !env.processes)
        return std::nullopt;
    makeFolders(env.lockDir);
    const QString path = lockPath(env.lockDir, id);
    const QByteArray native = QFile::encodeName(path);
    const auto pid = static_cast<qint32>(::getpid());

    qint64 at = nowMs(*env.clock);
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno != EEXIST || !tryReclaim(path, env))
            return std::nullopt;
        at = nowMs(*env.clock);
        fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return std::nullopt;
    }
    (void)::fchmod(fd, 0600);
    (void)writeAll(fd, contentFor(pid, at));
    setTimes(fd, at);
    struct stat st { };
    const bool identified = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!identified) {
        // Without its identity the file could never be released safely; give it back now.
        (void)::unlink(native.constData());
        return std::nullopt;
    }
    return SendLock(path, pid, at, st.st_dev, st.st_ino, env.clock);
}

SendLock::SendLock(
    QString path, qint32 pid, qint64 acquiredAtMs, dev_t device, ino_t inode, const Clock *clock)
    : m_path(std::move(path))
    , m_pid(pid)
    , m_acquiredAtMs(acquiredAtMs)
    , m_device(device)
    , m_inode(inode)
    , m_clock(clock)
    , m_released(false)
{
}

SendLock::SendLock(SendLock &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_pid(other.m_pid)
    , m_acquiredAtMs(other.m_acquiredAtMs)
    , m_device(other.m_device)
    , m_inode(other.m_inode)
    , m_clock(other.m_clock)
    , m_released(other.m_released)
{
    other.m_released = true;
}

SendLock &SendLock::operator=(SendLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_pid = other.m_pid;
        m_acquiredAtMs = other.m_acquiredAtMs;
        m_device = other.m_device;
        m_inode = other.m_inode;
        m_clock = other.m_clock;
        m_released = other.m_released;
        other.m_released = true;
    }
    return *this;
}

SendLock::~SendLock()
{
    release();
}

bool SendLock::stillOurs() const
{
    const auto st = linkStat(m_path);
    return st && st->st_dev == m_device && st->st_ino == m_inode;
}

bool SendLock::refresh()
{
    if (m_released)
        return false;
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != m_device || st.st_ino != m_inode) {
        ::close(fd);
        return false;
    }
    const auto current = readMeta(m_path);
    if (current && !(*current == Meta { m_pid, m_acquiredAtMs })) {
        ::close(fd);
        return false;
    }
    const qint64 at = nowMs(*m_clock);
    const QByteArray content = contentFor(m_pid, at);
    bool ok = ::ftruncate(fd, 0) == 0 && writeAll(fd, content);
    setTimes(fd, at);
    ::close(fd);
    if (ok)
        m_acquiredAtMs = at;
    return ok;
}

void SendLock::release()
{
    if (m_released)
        return;
    m_released = true;
    if (!stillOurs())
        return;
    const auto meta = readMeta(m_path);
    if (meta && !(*meta == Meta { m_pid, m_acquiredAtMs }))
        return;
    const QByteArray native = QFile::encodeName(m_path);
    (void)::unlink(native.constData());
}

} // namespace zarvo
