#include "drafts/SendLock.h"

#include "core/AppStoragePaths.h"
#include "core/Crypto.h"
#include "core/JsonReader.h"
#include "core/RealFolder.h"
#include "core/RegularFile.h"

#include <QDir>
#include <QTextBoundaryFinder>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

qint64 nowMs(const Clock &clock)
{
    return clock.now().toMSecsSinceEpoch();
}

// The two keys every reader of lock files knows, then this holder's token, which only it knows.
QByteArray contentFor(qint32 pid, qint64 acquiredAtMs, const QByteArray &token)
{
    return QByteArrayLiteral("{\"pid\":") + QByteArray::number(pid) + QByteArrayLiteral(",\"acquired_at\":")
        + QByteArray::number(acquiredAtMs) + QByteArrayLiteral(",\"token\":\"") + token + "\"}";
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

bool writeFromStart(int fd, const QByteArray &bytes)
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

struct Owner {
    SendLock::Meta meta;
    std::string token; // empty when the file carries none
};

// The owner a lock file's bytes name; none unless they hold a JSON object with a "pid" that fits
// 32 bits and an "acquired_at" that are whole numbers. A pid below 1 is kept: no process has one,
// so such a lock has no owner alive and is stale at once.
std::optional<Owner> parseOwner(const QByteArray &bytes)
{
    JsonCaps caps;
    caps.maxBytes = SendLock::kMaxLockFileBytes;
    caps.maxDepth = 8;
    caps.requireObject = true;
    const auto parsed = JsonReader::parse(bytes, caps);
    if (!parsed)
        return std::nullopt;
    const auto &object = *parsed.value;
    const auto pidIt = object.find("pid");
    const auto atIt = object.find("acquired_at");
    if (pidIt == object.end() || atIt == object.end())
        return std::nullopt;
    const auto pid = wholeNumber<qint32>(*pidIt);
    const auto at = wholeNumber<qint64>(*atIt);
    if (!pid || !at)
        return std::nullopt;
    Owner owner { SendLock::Meta { *pid, *at }, {} };
    const auto tokenIt = object.find("token");
    if (tokenIt != object.end() && tokenIt->is_string())
        owner.token = tokenIt->get<std::string>();
    return owner;
}

// The content of the open lock file; none when it is not a small regular file or cannot be read.
std::optional<QByteArray> readContent(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > SendLock::kMaxLockFileBytes)
        return std::nullopt;
    QByteArray bytes(SendLock::kMaxLockFileBytes + 1, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > SendLock::kMaxLockFileBytes)
        return std::nullopt;
    bytes.truncate(done);
    return bytes;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

qint64 mtimeMs(const struct stat &st)
{
    return static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// Holds flock() on a descriptor for a scope. Every remover and rewriter of a lock file holds it
// on that very file while it checks and changes it, so that two of them never act on one file
// at once; the exclusive create of a new lock needs none.
class FileGuard {
public:
    FileGuard(int fd, bool wait)
        : m_fd(fd)
    {
        int result;
        do {
            result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
        } while (result != 0 && errno == EINTR);
        m_held = result == 0;
    }
    ~FileGuard()
    {
        if (m_held)
            (void)::flock(m_fd, LOCK_UN);
    }
    FileGuard(const FileGuard &) = delete;
    FileGuard &operator=(const FileGuard &) = delete;
    [[nodiscard]] bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

// A name beside the lock file that no other taker uses, for a file on its way out ("reclaimed") or
// on its way in ("refreshed").
QByteArray privateName(const QByteArray &path, const char *purpose)
{
    const auto random = Crypto::randomBytes(8);
    return path + '.' + purpose + '-' + QByteArray::number(::getpid()) + '-'
        + (random ? random->toHex() : QByteArray::number(qint64(::gettid())));
}

// Puts a file moved aside by mistake back at the path, unless a new file is there already.
void putBack(const QByteArray &aside, const QByteArray &path)
{
    if (::link(aside.constData(), path.constData()) == 0)
        (void)::unlink(aside.constData());
}

// Removes the lock file at the path only when it is still `judged` (same device and inode; the
// descriptor keeps that inode from being reused) with the content `content`. The file is first
// renamed to a private name, so that whatever is removed is the file that was checked: a file
// that turns out to be another one is put back.
bool removeJudged(
    const QByteArray &path, const struct stat &judged, const std::optional<QByteArray> &content, int fd)
{
    const QByteArray aside = privateName(path, "reclaimed");
    if (::rename(path.constData(), aside.constData()) != 0)
        return false;
    struct stat moved { };
    const bool same = ::lstat(aside.constData(), &moved) == 0 && sameFile(moved, judged)
        && (fd < 0 || readContent(fd) == content);
    if (!same) {
        putBack(aside, path);
        return false;
    }
    return ::unlink(aside.constData()) == 0;
}

bool isFresh(const std::optional<Owner> &owner, qint64 ageMs, const SendLock::Environment &env)
{
    if (!owner)
        return ageMs <= SendLock::kStaleAfterMs;
    // No process has a pid below 1; the probe is never asked about one, since kill() would read
    // 0 as this process group and a negative pid as another group.
    const bool alive = owner->meta.pid > 0
        && env.processes->presence(static_cast<pid_t>(owner->meta.pid)) != ProcessPresence::Absent;
    return alive && nowMs(*env.clock) - owner->meta.acquiredAtMs <= SendLock::kStaleAfterMs;
}

// Removes the lock file when it is stale; true when it removed it. The file is judged through a
// descriptor held under flock(), so the content judged is the content removed; a taker that
// finds another one at work on the same file gives up.
bool tryReclaim(const QString &path, const SendLock::Environment &env)
{
    const QByteArray native = QFile::encodeName(path);
    UniqueFd fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT)
            return false;
        // A symbolic link or something else that does not open: judged by the entry's own age.
        const auto before = linkStat(path);
        if (!before || nowMs(*env.clock) - mtimeMs(*before) <= SendLock::kStaleAfterMs)
            return false;
        return removeJudged(native, *before, std::nullopt, -1);
    }
    const FileGuard guard(fd.get(), false);
    if (!guard.held())
        return false;
    struct stat judged { };
    const auto atPath = linkStat(path);
    if (::fstat(fd.get(), &judged) != 0 || !atPath || !sameFile(*atPath, judged))
        return false;
    const auto content = readContent(fd.get());
    const auto owner = content ? parseOwner(*content) : std::nullopt;
    if (isFresh(owner, nowMs(*env.clock) - mtimeMs(judged), env))
        return false;
    return removeJudged(native, judged, content, fd.get());
}

QByteArray newToken()
{
    const auto random = Crypto::randomBytes(16);
    return random ? random->toHex() : QByteArray();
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
    const auto owner = parseOwner(*bytes.bytes);
    if (!owner)
        return std::nullopt;
    return owner->meta;
}

std::optional<SendLock> SendLock::acquire(const QString &id, const Environment &env)
{
    if (!env.clock || !env.processes)
        return std::nullopt;
    makeFolders(env.lockDir);
    // Lock files are only ever created in the folder itself, never through a link to another.
    if (RealFolder::refusal(env.lockDir))
        return std::nullopt;
    const QString path = lockPath(env.lockDir, id);
    const QByteArray native = QFile::encodeName(path);
    const auto pid = static_cast<qint32>(::getpid());
    const QByteArray token = newToken();
    if (token.isEmpty())
        return std::nullopt; // without a token the lock could not be told from another holder's

    qint64 at = nowMs(*env.clock);
    constexpr int kCreate = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd fd(::open(native.constData(), kCreate, 0600));
    if (!fd) {
        if (errno != EEXIST || !tryReclaim(path, env))
            return std::nullopt;
        at = nowMs(*env.clock);
        fd = UniqueFd(::open(native.constData(), kCreate, 0600));
        if (!fd)
            return std::nullopt;
    }
    (void)::fchmod(fd.get(), 0600);
    (void)writeFromStart(fd.get(), contentFor(pid, at, token));
    setTimes(fd.get(), at);
    return SendLock(path, pid, at, std::move(fd), token, env.clock);
}

SendLock::SendLock(
    QString path, qint32 pid, qint64 acquiredAtMs, UniqueFd fd, QByteArray token, const Clock *clock)
    : m_path(std::move(path))
    , m_pid(pid)
    , m_acquiredAtMs(acquiredAtMs)
    , m_fd(std::move(fd))
    , m_token(std::move(token))
    , m_clock(clock)
    , m_released(false)
{
}

SendLock::SendLock(SendLock &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_pid(other.m_pid)
    , m_acquiredAtMs(other.m_acquiredAtMs)
    , m_fd(std::move(other.m_fd))
    , m_token(std::move(other.m_token))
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
        m_fd = std::move(other.m_fd);
        m_token = std::move(other.m_token);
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

SendLock::Standing SendLock::standing() const
{
    struct stat held { };
    const auto atPath = linkStat(m_path);
    if (!m_fd || ::fstat(m_fd.get(), &held) != 0 || !atPath || !sameFile(*atPath, held))
        return Standing::Gone;
    const auto content = readContent(m_fd.get());
    const auto owner = content ? parseOwner(*content) : std::nullopt;
    if (!owner)
        return Standing::Unreadable;
    const bool ours = owner->meta == Meta { m_pid, m_acquiredAtMs }
        && owner->token == std::string(m_token.constData(), size_t(m_token.size()));
    return ours ? Standing::Ours : Standing::Others;
}

bool SendLock::refresh()
{
    if (m_released)
        return false;
    const qint64 at = nowMs(*m_clock);
    UniqueFd replacement;
    {
        const FileGuard guard(m_fd.get(), true);
        // Only a file that still carries this holder's own token is refreshed: another taker's
        // file, or one whose content no longer reads, is not this lock any more.
        if (!guard.held() || standing() != Standing::Ours)
            return false;
        replacement = replaceHeldFile(at);
    }
    if (!replacement)
        return false;
    // The held descriptor follows the file now at the path; the one it replaced is gone.
    m_fd = std::move(replacement);
    m_acquiredAtMs = at;
    return true;
}

UniqueFd SendLock::replaceHeldFile(qint64 at) const
{
    // The new content is written whole into a private file beside the lock, which then takes
    // the lock's place in one step. A reader of the path (another taker judging the lock, or an
    // MCP server) finds the old content or the new one, never an empty or half-written file, and
    // the path never stands empty, so no exclusive create can take the lock meanwhile. The new
    // file is under flock() from its creation, as the held one is, so a taker that opens it at
    // once gives up as it would on the held file.
    const QByteArray native = QFile::encodeName(m_path);
    const QByteArray next = privateName(native, "refreshed");
    constexpr int kCreate = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd fd(::open(next.constData(), kCreate, 0600));
    if (!fd)
        return {};
    const FileGuard guard(fd.get(), true);
    (void)::fchmod(fd.get(), 0600);
    const bool written = guard.held() && writeFromStart(fd.get(), contentFor(m_pid, at, m_token));
    setTimes(fd.get(), at);
    if (!written) {
        (void)::unlink(next.constData());
        return {};
    }
    // The two names are exchanged, so the file that comes out is checked to be the held one
    // before it is removed: had anyone who does not take flock() put another file at the path
    // since the check, that file goes back and this refresh fails. Where the file system cannot
    // exchange names, a plain rename replaces the file checked under flock() just before.
    if (::renameat2(AT_FDCWD, next.constData(), AT_FDCWD, native.constData(), RENAME_EXCHANGE) != 0) {
        const bool replaced = (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            && ::rename(next.constData(), native.constData()) == 0;
        if (!replaced) {
            (void)::unlink(next.constData());
            return {};
        }
        return fd;
    }
    struct stat out { };
    struct stat held { };
    if (::lstat(next.constData(), &out) != 0 || ::fstat(m_fd.get(), &held) != 0 || !sameFile(out, held)) {
        (void)::renameat2(AT_FDCWD, next.constData(), AT_FDCWD, native.constData(), RENAME_EXCHANGE);
        (void)::unlink(next.constData());
        return {};
    }
    (void)::unlink(next.constData());
    return fd;
}

void SendLock::release()
{
    if (m_released)
        return;
    m_released = true;
    {
        const FileGuard guard(m_fd.get(), true);
        const Standing now = standing();
        if (guard.held() && (now == Standing::Ours || now == Standing::Unreadable)) {
            struct stat held { };
            if (::fstat(m_fd.get(), &held) == 0)
                (void)removeJudged(QFile::encodeName(m_path), held, readContent(m_fd.get()), m_fd.get());
        }
    }
    m_fd.reset();
}

} // namespace zarvo
