/*
 * Records a failed send as one JSON line. Both record overloads end in the one that takes a time,
 * which encodes the entry, makes the log folder if needed and appends through the safe opener.
 * Encoding comes first, so an entry that cannot be encoded touches nothing on disk.
 */
#include "drafts/SendFailureLog.h"

#include "core/UniqueFd.h"

#include "core/AppStoragePaths.h"
#include "core/IsoDate.h"
#include "core/SafeLogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::SendFailureLog {

namespace {

// Creates the folder and any missing parents with mode 0700; existing ones are left as they are.
void makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    // Ends the recursion, at the latest at the root, which exists.
    if (clean.isEmpty() || QFileInfo::exists(clean))
        return;
    // Parents come first because mkdir creates a single level. If only the storage home exists,
    // the calls climb from logs to the home, then make .orrin-mcp and logs in that order.
    makePrivateFolder(QFileInfo(clean).path());
    (void)::mkdir(QFile::encodeName(clean).constData(), 0700);
}

} // namespace

QString logPath()
{
    return AppStoragePaths::orrinDataFolder() + QStringLiteral("/logs/send-failures.log");
}

std::optional<QByteArray> encodeLine(const Entry &entry)
{
    // nlohmann::json keeps object keys sorted.
    const nlohmann::json object {
        { "duration_ms", entry.durationMs },
        { "error", entry.error.toStdString() },
        { "handle", entry.handle.toStdString() },
        { "platform", entry.platform.toStdString() },
        { "route", entry.route.toStdString() },
        { "source", entry.source.toStdString() },
        { "ts", entry.ts.toStdString() },
    };
    try {
        return QByteArray::fromStdString(object.dump());
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

void record(const QString &platform, const QString &handle, const QString &route,
    const std::optional<QString> &error, qint64 durationMs, const QString &source)
{
    record(QDateTime::currentDateTimeUtc(), platform, handle, route, error, durationMs, source);
}

void record(const QDateTime &now, const QString &platform, const QString &handle, const QString &route,
    const std::optional<QString> &error, qint64 durationMs, const QString &source)
{
    // Only an error of none becomes "unknown"; an empty error text is recorded as it is.
    const Entry entry { IsoDate::format(now), platform, handle, route,
        error ? *error : QStringLiteral("unknown"), durationMs, source };
    const std::optional<QByteArray> line = encodeLine(entry);
    if (!line)
        return;
    const QString path = logPath();
    makePrivateFolder(QFileInfo(path).path());
    std::optional<UniqueFd> fd = SafeLogFile::openForAppending(path);
    if (!fd)
        return;
    // One write per line, so that concurrent records stay whole.
    (void)writeAll(fd->get(), *line + '\n');
    (void)::fchmod(fd->get(), 0600);
}

} // namespace zarvo::SendFailureLog
